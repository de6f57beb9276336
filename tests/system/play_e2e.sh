#!/usr/bin/env bash
# End-to-end: plays the real game in a real X server with synthetic keys and
# clicks. Types into the options' add-text field, starts a game with a click
# on "Start", pauses and resumes it, leaves it through "ExitGame?", quits
# through "Exit?" answered with a click, and finds the typed text saved in
# Config.cfg. Each step waits for the screen it leads to, read from
# screenshots, so that a machine busy with other work only makes it slower.
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: play_e2e.sh BUILD_DIR}" && pwd)
# The table must be full of scores no short game reaches: a fish that eats
# something before the game is left would otherwise be asked for its name.
export VV_DELAY_START=1
# shellcheck source=lib/game_under_xvfb.sh
source "$(dirname "$0")/lib/game_under_xvfb.sh"
# shellcheck source=lib/screen.sh
source "$(dirname "$0")/lib/screen.sh"
for tool in import convert compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done
full_table "$WORK/game/Config.cfg"
start_game
fail() { echo "FAIL: $*" >&2; exit 1; }

alive() { kill -0 "$GAME_PID" 2>/dev/null; }
game_window() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$TITLE" ] || continue
    xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"vodovorot"' && WIN=$id
  done
  [ -n "$WIN" ] || { alive || fail "the game ended before its window showed"; }
  [ -n "$WIN" ]
}
WIN=""
within 120 "no game window appeared" game_window
timeout 10 xdotool windowfocus --sync "$WIN" 2>/dev/null

# One key at a time, in order; the game takes them from its queue when it can.
keys() {
  local k
  for k in "$@"; do
    timeout 10 xdotool key --window "$WIN" "$k" || fail "xdotool could not press $k"
    sleep 0.1
  done
}
# A pointer move onto (x, y) of the picture, then a left click there.
click_at() {
  timeout 10 xdotool mousemove --window "$WIN" "$1" "$2" || fail "xdotool could not move the pointer"
  sleep 0.1
  timeout 10 xdotool click --window "$WIN" 1 || fail "xdotool could not click"
}

# What the screens show. The menu's title is drawn once and stays; the game
# has its bright score band across the top instead; a question box is a
# bright panel in the middle of the picture.
menu_settled() {
  shot menu-a
  sleep 0.3
  shot menu
  [ "$(bright menu 150 10 500 100)" -gt 2000 ] && [ "$(changed menu-a menu 150 10 500 100)" -lt 200 ]
}
on_menu() {
  alive || fail "the game ended instead of showing the menu"
  shot now
  [ "$(changed now menu 150 10 500 100)" -lt 2500 ] && [ "$(bright now 240 190 320 50)" -lt 5000 ]
}
box_shown() {
  alive || fail "the game ended instead of asking"
  shot now
  [ "$(bright now 240 190 320 50)" -gt 8000 ]
}
# Fish swim only once the level's intro (its caption in the middle) is over,
# and while nothing pauses the game.
in_play() {
  alive || fail "the game ended while playing"
  shot play-a
  sleep 0.3
  shot play
  [ "$(bright play 150 10 500 40)" -gt 10000 ] && [ "$(bright play 330 195 180 40)" -lt 100 ] &&
    [ "$(changed play-a play 0 80 800 440)" -gt 200 ]
}
paused() {
  alive || fail "the game ended while paused"
  shot pause-a
  sleep 0.5
  shot pause
  [ "$(bright pause 300 170 220 80)" -gt 1000 ] && [ "$(changed pause-a pause 0 80 800 440)" -lt 50 ]
}

within 120 "the menu did not settle" menu_settled

# The menu opens on its top item; two steps down is "Options", whose back
# item is selected; one up is the add-text row.
keys Down Down Return Up Return
timeout 30 xdotool type --window "$WIN" --delay 120 "e2e" || fail "xdotool could not type"
keys Up Escape
within 120 "the options did not lead back to the menu" on_menu

# "Start", by the pointer; the level's intro comes first.
click_at 300 205
within 120 "the game did not start playing after \"Start\"" in_play
keys p
within 120 "the game did not pause on p" paused
keys p
within 120 "the game did not resume on p" in_play
# Escape is not taken while the fish, eaten meanwhile, waits to come back:
# it is pressed again only once the question has had time to show.
asked=""
for _ in $(seq 12); do
  keys Escape
  until_true 10 box_shown && asked=yes && break
done
[ -n "$asked" ] || fail "Escape in the game did not ask \"ExitGame?\""
keys Return
# Had the game not started, that Escape would have asked "Exit?" and Return
# would have closed the window.
within 120 "the game did not go back to the menu after \"ExitGame?\" was answered yes" on_menu

# "Exit?", answered yes with the pointer.
keys Escape
within 120 "Escape on the menu did not ask \"Exit?\"" box_shown
click_at 335 322
ended() { ! alive; }
within 120 "the game did not end after \"Exit?\" was answered yes" ended
wait "$GAME_PID"
status=$?
GAME_PID=""
[ "$status" = 0 ] || fail "the game ended with status $status"

# The settings were saved with the typed add text: length 3 at offset 3.
[ "$(stat -c %s "$WORK/game/Config.cfg")" = 244 ] || fail "Config.cfg is not 244 bytes"
saved=$(od -An -tx1 -j3 -N4 "$WORK/game/Config.cfg" | tr -d ' \n')
[ "$saved" = "03653265" ] || fail "Config.cfg holds add text bytes $saved, not the typed \"e2e\""
echo "PASS: played menus, a game with pause, and quit; Config.cfg saved"
