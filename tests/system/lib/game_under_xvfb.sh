# Shared by the end-to-end scripts: starts the real game from a fresh copy of
# the game folder inside its own Xvfb. Source it with BUILD_DIR set; it leaves
# WORK, DISPLAY, GAME_PID set and cleans up on exit.

TITLE="Водоворот Мультиплэйер"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool xwininfo xprop; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done
[ -x "$BUILD_DIR/game/vodovorot" ] || fail "the game is not built"

WORK=$(mktemp -d)
XVFB_PID=""
GAME_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# The game writes its settings beside itself: run a copy, not the build's folder.
cp -r "$BUILD_DIR/game" "$WORK/game"
# shellcheck source=display_and_settings.sh
source "$(dirname "${BASH_SOURCE[0]}")/display_and_settings.sh"
write_settings "$WORK/game/Config.cfg"
start_xvfb "$WORK"
export DISPLAY=$XVFB_DISPLAY
export SDL_AUDIODRIVER=dummy

# Starts the game from $WORK/game; a script that prepares the folder first sets
# VV_DELAY_START and calls this itself.
start_game() {
  (cd "$WORK" && exec "$WORK/game/vodovorot") >"$WORK/game.log" 2>&1 &
  GAME_PID=$!
}
[ -n "${VV_DELAY_START:-}" ] || start_game
