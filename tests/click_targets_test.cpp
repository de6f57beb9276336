// Where a click lands on every menu screen, in a window and in full screen on
// screens of several shapes: a click acts only on the item, field or row
// under the pointer, and a click on an empty spot or just beside an item
// changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/viewport.h"
#include "ui/scenes.h"
#include "support/harness.h"
#include "support/lobby_fixture.h"

namespace vv::test {
namespace {

struct Screen {
    const char* what;
    int w, h;
    bool full;
};

// One click in the picture's own coordinates, and the scene it leads to.
struct Step {
    const char* what;
    int x, y;
    std::string_view scene;
};

// A walk through every menu screen: each is entered by its item, clicked on
// its empty spots and beside its items, and left by its back item.
const std::vector<Step>& Walk() {
    namespace at = lobby_at;
    static const std::vector<Step> steps = {
        {"the sand of the main menu", 400, 580, scene::Menu},
        {"the water left of the items", 60, 300, scene::Menu},
        {"just left of the options item", 186, 270, scene::Menu},
        {"between the title and the first item", 400, 100, scene::Menu},
        {"the options item", 400, 270, scene::Options},
        {"the top right of the options", 700, 100, scene::Options},
        {"the bottom right of the options", 700, 590, scene::Options},
        {"just above the back item", 60, 440, scene::Options},
        {"the options' back item", 60, 480, scene::Menu},
        {"the records item", 400, 326, scene::HiScores},
        {"the middle of the records", 600, 300, scene::HiScores},
        {"the records' back item", 60, 540, scene::Menu},
        {"the help item", 400, 382, scene::Help},
        {"the page of the help", 300, 250, scene::Help},
        {"the help's back item", 60, 550, scene::Menu},
        {"the exit item", 400, 497, scene::Exit},
        {"beside the question", 100, 100, scene::Exit},
        {"the question's no", 415, 324, scene::Menu},
        {"the network game item", 400, 155, scene::MP},
        {"above the game list", 600, 130, scene::MP},
        {"an empty row of the game list", at::RowX, at::RowY(3), scene::MP},
        {"right of the create item", 790, 268, scene::MP},
        {"the help line", 700, 570, scene::MP},
        {"the create item", at::CreateX, at::CreateY, scene::MP2},
        {"the room's player list", 200, 260, scene::MP2},
        {"right of the room's buttons", 780, 400, scene::MP2},
        {"the room's help line", 500, 570, scene::MP2},
        {"the room's back item", at::BackX, at::BackY, scene::MP},
        {"the game list's back item", at::BackX, at::BackY, scene::Menu},
    };
    return steps;
}

TEST(ClickTargets, AClickActsOnlyOnTheItemUnderThePointer) {
    LobbyNet net;
    const Screen screens[] = {
        {"a window", 800, 600, false},
        {"full screen 1024x768", 1024, 768, true},
        {"full screen 1920x1080", 1920, 1080, true},
        {"full screen 1280x1024", 1280, 1024, true},
        {"full screen 1366x768", 1366, 768, true},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        Harness& h = net.Add("Bob", "GAME" + std::to_string(net.Count()));
        h->Settings.Windowed = s.full ? 0 : 1;
        h->ApplyDisplayMode();
        const Viewport view = PictureViewport(s.w, s.h, s.full);
        for (const Step& step : Walk()) {
            SCOPED_TRACE(step.what);
            // Where a player points on that screen, read back as the window reads it.
            int ox = 0, oy = 0, px = 0, py = 0;
            PictureToOutput(view, step.x, step.y, ox, oy);
            OutputToPicture(view, ox, oy, px, py);
            const std::string before = h->Scene;
            const bool editing = h->text.EditSessionName || h->text.EditPlayerName;
            net.WhileOthersRun(h, [&] { h.click(px, py); });
            EXPECT_EQ(h->Scene, step.scene) << "from " << before << " at " << px << "," << py;
            EXPECT_FALSE(editing) << "no field was opened";
            if (h->Scene != step.scene) break;
        }
        EXPECT_FALSE(h->DXPlay1->IsOpen());
    }
}

// The fields and rows answer only under the pointer as well.
TEST(ClickTargets, FieldsAndRowsTakeOnlyTheirOwnClicks) {
    namespace at = lobby_at;
    LobbyNet net;
    Harness& alice = net.Add("Alice");
    Harness& bob = net.Add("Bob");
    net.WhileOthersRun(alice, [&] { alice.click(400, 155); });
    net.WhileOthersRun(alice, [&] { alice.click(at::CreateX, at::CreateY); });
    ASSERT_EQ(alice->Scene, scene::MP2);
    net.WhileOthersRun(bob, [&] { bob.click(400, 155); });
    ASSERT_EQ(bob->LobbySessionCount(), 1);

    struct Case {
        const char* what;
        int x, y;
        bool session, player;
        int row;
    } cases[] = {
        {"the game name field", at::SessionFieldX, at::SessionFieldY, true, false, 0},
        {"just above the game name field", at::SessionFieldX, 316, false, false, 0},
        {"the player name field", at::PlayerFieldX, at::PlayerFieldY, false, true, 0},
        {"just right of the player name field", 747, at::PlayerFieldY, false, false, 0},
        {"the listed row", at::RowX, at::RowY(0), false, false, 0},
        {"the row below the last game", at::RowX, at::RowY(1), false, false, 0},
        {"right of the rows", 418, at::RowY(0), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bob->lobby.SelectedRow = LobbyState::kNoRow;
        bob.click(c.x, c.y);
        EXPECT_EQ(bob->Scene, scene::MP);
        EXPECT_EQ(bob->text.EditSessionName, c.session);
        EXPECT_EQ(bob->text.EditPlayerName, c.player);
        EXPECT_FALSE(bob->DXPlay1->IsOpen());
        if (std::string(c.what) == "the listed row")
            EXPECT_EQ(bob->lobby.SelectedRow, 0);
        else
            EXPECT_EQ(bob->lobby.SelectedRow, LobbyState::kNoRow);
        bob->text.EditSessionName = bob->text.EditPlayerName = false;
    }
}

} // namespace
} // namespace vv::test
