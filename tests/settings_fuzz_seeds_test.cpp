// The settings fuzz target, run on a few seeds so a plain build proves it
// compiles and holds.
#include <gtest/gtest.h>

#define LLVMFuzzerTestOneInput SettingsFuzzOneInput
#include "../fuzz/settings_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace vv {
namespace {

TEST(SettingsFuzzSeeds, LoaderHoldsOnOddFiles) {
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back({});
    seeds.push_back(std::vector<uint8_t>(243, 0xFF));
    seeds.push_back(std::vector<uint8_t>(244, 0xFF));
    seeds.push_back(std::vector<uint8_t>(244, 0x00));
    const auto defaults = EncodeSettings(DefaultSettings());
    seeds.emplace_back(defaults.begin(), defaults.end());
    std::vector<uint8_t> longer(defaults.begin(), defaults.end());
    longer.resize(4096, 0xAB);
    seeds.push_back(longer);
    std::vector<uint8_t> wild(244);
    for (std::size_t i = 0; i < wild.size(); ++i)
        wild[i] = uint8_t(i * 37 + 11);
    seeds.push_back(wild);
    for (const auto& seed : seeds)
        EXPECT_EQ(SettingsFuzzOneInput(seed.data(), seed.size()), 0) << seed.size();
}

} // namespace
} // namespace vv
