// soundgen OUT_DIR
// Writes the nine sound effects as NAME.wav, the music modules 1.xm (menus)
// and 2.xm (games), and GSnd.manifest listing the effects for the packer.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "effects.h"
#include "music.h"
#include "platform/xm_writer.h"

int main(int argc, char** argv) {
    using namespace vv::soundgen;
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUT_DIR\n");
        return 2;
    }
    try {
        const std::filesystem::path dir = std::filesystem::absolute(argv[1]);
        std::filesystem::create_directories(dir);
        std::string manifest;
        for (const Effect& e : MakeEffects()) {
            const std::filesystem::path file = dir / (e.name + ".wav");
            WriteFile(file.string(), WaveFile(e.pcm, kEffectRate));
            manifest += "sound " + e.name + " " + file.string() +
                        " Looped=0 MaxPlayingCount=" + std::to_string(e.maxPlaying) + "\n";
        }
        WriteFile((dir / "GSnd.manifest").string(), std::vector<uint8_t>(manifest.begin(), manifest.end()));
        WriteFile((dir / "1.xm").string(), vv::xm::Write(MenuTheme()));
        WriteFile((dir / "2.xm").string(), vv::xm::Write(GameTheme()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
