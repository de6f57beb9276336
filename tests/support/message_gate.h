#pragma once
// Stands between a game's session transport and its receive handler, so a
// test can make messages cross as they do on a real line: chosen messages are
// held back and delivered later, in another order, or twice.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "net/dxplay.h"
#include "shell/form.h"

namespace vv::test {

class MessageGate {
  public:
    // Which messages a rule applies to: by sender and bytes.
    using Match = std::function<bool(uint32_t fromId, std::span<const uint8_t> bytes)>;

    // Takes the game's message handler's place until the gate goes.
    explicit MessageGate(TForm1& game);
    ~MessageGate();
    MessageGate(const MessageGate&) = delete;
    MessageGate& operator=(const MessageGate&) = delete;

    // Messages that match are kept back from now on, until released.
    void Hold(Match match);
    // Messages that match are handed over twice, one right after the other.
    void Duplicate(Match match);
    // Every held message, in the order they came (or the reverse), handed to
    // the game now; the hold rules are dropped.
    void Release(bool reversed = false);
    std::size_t HeldCount() const { return held_.size(); }

  private:
    struct Held {
        TDXPlayPlayer from;
        std::vector<uint8_t> bytes;
    };
    void Deliver(const TDXPlayPlayer& from, std::span<const uint8_t> bytes);

    TForm1& game_;
    decltype(TCustomDXPlay::OnMessage) inner_;
    std::vector<Match> holds_;
    std::vector<Match> duplicates_;
    std::vector<Held> held_;
};

// Game messages of `kind`, from anyone or from the player `fromId`.
MessageGate::Match KindOf(uint8_t kind, uint32_t fromId = 0);

} // namespace vv::test
