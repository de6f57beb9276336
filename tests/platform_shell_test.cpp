/*
 * Checks the platform layer's desktop helpers: which internet-shortcut contents yield an address
 * to open, what OpenerArgument hands the opener for files and addresses, the cursor show counter,
 * and a headless SDL platform. In that platform, key-ups posted through the shell come out of the
 * display's event queue, and message boxes go to stderr. The fixture builds a fresh headless
 * platform for each test, so queued events and cursor state never carry over between tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/cp1251.h"
#include "platform/desktop_open.h"
#include "platform/sdl_shell.h"
#include "support/headless_sdl.h"

namespace vv {
namespace {

// Set during static initialisation, so the call runs before any test builds a platform.
const bool kDummy = test::UseDummyDrivers();

// Only http and https addresses are accepted, with the key and scheme matched regardless of case
// and trailing whitespace dropped. An address with no host, one holding a control character, or
// one behind a rejected first URL line yields nothing.
TEST(Shortcut, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* content;
        const char* address; // null: nothing to open
    } cases[] = {
        {"[InternetShortcut]\r\nURL=http://example.org/games\r\n", "http://example.org/games"},
        {"[InternetShortcut]\nURL=https://example.org/\n", "https://example.org/"},
        {"url=HTTPS://example.org/x \r\n", "HTTPS://example.org/x"},
        {"[InternetShortcut]\r\nURL=javascript:alert(1)\r\n", nullptr},
        {"[InternetShortcut]\r\nURL=file:///etc/passwd\r\n", nullptr},
        {"[InternetShortcut]\r\nURL=ftp://example.org/\r\n", nullptr},
        {"[InternetShortcut]\r\nIconFile=x.ico\r\n", nullptr},
        {"URL=http://", nullptr},
        {"URL=http://example.org/\x1b[2J", nullptr},
        {"", nullptr},
        {"URL=file:///x\r\nURL=http://example.org/", nullptr}, // the first address decides
    };
    for (const Case& c : cases) {
        const auto address = WebAddressOfShortcut(c.content);
        if (c.address) {
            ASSERT_TRUE(address.has_value()) << c.content;
            EXPECT_EQ(*address, c.address);
        } else {
            EXPECT_FALSE(address.has_value()) << c.content;
        }
    }
}

TEST(Shortcut, OpenerArgumentForFilesAndAddresses) {
    // The process id in the name keeps concurrent runs from sharing one directory.
    const auto dir = std::filesystem::temp_directory_path() / ("vv_open_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const char* text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    const std::string good = write("play.url", "[InternetShortcut]\r\nURL=https://example.org/play\r\n");
    const std::string evil = write("evil.URL", "[InternetShortcut]\r\nURL=javascript:void(0)\r\n");
    const std::string program = write("promo.exe", "MZ");

    EXPECT_EQ(OpenerArgument(good), "https://example.org/play");
    EXPECT_FALSE(OpenerArgument(evil).has_value());
    // A file that is not a shortcut is handed on as its own path. The upper-case evil.URL above
    // shows the shortcut check ignores the extension's case.
    EXPECT_EQ(OpenerArgument(program), program);
    EXPECT_FALSE(OpenerArgument((dir / "missing.url").string()).has_value());
    EXPECT_FALSE(OpenerArgument((dir / "missing.exe").string()).has_value());
    EXPECT_FALSE(OpenerArgument("").has_value());
    EXPECT_EQ(OpenerArgument("http://example.org/?a=1&b=$(rm)"), "http://example.org/?a=1&b=$(rm)");

    // A relative name that looks like an option is made a path.
    const auto cwd = std::filesystem::current_path();
    // The working directory is process-wide, so it is restored before the directory is removed.
    std::filesystem::current_path(dir);
    write("-n", "x");
    EXPECT_EQ(OpenerArgument("-n"), "./-n");
    std::filesystem::current_path(cwd);
    std::filesystem::remove_all(dir);
}

TEST(Cursor, CounterShowsTheCursorWhileNotNegative) {
    CursorCounter c;
    EXPECT_TRUE(c.Visible());
    struct Step {
        bool show;
        int value;
        bool visible;
    } steps[] = {{false, -1, false}, {false, -2, false}, {true, -1, false},
                 {true, 0, true},    {true, 1, true},    {false, 0, true}};
    for (const Step& s : steps) {
        // Change(false) lowers the counter and Change(true) raises it, returning the new value.
        // The cursor shows only at zero or above, so after two hides the first show leaves it
        // hidden at -1 and the second shows it at 0.
        EXPECT_EQ(c.Change(s.show), s.value);
        EXPECT_EQ(c.Visible(), s.visible) << s.value;
    }
}

struct HeadlessShellTest : ::testing::Test {
    Platform platform = MakeSdlPlatform(PlatformOptions{.headless = true}, VV_GAME_DIR);
};

TEST_F(HeadlessShellTest, PostedKeyUpArrivesThroughTheWindowQueue) {
    platform.shell->PostKeyUp('Q');
    platform.shell->PostKeyUp(vk::Return);
    WindowEvent e;
    // Events come out in the order posted, and the queue is empty after both.
    ASSERT_TRUE(platform.display->PollEvent(e));
    EXPECT_EQ(e.kind, WindowEvent::Kind::KeyUp);
    EXPECT_EQ(e.key, 'Q');
    ASSERT_TRUE(platform.display->PollEvent(e));
    EXPECT_EQ(e.key, vk::Return);
    EXPECT_FALSE(platform.display->PollEvent(e));
}

TEST_F(HeadlessShellTest, CursorAndMessageBoxWithoutAWindow) {
    platform.shell->SetCursorPos(123, 456);
    int x = 0, y = 0;
    platform.shell->GetCursorPos(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 456);
    EXPECT_EQ(platform.shell->ShowCursor(false), -1);
    EXPECT_EQ(platform.shell->ShowCursor(true), 0);
    EXPECT_FALSE(platform.shell->CapsLock());

    // Without a window, the CP1251 text and caption reach stderr converted back to UTF-8, which is
    // why the UTF-8 originals are searched for.
    testing::internal::CaptureStderr();
    platform.shell->MessageBox(Utf8ToCp1251("Не могу загрузить музыку!"), Utf8ToCp1251("Водоворот"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Не могу загрузить музыку!"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Водоворот"), std::string::npos) << printed;
}

} // namespace
} // namespace vv
