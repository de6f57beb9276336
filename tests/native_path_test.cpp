/*
 * Checks that NativePath turns each backslash into '/', leaving other text and empty input
 * unchanged, and that ExecutableFolder returns a non-empty, slash-terminated folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/native_path.h"

namespace vv {
namespace {

TEST(NativePath, BackslashesBecomeTheSystemSeparator) {
    struct Case {
        const char* game;
        const char* native;
    } cases[] = {
        {"Sound\\1.xm", "Sound/1.xm"},
        {"fscommand\\promo.exe", "fscommand/promo.exe"},
        {"play.url", "play.url"},
        {"Data\\\\MData.dxg", "Data//MData.dxg"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativePath(c.game), c.native) << c.game;
}

TEST(NativePath, ProgramFolderIsTheExecutablesOwnWithASeparator) {
    const std::string folder = ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The file name is appended directly, which finds the test binary only because the folder ends
    // in '/'.
    EXPECT_TRUE(std::filesystem::exists(folder + "vodovorot_tests"));
}

} // namespace
} // namespace vv
