#!/usr/bin/env bash
# End-to-end: the real game started with a damaged picture package. It must
# show the package error (in a message box, or on stderr where the X server
# has no fonts for one), end with status 1, and not crash on the way.
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: damaged_package.sh BUILD_DIR}" && pwd)
# The game must not start before the package is damaged.
export VV_DELAY_START=1
# shellcheck source=lib/game_under_xvfb.sh
source "$(dirname "$0")/lib/game_under_xvfb.sh"

for damage in garbage truncated; do
  case $damage in
    garbage) printf 'not a package at all' >"$WORK/game/Data/MData.dxg" ;;
    truncated) head -c 3000 "$BUILD_DIR/game/Data/MData.dxg" >"$WORK/game/Data/MData.dxg" ;;
  esac
  start_game
  # The box is a second window with the game's title beside the game's own
  # (which carries the program's class; a window seen before its class is set
  # is not taken for the box).
  box=""
  deadline=$((SECONDS + 120))
  while [ "$SECONDS" -le "$deadline" ]; do
    game="" candidate=""
    for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$TITLE" ] || continue
      if xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"vodovorot"'; then game=$id; else candidate=$id; fi
    done
    [ -n "$game" ] && [ -n "$candidate" ] && box=$candidate && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$box" ]; then
    # SDL's box answers Return with its one button.
    xdotool windowfocus --sync "$box" >/dev/null 2>&1
    xdotool key --window "$box" Return >/dev/null 2>&1
  fi
  deadline=$((SECONDS + 120))
  while [ "$SECONDS" -le "$deadline" ]; do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "$damage: the game is still running; output: $(cat "$WORK/game.log")"
  wait "$GAME_PID"
  status=$?
  GAME_PID=""
  [ "$status" = 1 ] || fail "$damage: the game ended with status $status, not 1; output: $(cat "$WORK/game.log")"
  if [ -z "$box" ]; then
    grep -q "Invalid stream format" "$WORK/game.log" ||
      fail "$damage: neither a message box nor the message; output: $(cat "$WORK/game.log")"
  fi
  echo "$damage: status 1, $([ -n "$box" ] && echo "message box" || echo "message on stderr (no box possible)")"
done
echo "PASS: a damaged package shows its error and ends the game with status 1"
