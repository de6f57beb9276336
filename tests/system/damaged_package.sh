#!/usr/bin/env bash
# End-to-end: the real game started with a damaged picture package. It must
# show the package error in a message box, end with status 1 once the box is
# answered, and not crash on the way.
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
  box=""
  for _ in $(seq 200); do
    for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
      [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$TITLE" ] || continue
      xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"vodovorot"' || box=$id
    done
    [ -n "$box" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$box" ] || fail "$damage: no message box appeared; output: $(cat "$WORK/game.log")"
  # SDL's box answers Return with its one button.
  xdotool windowactivate --sync "$box" 2>/dev/null || xdotool windowfocus --sync "$box"
  xdotool key --window "$box" Return
  for _ in $(seq 100); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "$damage: the game is still running after the box was answered"
  wait "$GAME_PID"
  status=$?
  GAME_PID=""
  [ "$status" = 1 ] || fail "$damage: the game ended with status $status, not 1; output: $(cat "$WORK/game.log")"
done
echo "PASS: a damaged package shows its error and ends the game with status 1"
