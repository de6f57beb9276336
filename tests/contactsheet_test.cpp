// The review tools on the real packages, and on a damaged one.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string output;
};

// Runs contactsheet from VV_TOOLS_DIR through the shell. 2>&1 merges its error messages into the
// captured output. Status stays -1 if popen fails; otherwise it is pclose's wait status, zero for
// success.
ToolRun Tool(const std::string& args) {
    const std::string cmd = std::string(VV_TOOLS_DIR) + "/contactsheet " + args + " 2>&1";
    ToolRun r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[256];
    // Reads in 256-byte chunks until fread returns 0 at end of output.
    while (size_t n = fread(buf, 1, sizeof buf, p))
        r.output.append(buf, n);
    r.status = pclose(p);
    return r;
}

// Uses libpng's simplified API to read only the header. Returns false when the file is missing or
// not a PNG, leaving w and h untouched.
bool PngSize(const fs::path& path, int& w, int& h) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    w = static_cast<int>(img.width);
    h = static_cast<int>(img.height);
    png_image_free(&img);
    return true;
}

class ContactSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id in the folder name keeps concurrent test runs from sharing a folder.
        dir_ = fs::temp_directory_path() / ("contactsheet-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(ContactSheet, DrawsEveryPackageOnOneSheetAndTheMockScreens) {
    ASSERT_EQ(Tool(std::string(VV_GAME_DIR) + " " + (dir_ / "sheet.png").string()).status, 0);
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(dir_ / "sheet.png", w, h));
    EXPECT_GT(h, 1000) << "two packages of pictures cannot fit a short sheet";

    // --mock writes one PNG per menu or game screen into the given folder, each expected at
    // 800x600.
    const ToolRun mock = Tool("--mock " + std::string(VV_GAME_DIR) + " " + (dir_ / "mock").string());
    ASSERT_EQ(mock.status, 0) << mock.output;
    for (const char* screen :
         {"game", "menu", "options", "hiscores", "lobby", "room", "question", "results", "help"}) {
        ASSERT_TRUE(PngSize(dir_ / "mock" / (std::string(screen) + ".png"), w, h)) << screen;
        EXPECT_EQ(w, 800);
        EXPECT_EQ(h, 600);
    }
}

TEST_F(ContactSheet, ADamagedPackageFailsWithTheReadersMessage) {
    fs::create_directories(dir_ / "game" / "Data");
    // Only MData.dxg is damaged. GData.dxg is a real copy, so the failure must come from reading
    // the damaged package.
    std::ofstream(dir_ / "game" / "Data" / "MData.dxg", std::ios::binary) << "not a package at all";
    fs::copy_file(fs::path(VV_GAME_DIR) / "Data" / "GData.dxg", dir_ / "game" / "Data" / "GData.dxg");
    const ToolRun r = Tool((dir_ / "game").string() + " " + (dir_ / "sheet.png").string());
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("Invalid stream format"), std::string::npos) << r.output;
    // A failed run must leave no partial sheet behind.
    EXPECT_FALSE(fs::exists(dir_ / "sheet.png"));

    // A game folder that does not exist also ends with a nonzero status.
    const ToolRun missing = Tool((dir_ / "nowhere").string() + " " + (dir_ / "sheet.png").string());
    EXPECT_NE(missing.status, 0);
}

} // namespace
