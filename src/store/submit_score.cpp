#include "store/submit_score.h"

#include <string>

#include "platform/cp1251.h"
#include "platform/platform.h"
#include "store/score_submitter.h"

namespace vv {

bool SubmitScoreBlocking(ScoreSubmitter& submitter, Display& display, Shell& shell, bool& dialogGuard,
                         std::string_view enteredName, uint32_t heldScore, std::string_view addText) {
    // No frame is drawn until the requests return, so the notice goes up first.
    if (display.CanDraw()) {
        Canvas& canvas = display.BackCanvas();
        canvas.SetFontColor(kRed);
        canvas.TextOut(330, 220, Utf8ToCp1251("Пожалуйста ждите..."));
        display.Flip();
    }
    if (submitter.Submit(enteredName, heldScore ^ 1u, addText) == SubmitResult::Ok) return true;

    // Up while the box is open, so key releases that arrive meanwhile do not answer the "Send" question.
    dialogGuard = true;
    shell.MessageBox(Utf8ToCp1251("Не могу соедениться с сервером!"), Utf8ToCp1251("Водоворот Мультиплэйер"));
    dialogGuard = false;
    return false;
}

} // namespace vv
