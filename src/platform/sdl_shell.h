#pragma once
// The desktop services the game asks for: message boxes, opening files and
// web addresses, the mouse cursor, a posted key release and Caps Lock.

#include <vector>

#include "platform/platform.h"
#include "platform/sdl_display.h"

namespace vv {

// The desktop's cursor display counter: the cursor shows while it is >= 0.
class CursorCounter {
  public:
    int Change(bool show) { return show ? ++count_ : --count_; }
    int Value() const { return count_; }
    bool Visible() const { return count_ >= 0; }

  private:
    int count_ = 0;
};

class SdlShell final : public Shell {
  public:
    explicit SdlShell(SdlDisplay& display) : display_(display) {}
    ~SdlShell() override;
    SdlShell(const SdlShell&) = delete;
    SdlShell& operator=(const SdlShell&) = delete;

    void MessageBox(std::string_view text, std::string_view caption) override;
    void Open(const std::string& target) override;
    int ShowCursor(bool show) override;
    void GetCursorPos(int& x, int& y) override;
    void SetCursorPos(int x, int y) override;
    void PostKeyUp(int virtualKey) override;
    bool CapsLock() const override;

  private:
    SdlDisplay& display_;
    CursorCounter cursor_;
    int cursorX_ = kScreenWidth / 2, cursorY_ = kScreenHeight / 2; // where a headless pointer was put
    std::vector<int> openers_;
};

} // namespace vv
