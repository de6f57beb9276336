#pragma once
// Every value of the scene name: one string says what is on the screen and
// which handlers act. Compared by exact, case-sensitive equality.

#include <string_view>

namespace vv::scene {
inline constexpr std::string_view Menu = "Menu";
inline constexpr std::string_view Options = "Options";
inline constexpr std::string_view HiScores = "HiScores";
inline constexpr std::string_view Help = "Help";
inline constexpr std::string_view MP = "MP";
inline constexpr std::string_view MP2 = "MP2";
inline constexpr std::string_view EnterIP = "EnterIP";
inline constexpr std::string_view Send = "Send";
inline constexpr std::string_view Clear = "Clear?";
inline constexpr std::string_view Exit = "Exit?";
inline constexpr std::string_view ExitGame = "ExitGame?";
inline constexpr std::string_view EnterName = "EnterName";
inline constexpr std::string_view Game = "Game";
inline constexpr std::string_view Scelet = "Scelet";
inline constexpr std::string_view GameOver2 = "GameOver2";
} // namespace vv::scene
