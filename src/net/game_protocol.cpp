/*
 * Builds the Markdown table of the messages from kMessageSpecs, one line per row in declaration
 * order, turning each row's role, sender and three field specs into readable text with the helpers
 * below.
 */
#include "net/game_protocol.h"

namespace vv {
namespace {

std::string_view RoleName(MessageRole role) {
    switch (role) {
    case MessageRole::Ask:
        return "ask";
    case MessageRole::Reply:
        return "reply";
    case MessageRole::Event:
        return "event";
    }
    // Reached only by a value outside the three enumerators, which leaves the cell empty.
    return {};
}

std::string_view SenderName(MessageSender sender) {
    switch (sender) {
    case MessageSender::Anyone:
        return "any player";
    case MessageSender::Host:
        return "the host";
    case MessageSender::Asked:
        return "each player asked";
    }
    return {};
}

std::string FieldCell(const FieldSpec& f) {
    if (!f.Used()) return "-";
    std::string cell(f.meaning);
    // A field that takes any value shows only its meaning, because its range rejects nothing.
    if (f.onBad == OutOfRange::Taken) return cell;
    cell += ", " + std::to_string(f.min) + " to " + std::to_string(f.max);
    if (!f.zeroAllowed) cell += " but not 0";
    // Only Ignored and Dropped reach this point. For example, FishSpawned's speed becomes "speed,
    // pixels a frame, sign is the direction, -64 to 64 but not 0 (else the message is dropped)".
    cell += f.onBad == OutOfRange::Dropped ? " (else the message is dropped)" : " (else not taken)";
    return cell;
}

} // namespace

std::string MessageTableMarkdown() {
    std::string out =
        "| kind | name | role | sent by | what it says | argument | 16-bit value | 32-bit value |\n"
        "|---|---|---|---|---|---|---|---|\n";
    for (const MessageSpec& s : kMessageSpecs) {
        // The kind is cast to int so to_string prints its number, for example 39 for FishSpawned,
        // and not a character.
        out += "| " + std::to_string(int(s.kind)) + " | " + std::string(s.name) + " | " +
               std::string(RoleName(s.role)) + " | " + std::string(SenderName(s.sender)) + " | " +
               std::string(s.summary) + " | " + FieldCell(s.argument) + " | " + FieldCell(s.value16) + " | " +
               FieldCell(s.value32) + " |\n";
    }
    return out;
}

} // namespace vv
