// The protocol's one table: the checks the receive handler runs first, and
// docs/NETWORK.md's list of the messages, which must be the table's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/game_message.h"

namespace vv {
namespace {

TEST(ProtocolTable, ChecksDropOnlyWhatTheRowsSay) {
    struct Case {
        const char* what;
        GameMessage m;
        bool taken;
        bool argumentInRange;
    } cases[] = {
        {"a kind nobody sends", {2, 0, 0, 0}, false, true},
        {"a kind past the events", {60, 0, 0, 0}, false, true},
        {"colour reply in range", {msg::ColourReply, 8, 0, 0}, true, true},
        {"colour reply of no colour", {msg::ColourReply, 0, 0, 0}, false, false},
        {"colour reply past the colours", {msg::ColourReply, 9, 0, 0}, false, false},
        // The asker's colour is not taken, but its question is still answered.
        {"colour ask of no colour", {msg::AskColour, 0, 0, 0}, true, false},
        {"start reply of an unknown sea", {msg::StartReply, 3, 0, 0}, true, false},
        {"fish spawn", {msg::FishSpawned, 8, 300, -64}, true, true},
        {"fish spawn of a kind nobody draws", {msg::FishSpawned, 9, 300, 5}, false, false},
        {"hazard spawn of a fish's kind", {msg::HazardSpawned, 7, 300, 5}, false, false},
        {"spawn standing still", {msg::HazardSpawned, 1, 300, 0}, false, true},
        {"spawn too fast", {msg::FishSpawned, 1, 300, 65}, false, true},
        {"spawn too fast backwards", {msg::FishSpawned, 1, 300, -65}, false, true},
        {"growth past the largest", {msg::FishGrew, 7, 0, 0}, false, false},
        {"growth below the smallest", {msg::FishGrew, 1, 0, 0}, false, false},
        {"growth", {msg::FishGrew, 2, 0, 0}, true, true},
        // Fields a kind does not use are not read, whatever they hold.
        {"eaten with stray fields", {msg::FishEaten, 200, -1, -1}, true, true},
        {"round over for any reason", {msg::RoundOver, 77, 0, 0}, true, true},
    };
    for (const Case& c : cases) {
        const auto checked = CheckGameMessage(c.m);
        EXPECT_EQ(checked.has_value(), c.taken) << c.what;
        if (checked) {
            EXPECT_EQ(uint8_t(checked->Kind()), c.m.Kind) << c.what;
            EXPECT_EQ(checked->ArgumentInRange(), c.argumentInRange) << c.what;
        }
    }
}

TEST(ProtocolTable, NetworkGuideListsTheTableItself) {
    std::ifstream in(std::filesystem::path(VV_SOURCE_DIR) / "docs/NETWORK.md");
    std::stringstream guide;
    guide << in.rdbuf();
    const std::string table = MessageTableMarkdown();
    EXPECT_NE(guide.str().find(table), std::string::npos)
        << "docs/NETWORK.md's table of the messages differs from the protocol's; it should read:\n"
        << table;
}

} // namespace
} // namespace vv
