/*
 * Replaces the transport's OnMessage with a lambda that checks hold rules first, then delivers the
 * message and checks duplicate rules. Held messages are copied and later handed to the saved
 * handler by Release. The destructor puts the saved handler back, and the lambda captures this, so
 * the gate must stay alive while messages can arrive.
 */
#include "support/message_gate.h"

#include <algorithm>

namespace vv::test {

MessageGate::MessageGate(TForm1& game) : game_(game), inner_(game.DXPlay1->OnMessage) {
    game.DXPlay1->OnMessage = [this](TCustomDXPlay&, const TDXPlayPlayer& from, const uint8_t* data,
                                     std::size_t size) {
        const std::span<const uint8_t> bytes(data, size);
        // A held message is never checked against duplicate rules; only the first matching
        // duplicate rule counts, so a message arrives at most twice.
        for (const Match& m : holds_)
            if (m(from.Id, bytes)) {
                held_.push_back({from, {bytes.begin(), bytes.end()}});
                return;
            }
        Deliver(from, bytes);
        for (const Match& m : duplicates_)
            if (m(from.Id, bytes)) {
                Deliver(from, bytes);
                break;
            }
    };
}

MessageGate::~MessageGate() {
    game_.DXPlay1->OnMessage = inner_;
}

void MessageGate::Hold(Match match) {
    holds_.push_back(std::move(match));
}

void MessageGate::Duplicate(Match match) {
    duplicates_.push_back(std::move(match));
}

void MessageGate::Release(bool reversed) {
    holds_.clear();
    // The list is moved out first so that delivery into the game cannot touch the list being
    // walked, and the clear leaves held_ empty after the move; duplicate rules stay in force.
    std::vector<Held> held = std::move(held_);
    held_.clear();
    if (reversed) std::reverse(held.begin(), held.end());
    for (const Held& h : held)
        Deliver(h.from, h.bytes);
}

void MessageGate::Deliver(const TDXPlayPlayer& from, std::span<const uint8_t> bytes) {
    // A player gone meanwhile is not in the list: the handler drops it as the
    // transport would never have delivered it.
    if (inner_) inner_(*game_.DXPlay1, from, bytes.data(), bytes.size());
}

MessageGate::Match KindOf(uint8_t kind, uint32_t fromId) {
    return [kind, fromId](uint32_t from, std::span<const uint8_t> bytes) {
        // A fromId of 0 matches every sender.
        return bytes.size() >= kShortestGameMessage && bytes[0] == kind && (fromId == 0 || from == fromId);
    };
}

} // namespace vv::test
