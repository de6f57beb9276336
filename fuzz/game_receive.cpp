// Any messages from the other players through a running game's receive
// handler: in the room, in a round, in a round's intro, as host or as client,
// with frames run between them. Whatever the peers send, the game goes on.
//
// Input: one byte of setup (bit 0: this game is the host; bits 1-2: the
// scene), then messages, each a control byte (bits 0-2: the sender's place
// in the player list, minus one; bit 7: run a frame first), a length byte
// (modulo 20) and that many bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/sea_fixture.h"
#include "world/sea_messages.h"

namespace vv::fuzz {

// One game for every input: making one loads the game's packages, far slower
// than a run. Each input starts from the same three players in a scene.
class ReceivingGame {
  public:
    ReceivingGame() : link_(g_.Record()) {}

    void Run(const uint8_t* data, std::size_t size) {
        if (size == 0) return;
        Reset(data[0]);
        int frames = 0;
        for (std::size_t at = 1; at + 1 < size;) {
            const uint8_t control = data[at];
            const std::size_t length = std::min<std::size_t>(data[at + 1] % 20, size - at - 2);
            // A few frames show what the messages did; more only slow the run.
            if ((control & 0x80) && frames < 4) {
                g_.Frame();
                ++frames;
            }
            g_.f.ReceiveMessage(int(control & 7) - 1, std::span<const uint8_t>(data + at + 2, length));
            at += 2 + length;
        }
        g_.Frame();
    }

  private:
    void Reset(uint8_t setup) {
        TForm1& f = g_.f;
        f.DXSpriteEngine1.Engine().FreeChildren();
        f.world = SeaState{};
        f.lobby = LobbyState{};
        f.results.clear();
        f.net.PendingAsk = 0;
        for (FormTimer* t : {&f.Timer1, &f.Timer2, &f.Timer3})
            t->SetEnabled(false);
        link_.host = (setup & 1) != 0;
        link_.open = true;
        link_.games.clear();
        link_.positions.clear();
        f.net.link = &link_; // a handler that ends the session puts in a closed link
        for (int i = 0; i < 3; ++i)
            AddSessionPlayer(f, i, uint32_t(100 * (i + 1)));
        f.world.LocalIndex = 0;
        f.world.RoundCount = f.world.RoundsLeft = 3;
        switch ((setup >> 1) & 3) {
        case 0:
        case 3:
            f.Scene = "MP2";
            break;
        case 1:
            g_.EndPause();
            break;
        case 2:
            f.Scene = "Game";
            f.world.RoundIntro = true;
            f.Timer2.SetEnabled(true);
            break;
        }
    }

    test::SeaGame g_;
    test::RecordingLink& link_;
};

} // namespace vv::fuzz

#ifndef VV_FUZZ_SEEDS_ONLY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Made at the first input and closed at exit before anything it plays
    // through: its sound thread must not outlive what it reads.
    static vv::fuzz::ReceivingGame game;
    game.Run(data, size);
    return 0;
}
#endif
