#!/usr/bin/env bash
# End-to-end: the real game in a real X server. Starts Xvfb on a free display,
# starts the game from a fresh copy of the game folder, finds its window by
# title, checks the title and the 800 x 600 client size, asks the window to
# close as a window manager's close box would (the game asks "Exit?" and
# stays), then ends it as a logout does and checks it leaves cleanly with its
# settings saved.
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: smoke_window.sh BUILD_DIR}" && pwd)
XCLOSE="$BUILD_DIR/bin/xclose"
[ -x "$XCLOSE" ] || { echo "FAIL: $XCLOSE is missing (build the xclose tool)" >&2; exit 1; }
# shellcheck source=lib/game_under_xvfb.sh
source "$(dirname "$0")/lib/game_under_xvfb.sh"
# shellcheck source=lib/screen.sh
source "$(dirname "$0")/lib/screen.sh"

# Top-level windows titled exactly $TITLE: the game's own window carries the
# program's class; a message box of the game has the same title and no class.
titled_windows() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$TITLE" ] && echo "$id"
  done
}
is_game_window() { xprop -id "$1" WM_CLASS 2>/dev/null | grep -q '"vodovorot"'; }
message_box_open() {
  local id
  for id in $(titled_windows); do is_game_window "$id" || return 0; done
  return 1
}
WIN=""
deadline=$((SECONDS + 120))
while [ "$SECONDS" -le "$deadline" ]; do
  for id in $(titled_windows); do is_game_window "$id" && WIN=$id; done
  [ -n "$WIN" ] && break
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
[ -n "$WIN" ] || fail "no window titled \"$TITLE\" appeared; game output: $(cat "$WORK/game.log")"

# The title's bytes, read as numbers so that the caller's locale (C, with its
# octal escapes, in an empty environment) does not matter.
bytes_of() { od -An -tu1 -v | tr -s ' \n' ' ' | sed -E 's/^ //; s/ $//; s/ /, /g'; }
want=$(printf '%s' "$TITLE" | bytes_of)
name=$(xprop -id "$WIN" -notype -f _NET_WM_NAME 8c '=$0+' _NET_WM_NAME | sed -E 's/^_NET_WM_NAME=//')
[ "$name" = "$want" ] || fail "_NET_WM_NAME holds the bytes $name, not those of \"$TITLE\""
# The legacy WM_NAME, read by older window managers and tools: compound text
# (or UTF-8 typed as such), never the UTF-8 bytes posing as Latin-1. Decoded
# in the C.UTF-8 locale that every Debian carries.
legacy=$(LC_ALL=C.UTF-8 xprop -id "$WIN" WM_NAME)
case $legacy in
  "WM_NAME(COMPOUND_TEXT) = "* | "WM_NAME(UTF8_STRING) = "*) ;;
  *) fail "WM_NAME has the wrong type: $legacy" ;;
esac
[ "$(sed -E 's/^[^=]*= "(.*)"$/\1/' <<<"$legacy")" = "$TITLE" ] || fail "WM_NAME reads \"$legacy\""

# The window may be resized once more while it settles.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -le "$deadline" ]; do
  geometry=$(xwininfo -id "$WIN")
  width=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
  height=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
  [ "$width" = 800 ] && [ "$height" = 600 ] && break
  sleep 0.1
done
[ "$width" = 800 ] && [ "$height" = 600 ] || fail "client size is ${width}x${height}, not 800x600"
# A complete game folder starts without complaint.
sleep 0.5
if message_box_open; then
  fail "the game shows a message box at start-up (missing game data?); output: $(cat "$WORK/game.log")"
fi

"$XCLOSE" "$WIN" || fail "could not send the close request"
# The close box only asks "Exit?": the question shows and the game stays.
asking() {
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended on the close box without asking; output: $(cat "$WORK/game.log")"
  shot now
  [ "$(bright now 240 190 320 50)" -gt 8000 ]
}
within 120 "the close box did not ask \"Exit?\"" asking

# A logout or shutdown ends it the orderly way: settings saved, status 0.
rm -f "$WORK/game/Config.cfg"
kill -TERM "$GAME_PID"
deadline=$((SECONDS + 120))
while [ "$SECONDS" -le "$deadline" ]; do
  kill -0 "$GAME_PID" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$GAME_PID" 2>/dev/null; then
  message_box_open && fail "the game shows a message box instead of ending; output: $(cat "$WORK/game.log")"
  fail "the game did not end on SIGTERM; output: $(cat "$WORK/game.log")"
fi
wait "$GAME_PID"
status=$?
GAME_PID=""
[ "$status" = 0 ] || fail "the game ended with status $status; output: $(cat "$WORK/game.log")"
[ "$(stat -c %s "$WORK/game/Config.cfg" 2>/dev/null)" = 244 ] || fail "the settings were not saved on the way out"
echo "PASS: window \"$TITLE\" ${width}x${height} opened and closed cleanly"
