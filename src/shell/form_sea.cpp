// The window as the sea world sees it: its timers, input, sounds, session
// and the start and end of levels and rounds.

#include "shell/form.h"
#include "world/rules.h"

namespace vv {

namespace {
// Maps each sea timer to a form timer: Paralysis to Timer1, Pause to Timer2, and GameOver, or any
// value the switch does not name, to Timer3 through the final return.
FormTimer& TimerOf(TForm1& form, SeaTimer timer) {
    switch (timer) {
    case SeaTimer::Paralysis:
        return form.Timer1;
    case SeaTimer::Pause:
        return form.Timer2;
    case SeaTimer::GameOver:
        break;
    }
    return form.Timer3;
}
} // namespace

bool TForm1::TimerRunning(SeaTimer timer) const {
    // TimerOf takes a non-const form, so the const is cast away; only Enabled() is read here.
    return TimerOf(const_cast<TForm1&>(*this), timer).Enabled();
}

void TForm1::SetTimerRunning(SeaTimer timer, bool on) {
    TimerOf(*this, timer).SetEnabled(on);
}

bool TForm1::InputHeld(int state) const {
    // Without an input device every state reads as not held.
    return platform.input && platform.input->State(state);
}

void TForm1::PlaySound(std::string_view name) {
    if (!Settings.SoundOn) return;
    if (TWaveCollectionItem* wave = DXWaveList1.Items.FindOrNull(name)) wave->Play(false);
}

void TForm1::StopAllSounds() {
    for (int i = 0; i < DXWaveList1.Items.Count(); ++i)
        DXWaveList1.Items[i].Stop();
}

std::string TForm1::SessionPlayerName(int index) const {
    const TDXPlayPlayers& players = DXPlay1->Players();
    // An index outside the session's player list gives an empty name.
    if (index < 0 || index >= players.Count()) return {};
    return players[index].Name;
}

int TForm1::NameTextWidth(std::string_view cp1251) {
    // Gives 0 without touching a canvas when the text is empty or the display cannot draw.
    if (cp1251.empty() || !platform.display || !platform.display->CanDraw()) return 0;
    Canvas& canvas = platform.display->BackCanvas();
    canvas.SetFont("DS Goose", 14, false);
    return canvas.TextWidth(cp1251);
}

void TForm1::StartLevel() {
    ::vv::StartLevel(*this);
}

void TForm1::EndRound(uint8_t reason) {
    ::vv::EndRound(*this, reason);
}

void TForm1::SpawnInGame() {
    SpawnSeaLife(*this);
}

} // namespace vv
