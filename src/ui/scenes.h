#pragma once
// Every scene of the game, declared once: a row per scene with its id, its
// name and the kind of menu screen the input rules treat it as. The name is
// how the scene is spelled wherever a string meets it (the tests, the
// record of a run); everything else compares ids.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>

#include "ui/screen.h"

namespace vv {

// X(id, name, screen kind)
#define VV_SCENES(X)                                                                                         \
    X(None, "", Other)                                                                                       \
    X(Menu, "Menu", Menu)                                                                                    \
    X(Options, "Options", Options)                                                                           \
    X(HiScores, "HiScores", HiScores)                                                                        \
    X(Help, "Help", Help)                                                                                    \
    X(MP, "MP", Lobby)                 /* the game list */                                                   \
    X(MP2, "MP2", Room)                /* the room of one session */                                         \
    X(EnterIP, "EnterIP", Other)       /* the server address over the game list */                           \
    X(Send, "Send", Question)          /* send a finished game's score? */                                   \
    X(Clear, "Clear?", Question)       /* clear the high scores? */                                          \
    X(Exit, "Exit?", Question)         /* leave the program? */                                              \
    X(ExitGame, "ExitGame?", Question) /* leave the game? */                                                 \
    X(EnterName, "EnterName", Other)   /* a record's name typed in */                                        \
    X(Game, "Game", Other)                                                                                   \
    X(Scelet, "Scelet", Other) /* the player fish's bones sink */                                            \
    X(GameOver2, "GameOver2", Other)

enum class SceneId : uint8_t {
#define VV_SCENE_ID(id, name, kind) id,
    VV_SCENES(VV_SCENE_ID)
#undef VV_SCENE_ID
};

struct SceneSpec {
    SceneId id;
    std::string_view name;
    Screen screen;
};

inline constexpr SceneSpec kScenes[] = {
#define VV_SCENE_SPEC(id, name, kind) {SceneId::id, name, Screen::kind},
    VV_SCENES(VV_SCENE_SPEC)
#undef VV_SCENE_SPEC
};

constexpr const SceneSpec& SceneSpecOf(SceneId id) {
    return kScenes[std::size_t(id)];
}
constexpr std::string_view SceneText(SceneId id) {
    return SceneSpecOf(id).name;
}
// The kind of menu screen the input rules see in a scene.
constexpr Screen ScreenOf(SceneId id) {
    return SceneSpecOf(id).screen;
}
// The scene spelled `name`; a name no scene has is None.
constexpr SceneId SceneFromText(std::string_view name) {
    for (const SceneSpec& s : kScenes)
        if (s.name == name) return s.id;
    return SceneId::None;
}

namespace scene_table_checks {
constexpr bool RowsInIdOrderWithUniqueNames() {
    for (std::size_t i = 0; i < std::size(kScenes); ++i) {
        if (std::size_t(kScenes[i].id) != i) return false;
        if (SceneFromText(kScenes[i].name) != kScenes[i].id) return false;
    }
    return true;
}
static_assert(RowsInIdOrderWithUniqueNames(), "every scene row in id order, every name its own");
} // namespace scene_table_checks

// The scenes by name, as tests and records spell them.
namespace scene {
#define VV_SCENE_NAME(id, name, kind) inline constexpr std::string_view id = name;
VV_SCENES(VV_SCENE_NAME)
#undef VV_SCENE_NAME
} // namespace scene

// Holds the scene on show as an id and takes or compares a name where a
// string meets it.
class SceneSlot {
  public:
    constexpr SceneSlot() = default;
    constexpr SceneSlot(SceneId id) : id_(id) {}
    constexpr SceneSlot(std::string_view name) : id_(SceneFromText(name)) {}
    constexpr SceneSlot& operator=(SceneId id) {
        id_ = id;
        return *this;
    }
    constexpr SceneSlot& operator=(std::string_view name) {
        id_ = SceneFromText(name);
        return *this;
    }

    constexpr SceneId Id() const { return id_; }
    constexpr std::string_view Name() const { return SceneText(id_); }
    constexpr Screen Kind() const { return ScreenOf(id_); }
    operator std::string() const { return std::string(Name()); }

    friend constexpr bool operator==(SceneSlot a, SceneId b) { return a.id_ == b; }
    friend constexpr bool operator==(SceneSlot a, std::string_view b) { return a.Name() == b; }

  private:
    SceneId id_ = SceneId::None;
};

inline std::ostream& operator<<(std::ostream& out, SceneSlot scene) {
    return out << scene.Name();
}

} // namespace vv
