#!/usr/bin/env bash
# Frame pacing of the running game against the plain SDL floor, side by side
# in one X server and one run: the time between frames presented, idle and
# with four busy processes (`yes`) on the machine.
#   floor   vodovorot_floor through the window's own surface (the game's path here)
#   game    the built game in a level ("Start" clicked, measured after the intro)
#   before  (optional) another game folder, measured in its own round alike
# Every frame presented is stamped by bench/present_log (LD_PRELOAD), so the
# programs are measured as they are. For each process and phase it prints the
# frames shown, the intervals' median, 99th percentile and worst, and how many
# intervals were over 100 ms. The figures of one table come from the same
# seconds of the same machine: compare the game with the floor beside it.
#
# usage: bench/frame_pacing.sh BUILD_DIR [BEFORE_GAME_DIR]
#   SECONDS_PER_PHASE (default 10), BUSY (default 4 busy processes)
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: frame_pacing.sh BUILD_DIR [BEFORE_GAME_DIR]}" && pwd)
BEFORE_DIR=${2:+$(cd "$2" && pwd)}
WINDOW=${SECONDS_PER_PHASE:-10}
BUSY=${BUSY:-4}
FLOOR="$BUILD_DIR/bin/vodovorot_floor"
SHIM="$BUILD_DIR/bin/libvodovorot_present_log.so"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done
[ -x "$FLOOR" ] || fail "$FLOOR is not built"
[ -f "$SHIM" ] || fail "$SHIM is not built"
[ -x "$BUILD_DIR/game/vodovorot" ] || fail "the game is not built"

WORK=$(mktemp -d)
PIDS=()
BUSY_PIDS=()
XVFB_PID=""
cleanup() {
  for p in "${BUSY_PIDS[@]}" "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
# shellcheck source=../tests/system/lib/display_and_settings.sh
source "$(dirname "$0")/../tests/system/lib/display_and_settings.sh"

game_folder() { # SOURCE_GAME_DIR NAME
  local dir="$WORK/$2"
  mkdir -p "$dir"
  cp "$1/vodovorot" "$dir/"
  for d in Data Sound Fonts Icon.png; do ln -s "$1/$d" "$dir/$d"; done
  write_settings "$dir/Config.cfg" ANONIM 1 1
  echo "$dir"
}

start_xvfb "$WORK"
export DISPLAY=$XVFB_DISPLAY
export SDL_AUDIODRIVER=dummy

window_of() { # PID
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --pid "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
now_ns() { python3 -c 'import time; print(time.monotonic_ns())'; }

# One round: the floor and one game, idle then busy. Appends
# "LABEL PHASE START_NS END_NS LOGFILE" lines to $WORK/phases.
run_round() { # LABEL GAME_DIR
  local label=$1
  VV_PRESENT_LOG="$WORK/$label-floor.log" LD_PRELOAD="$SHIM" "$FLOOR" --present surface >/dev/null 2>&1 &
  PIDS=($!)
  [ -n "$(window_of "${PIDS[0]}")" ] || fail "the floor opened no window"
  local dir
  dir=$(game_folder "$2" "$label")
  (cd "$dir" && VV_PRESENT_LOG="$WORK/$label-game.log" LD_PRELOAD="$SHIM" exec ./vodovorot) >"$dir/log" 2>&1 &
  PIDS+=($!)
  local win
  win=$(window_of "${PIDS[1]}")
  [ -n "$win" ] || fail "$label opened no window: $(cat "$dir/log")"
  sleep 0.5
  xdotool mousemove --window "$win" 400 300 2>/dev/null
  xdotool mousemove --window "$win" 300 205 click --window "$win" 1 2>/dev/null
  sleep 3 # start-up and the level's intro
  local t0 t1 t2
  t0=$(now_ns)
  sleep "$WINDOW"
  t1=$(now_ns)
  for _ in $(seq "$BUSY"); do
    yes >/dev/null &
    BUSY_PIDS+=($!)
  done
  sleep "$WINDOW"
  t2=$(now_ns)
  for p in "${BUSY_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${BUSY_PIDS[@]}"; do wait "$p" 2>/dev/null; done
  BUSY_PIDS=()
  for p in "${PIDS[@]}"; do kill -0 "$p" 2>/dev/null || fail "$label: a process ended early"; done
  for who in floor game; do
    echo "$label/$who idle $t0 $t1 $WORK/$label-$who.log" >>"$WORK/phases"
    echo "$label/$who busy $t1 $t2 $WORK/$label-$who.log" >>"$WORK/phases"
  done
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null; done
  PIDS=()
}

run_round game "$BUILD_DIR/game"
[ -n "$BEFORE_DIR" ] && run_round before "$BEFORE_DIR"

echo "Intervals between presented frames, ms; ${WINDOW} s per phase; busy: $BUSY x yes; $(nproc) cores"
python3 - "$WORK/phases" <<'PY'
import sys
print(f"{'process':<14} {'phase':<5} {'frames':>6} {'p50':>6} {'p99':>6} {'worst':>7} {'>100ms':>6}")
for line in open(sys.argv[1]):
    name, phase, start, end, log = line.split()
    start, end = int(start), int(end)
    stamps = [int(x) for x in open(log) if x.strip()]
    stamps = [t for t in stamps if start <= t <= end]
    gaps = sorted((b - a) / 1e6 for a, b in zip(stamps, stamps[1:]))
    if not gaps:
        print(f"{name:<14} {phase:<5} {len(stamps):>6} (no frames)")
        continue
    pick = lambda q: gaps[min(len(gaps) - 1, int(q * len(gaps)))]
    print(f"{name:<14} {phase:<5} {len(stamps):>6} {pick(0.5):>6.1f} {pick(0.99):>6.1f} {gaps[-1]:>7.1f} "
          f"{sum(g > 100 for g in gaps):>6}")
PY
