#pragma once
// Several game instances in one process that meet through the lobby on the
// loopback network, each with its own discovery and session ports, so tests
// running side by side (or a game on this machine) never see each other.
//
// Every instance would run in its own process; here one thread drives the
// instance that acts, and while it waits on the network (a listing, a join)
// another thread keeps the others' loops going, as their own processes would.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/harness.h"

namespace vv::test {

// Key releases and clicks on the lobby screens, where a player would make them.
namespace lobby_at {
inline constexpr int JoinX = 600, JoinY = 215;
inline constexpr int CreateX = 600, CreateY = 268;
inline constexpr int SessionFieldX = 600, SessionFieldY = 345;
inline constexpr int PlayerFieldX = 600, PlayerFieldY = 420;
inline constexpr int RefreshX = 120, RefreshY = 470;
inline constexpr int AddressX = 430, AddressY = 482;
inline constexpr int BackX = 100, BackY = 550;
inline constexpr int StartX = 590, StartY = 217;
inline constexpr int ReadyX = 590, ReadyY = 277;
inline constexpr int RoundsX = 150, RoundsY = 493;
// The middle of row r of the game list.
inline constexpr int RowX = 200;
inline constexpr int RowY(int r) {
    return 234 + 24 * r;
}
} // namespace lobby_at

class LobbyNet {
  public:
    LobbyNet();

    // A game on the main menu, with `player` as its player name and `session`
    // as the name of a session it would create.
    Harness& Add(const std::string& player, const std::string& session = "GAME",
                 std::function<void()> networkWait = {});
    Harness& operator[](std::size_t i) { return *players_[i]; }
    std::size_t Count() const { return players_.size(); }

    // Runs `action` (on this thread) while every other instance keeps
    // servicing its session on a second thread.
    void WhileOthersRun(Harness& actor, const std::function<void()>& action);
    // Runs every instance's loop, frames included, for `frames` frames of
    // virtual time, with a short real pause between passes so the network
    // can carry what was sent.
    void Run(int frames);
    // Runs the loops until `done` holds; false when it did not within the
    // real time given, by default enough for a machine busy with other work.
    bool RunUntil(const std::function<bool()>& done, int realMs = 60000);

    // A bare transport (a peer that is not a game) serviced with the others.
    void AddPeer(TDXPlay& peer) { peers_.push_back(&peer); }

    uint16_t DiscoveryPort() const { return discoveryPort_; }

  private:
    uint16_t discoveryPort_;
    std::vector<TDXPlay*> peers_;
    std::deque<std::unique_ptr<Harness>> players_;
};

} // namespace vv::test
