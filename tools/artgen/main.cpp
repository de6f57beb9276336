// artgen OUT_DIR [ICON_PATH]
// Draws every picture of the game into OUT_DIR as PNG, writes the manifests
// MData.manifest and GData.manifest that the package tool packs, and the
// window icon. The output depends only on these sources and the fonts.
//
// artgen --icon SIZE PATH
// Draws the icon alone, SIZE pixels square, for the desktop's icon theme.
#include "art.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

using namespace vv::art;

namespace {

int DrawIconOnly(const char* sizeText, const char* path) {
    char* end = nullptr;
    const long size = std::strtol(sizeText, &end, 10);
    if (*end != '\0' || size < 16 || size > 1024) {
        std::fprintf(stderr, "artgen: the icon size is 16 to 1024 pixels\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!WritePngArgb(*DrawIcon(int(size)), path)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--icon") return DrawIconOnly(argv[2], argv[3]);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: artgen OUT_DIR [ICON_PATH]\n       artgen --icon SIZE PATH\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);

    Catalogue cat;
    AddMenus(cat);
    AddScenery(cat);
    AddFish(cat);
    AddHazards(cat);
    AddHud(cat);

    std::ofstream menu(out / "MData.manifest"), game(out / "GData.manifest");
    menu << "# Menu pictures: backgrounds, panels, highlights, dialogs, help pages.\n";
    game << "# Game pictures: fish, hazards, seaweed, bubbles, HUD icons.\n";
    for (const Picture& p : cat.items()) {
        const std::string file = p.name + ".png";
        if (!WritePngRgb(p.image, (out / file).string())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", (out / file).c_str());
            return 1;
        }
        std::ofstream& m = p.package == Package::Menu ? menu : game;
        m << "picture " << p.name << ' ' << file;
        if (p.patternWidth) m << " PatternWidth=" << p.patternWidth;
        if (p.patternHeight) m << " PatternHeight=" << p.patternHeight;
        m << " Transparent=" << (p.transparent ? 1 : 0) << " TransparentColor=0x000000\n";
    }
    if (argc == 3) {
        std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
        if (!WritePngArgb(*DrawIcon(64), argv[2])) {
            std::fprintf(stderr, "artgen: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    if (!menu || !game) {
        std::fprintf(stderr, "artgen: cannot write the manifests\n");
        return 1;
    }
    return 0;
}
