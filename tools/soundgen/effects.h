#pragma once

#include <string>
#include <vector>

#include "dsp.h"

namespace vv::soundgen {

constexpr int kEffectRate = 44100;

struct Effect {
    std::string name; // the name the game looks the sound up by
    std::vector<int16_t> pcm;
    int maxPlaying = 0; // copies that may sound at once; 0 is no limit
};

// The nine sound effects, mono 16-bit at kEffectRate.
std::vector<Effect> MakeEffects();

} // namespace vv::soundgen
