#pragma once
// The scene names the sea world reads and sets.

#include <string_view>

namespace vv::sea_scene {
inline constexpr std::string_view Menu = "Menu";
inline constexpr std::string_view MP = "MP";
inline constexpr std::string_view MP2 = "MP2";
inline constexpr std::string_view Game = "Game";
inline constexpr std::string_view ExitGame = "ExitGame?";
inline constexpr std::string_view Scelet = "Scelet";
inline constexpr std::string_view GameOver2 = "GameOver2";
} // namespace vv::sea_scene
