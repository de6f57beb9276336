// Pictures of the multiplayer screens for the README: the game list, the
// room, a round of three and its results, each from real games meeting on
// loopback. Not part of the suite's checks: run with
//   vodovorot_tests --gtest_also_run_disabled_tests --gtest_filter='*MultiplayerScreenshots*'
// and the PNGs land in $VV_SCREENSHOT_DIR (default: the current folder).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/cp1251.h"
#include "platform/keys.h"
#include "shell/scene.h"
#include "support/lobby_fixture.h"
#include "world/player.h"

namespace vv::test {
namespace {

namespace at = lobby_at;

TEST(MultiplayerScreenshots, DISABLED_LobbyRoomRoundAndResults) {
    const char* dir = std::getenv("VV_SCREENSHOT_DIR");
    const std::filesystem::path out = dir ? dir : ".";
    LobbyNet net;
    Harness& alice = net.Add("Alice", "GAME");
    Harness& dave = net.Add("Dave", Utf8ToCp1251("Риф"));
    Harness& bob = net.Add("Bob");
    Harness& carol = net.Add("Carol");
    auto open = [&](Harness& h) { net.WhileOthersRun(h, [&] { h.key_up(vk::Return); }); };
    auto join = [&](Harness& h) {
        open(h);
        // Alice's game, wherever the listing put it.
        if (h->DXPlay1->SessionNames()[0].Name != "GAME") h.click(at::RowX, at::RowY(1));
        net.WhileOthersRun(h, [&] { h.click(at::JoinX, at::JoinY); });
        ASSERT_EQ(h->Scene, scene::MP2);
    };

    open(alice);
    alice.click(at::CreateX, at::CreateY);
    open(dave);
    dave.click(at::CreateX, at::CreateY);
    open(carol);
    ASSERT_EQ(carol->LobbySessionCount(), 2);
    // The list with Alice's game chosen and the pointer on the other row.
    const int aliceRow = carol->DXPlay1->SessionNames()[0].Name == "GAME" ? 0 : 1;
    carol.click(at::RowX, at::RowY(aliceRow));
    carol.mouse_move(at::RowX, at::RowY(1 - aliceRow));
    net.Run(20);
    carol.save_png(out / "lobby.png");
    carol.mouse_move(at::JoinX, at::JoinY);
    net.WhileOthersRun(carol, [&] { carol.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(carol->Scene, scene::MP2);
    join(bob);
    ASSERT_TRUE(net.RunUntil([&] { return alice->DXPlay1->Players().Count() == 3; }));

    alice.click(at::ReadyX, at::ReadyY);
    carol.click(at::ReadyX, at::ReadyY);
    net.Run(40);
    alice.save_png(out / "room.png");

    bob.click(at::ReadyX, at::ReadyY);
    ASSERT_TRUE(net.RunUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (const TPlayer* f = alice->world.PlayerFishAt(i); !f || f->LobbyState == 0) return false;
        return true;
    }));
    alice.click(at::StartX, at::StartY);
    ASSERT_TRUE(net.RunUntil([&] { return bob->Scene == scene::Game && carol->Scene == scene::Game; }));
    // Each steers its fish its own way for a while.
    net.Run(130); // the round's intro
    alice.key_down('D');
    bob.key_down('W');
    carol.key_down('A');
    net.Run(9);
    alice.key_up('D');
    bob.key_up('W');
    carol.key_up('A');
    carol.key_down('S');
    net.Run(6);
    carol.key_up('S');
    net.Run(25);
    bob.save_png(out / "round.png");

    alice.key_up(vk::Escape);
    net.Run(120);
    EXPECT_TRUE(net.RunUntil([&] { return carol->Timer2.Enabled(); }));
    carol.save_png(out / "results.png");
}

} // namespace
} // namespace vv::test
