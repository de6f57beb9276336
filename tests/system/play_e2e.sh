#!/usr/bin/env bash
# End-to-end: plays the real game in a real X server with synthetic keys and
# clicks. Types into the options' add-text field, starts a game with a click
# on "Start", pauses and resumes it, leaves it through "ExitGame?", quits
# through "Exit?" answered with a click, and finds the typed text saved in
# Config.cfg.
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: play_e2e.sh BUILD_DIR}" && pwd)
# shellcheck source=lib/game_under_xvfb.sh
source "$(dirname "$0")/lib/game_under_xvfb.sh"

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
