#!/usr/bin/env bash
# End-to-end: plays the real game in a real X server with synthetic keys and
# clicks. Types into the options' add-text field, starts a game with a click
# on "Start", pauses and resumes it, leaves it through "ExitGame?", quits
# through "Exit?" answered with a click, and finds the typed text saved in
# Config.cfg.
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: play_e2e.sh BUILD_DIR}" && pwd)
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

cp -r "$BUILD_DIR/game" "$WORK/game"
# Windowed, music and sound off, an empty add text (244 bytes, as the smoke
# test seeds them).
{
  printf '\x00\x00\x01'
  head -c 11 /dev/zero
  printf '\x04GAME\x00\x00\x00\x00\x00\x00'
  printf '\x06ANONIM\x00\x00\x00\x00'
  printf '\x015\x00\x00'
  head -c 200 /dev/zero
  printf '\x06\x00\x00\x00'
} >"$WORK/game/Config.cfg"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
for _ in $(seq 100); do
  [ -s "$WORK/display" ] && break
  sleep 0.1
done
[ -s "$WORK/display" ] || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=":$(head -n1 "$WORK/display")"
export SDL_AUDIODRIVER=dummy

(cd "$WORK" && exec "$WORK/game/vodovorot") >"$WORK/game.log" 2>&1 &
GAME_PID=$!

WIN=""
for _ in $(seq 200); do
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$TITLE" ] || continue
    xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"vodovorot"' && WIN=$id
  done
  [ -n "$WIN" ] && break
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
[ -n "$WIN" ] || fail "no game window appeared; game output: $(cat "$WORK/game.log")"
sleep 0.5
timeout 5 xdotool windowfocus --sync "$WIN" 2>/dev/null

alive() { kill -0 "$GAME_PID" 2>/dev/null; }
# One key release at a time, with a frame or two between them.
keys() {
  local k
  for k in "$@"; do
    timeout 5 xdotool key --window "$WIN" "$k" || fail "xdotool could not press $k"
    sleep 0.15
  done
}
# A pointer move onto (x, y) of the picture, then a left click there.
click_at() {
  timeout 5 xdotool mousemove --window "$WIN" "$1" "$2" || fail "xdotool could not move the pointer"
  sleep 0.2
  timeout 5 xdotool click --window "$WIN" 1 || fail "xdotool could not click"
  sleep 0.3
}

# The menu opens on its top item; two steps down is "Options", whose back
# item is selected; one up is the add-text row.
keys Down Down Return Up Return
timeout 5 xdotool type --window "$WIN" --delay 120 "e2e" || fail "xdotool could not type"
sleep 0.2
keys Up Escape
alive || fail "the game ended while in the menus; output: $(cat "$WORK/game.log")"

# "Start", by the pointer; the level intro runs for two seconds.
click_at 300 205
sleep 2.5
keys p
sleep 0.5
keys p Escape Return
sleep 0.3
# Had the game not started, that Escape would have asked "Exit?" and Return
# would have closed the window.
alive || fail "the game ended instead of leaving the game for the menu; output: $(cat "$WORK/game.log")"

# "Exit?", answered yes with the pointer.
keys Escape
click_at 335 322
for _ in $(seq 100); do
  alive || break
  sleep 0.1
done
alive && fail "the game did not end after \"Exit?\" was answered yes; output: $(cat "$WORK/game.log")"
wait "$GAME_PID"
status=$?
GAME_PID=""
[ "$status" = 0 ] || fail "the game ended with status $status; output: $(cat "$WORK/game.log")"

# The settings were saved with the typed add text: length 3 at offset 3.
[ "$(stat -c %s "$WORK/game/Config.cfg")" = 244 ] || fail "Config.cfg is not 244 bytes"
saved=$(od -An -tx1 -j3 -N4 "$WORK/game/Config.cfg" | tr -d ' \n')
[ "$saved" = "03653265" ] || fail "Config.cfg holds add text bytes $saved, not the typed \"e2e\""
echo "PASS: played menus, a game with pause, and quit; Config.cfg saved"
