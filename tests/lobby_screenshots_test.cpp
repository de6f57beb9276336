// Pictures of the multiplayer screens for the README: the game list with a
// game in play that could not be joined, the room, a round of three and the
// table that ends the game, each from real games meeting on loopback. Not part of the suite's checks: run
// with
//   vodovorot_tests --gtest_also_run_disabled_tests --gtest_filter='*MultiplayerScreenshots*'
// and the PNGs land in $VV_SCREENSHOT_DIR (default: the current folder).
#include <gtest/gtest.h>

#include <cstdlib>

#include "net/game_protocol.h"
#include "platform/cp1251.h"
#include "platform/keys.h"
#include "ui/scenes.h"
#include "support/lobby_fixture.h"
#include "ui/lobby_text.h"
#include "world/player.h"
#include "world/rules.h"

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
    // The row of Alice's game in a listing, wherever it was put.
    auto aliceRow = [](Harness& h) { return h->DXPlay1->SessionNames()[0].Name == "GAME" ? 0 : 1; };
    auto join = [&](Harness& h) {
        open(h);
        h.click(at::RowX, at::RowY(aliceRow(h)));
        net.WhileOthersRun(h, [&] { h.click(at::JoinX, at::JoinY); });
        ASSERT_EQ(h->Scene, scene::MP2);
    };

    open(alice);
    alice.click(at::CreateX, at::CreateY);
    // Dave plays alone in his game, so it is listed as in play.
    open(dave);
    dave.click(at::CreateX, at::CreateY);
    dave.click(at::ReadyX, at::ReadyY);
    dave.click(at::StartX, at::StartY);
    ASSERT_EQ(dave->Scene, scene::Game);

    // The list as Carol sees it after trying Dave's game: marked in play,
    // and the help line says why it cannot be joined.
    open(carol);
    ASSERT_EQ(carol->LobbySessionCount(), 2);
    carol.click(at::RowX, at::RowY(1 - aliceRow(carol)));
    carol.mouse_move(at::JoinX, at::JoinY);
    net.WhileOthersRun(carol, [&] { carol.click(at::JoinX, at::JoinY); });
    ASSERT_EQ(carol->Scene, scene::MP);
    ASSERT_EQ(carol->LobbySessionCount(), 2);
    EXPECT_EQ(carol->lobby.Hint, kHintInPlay);
    net.Run(20);
    carol.save_png(out / "lobby.png");
    carol.click(at::RowX, at::RowY(aliceRow(carol)));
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
    // Each steers its fish its own way for a while; Bob's grows twice.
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
    net.Run(15);
    // Apart by now, so the grown fish bites nobody.
    TPlayer& bobFish = *bob->world.LocalFish();
    for (int grow = 0; grow < 2; ++grow) {
        bobFish.EatCount = 5;
        GrowByPrey(bob.form(), bobFish, 4, true);
    }
    net.Run(10);
    bob.save_png(out / "round.png");

    // Bob's fish grows fully and wins the round; the host ends the game in
    // the next one, and everyone sees the final table.
    bob->EndRound(round_over::WonBySender);
    net.Run(140);
    const std::pair<Harness*, uint32_t> scores[] = {{&alice, 140}, {&bob, 260}, {&carol, 90}};
    for (const auto& [h, points] : scores)
        (*h)->world.LocalFish()->Score = int32_t(HeldScore(points));
    alice.key_up(vk::Escape);
    net.Run(120);
    EXPECT_TRUE(net.RunUntil([&] { return carol->Timer2.Enabled() && carol->world.GameOver; }));
    net.Run(20);
    carol.save_png(out / "results.png");
}

} // namespace
} // namespace vv::test
