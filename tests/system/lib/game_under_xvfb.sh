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
# A first start would go full screen; these settings say windowed, with music
# and sound off (244 bytes: the switches, the texts "", "GAME", "ANONIM" and
# "5", an empty table, six help pages).
{
  printf '\x00\x00\x01'
  head -c 11 /dev/zero
  printf '\x04GAME\x00\x00\x00\x00\x00\x00'
  printf '\x06ANONIM\x00\x00\x00\x00'
  printf '\x015\x00\x00'
  head -c 200 /dev/zero
  printf '\x06\x00\x00\x00'
} >"$WORK/game/Config.cfg"
[ "$(stat -c %s "$WORK/game/Config.cfg")" = 244 ] || fail "the seeded settings file is not 244 bytes"

# Xvfb picks a free display itself and reports its number.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.1
done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n1 "$WORK/display")"
export SDL_AUDIODRIVER=dummy

# Starts the game from $WORK/game; a script that prepares the folder first sets
# VV_DELAY_START and calls this itself.
start_game() {
  (cd "$WORK" && exec "$WORK/game/vodovorot") >"$WORK/game.log" 2>&1 &
  GAME_PID=$!
}
[ -n "${VV_DELAY_START:-}" ] || start_game
