#!/usr/bin/env bash
# The whole running game as a player's machine sees it, side by side with a
# plain SDL floor, in one X server and one run:
#   floor/texture  vodovorot_floor through a renderer and a streaming texture
#   floor/surface  vodovorot_floor through the window's own surface
#   game           the built game, on its main menu, then in a level
#   before         (optional) another game folder, for before/after figures
# Every process is paced at one frame per 16 ms. Each phase runs both floors
# and one game at once, lets them settle, then reads each one's CPU time (user + system, all
# threads, from /proc/PID/stat) over the same window of wall time, and its
# peak resident memory (VmHWM) at the end. Figures are CPU % of one core and
# MiB; the ratios divide by the floors measured alongside (medians over all
# phases of the same scene).
#
# usage: bench/whole_process.sh BUILD_DIR [BEFORE_GAME_DIR]
#   SECONDS_PER_PHASE (default 8), REPEATS (default 3), MUSIC (default 1: the
#   game plays its music as a player's would; 0 turns it off in Config.cfg)
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: whole_process.sh BUILD_DIR [BEFORE_GAME_DIR]}" && pwd)
BEFORE_DIR=${2:+$(cd "$2" && pwd)}
WINDOW=${SECONDS_PER_PHASE:-8}
REPEATS=${REPEATS:-3}
MUSIC=${MUSIC:-1}
FLOOR="$BUILD_DIR/bin/vodovorot_floor"

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done
[ -x "$FLOOR" ] || fail "$FLOOR is not built"
[ -x "$BUILD_DIR/game/vodovorot" ] || fail "the game is not built"

WORK=$(mktemp -d)
PIDS=()
XVFB_PID=""
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
# shellcheck source=../tests/system/lib/display_and_settings.sh
source "$(dirname "$0")/../tests/system/lib/display_and_settings.sh"

# A game folder of its own per instance: the program is copied (it finds its
# data beside itself), the data linked; windowed settings, sound on, music as
# asked.
game_folder() { # SOURCE_GAME_DIR NAME
  local dir="$WORK/$2"
  mkdir -p "$dir"
  cp "$1/vodovorot" "$dir/"
  for d in Data Sound Fonts Icon.png; do ln -s "$1/$d" "$dir/$d"; done
  write_settings "$dir/Config.cfg" ANONIM "$MUSIC" 1
  echo "$dir"
}

start_xvfb "$WORK"
export DISPLAY=$XVFB_DISPLAY
export SDL_AUDIODRIVER=dummy

# CPU ticks (user + system of every thread) and peak RSS in KiB.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
peak_kib() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
HZ=$(getconf CLK_TCK)

window_of() { # PID: the first window the process opened
  local id=""
  for _ in $(seq 100); do
    id=$(xdotool search --pid "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}

# Starts one phase's processes, measures them, prints "name cpu% peakMiB" lines.
# Only the window under the pointer has the keyboard focus (there is no window
# manager), and a game out of focus stops its frames as it should: so one game
# per phase, started last, with the pointer kept on it.
run_phase() { # PHASE (menu|level) LABEL (game|before) GAME_DIR
  local names=() pids=()
  "$FLOOR" --present texture >/dev/null 2>&1 &
  names+=(floor/texture) pids+=($!)
  "$FLOOR" --present surface >/dev/null 2>&1 &
  names+=(floor/surface) pids+=($!)
  # The floors' windows first, so that none of them opens over the game's.
  [ -n "$(window_of "${pids[0]}")" ] && [ -n "$(window_of "${pids[1]}")" ] || fail "the floor opened no window"
  local dir
  dir=$(game_folder "$3" "$2-$1-$RANDOM")
  (cd "$dir" && exec ./vodovorot) >"$dir/log" 2>&1 &
  names+=("$2") pids+=($!)
  PIDS=("${pids[@]}")
  local win
  win=$(window_of "${pids[2]}")
  [ -n "$win" ] || fail "$2 opened no window: $(cat "$dir/log")"
  sleep 0.5
  xdotool mousemove --window "$win" 400 300 2>/dev/null
  # "Start" on the main menu, by the pointer.
  [ "$1" = level ] && xdotool mousemove --window "$win" 300 205 click --window "$win" 1 2>/dev/null
  # Start-up and the level's two-second intro are not what is measured.
  sleep 3
  local t0=() t1=() p i
  for p in "${pids[@]}"; do t0+=("$(cpu_ticks "$p")"); done
  local start end
  start=$(date +%s.%N)
  sleep "$WINDOW"
  for p in "${pids[@]}"; do t1+=("$(cpu_ticks "$p")"); done
  end=$(date +%s.%N)
  for i in "${!pids[@]}"; do
    kill -0 "${pids[$i]}" 2>/dev/null || fail "${names[$i]} ended early"
    awk -v n="${names[$i]}" -v a="${t0[$i]}" -v b="${t1[$i]}" -v hz="$HZ" -v s="$start" -v e="$end" \
      -v k="$(peak_kib "${pids[$i]}")" \
      'BEGIN { printf "%s %.1f %.1f\n", n, 100 * (b - a) / hz / (e - s), k / 1024 }'
  done
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  PIDS=()
}

for r in $(seq "$REPEATS"); do
  for phase in menu level; do
    # A phase runs in a pipeline's subshell: its failure ends the script here.
    run_phase "$phase" game "$BUILD_DIR/game" | sed "s/^/$phase /" >>"$WORK/results" || exit 1
    [ -n "$BEFORE_DIR" ] || continue
    run_phase "$phase" before "$BEFORE_DIR" | sed "s/^/$phase /" >>"$WORK/results" || exit 1
  done
done

# Medians over the repeats, and the ratios against each floor.
echo "CPU % of one core and peak RSS (MiB), medians of $REPEATS runs of ${WINDOW} s; music $MUSIC"
awk '
  { key = $1 " " $2; cpu[key] = cpu[key] " " $3; mem[key] = mem[key] " " $4; if (!(key in seen)) { seen[key] = 1; order[++n] = key } }
  function median(list,   a, m, i, j, t) {
    m = split(list, a, " ")
    for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  END {
    printf "%-6s %-14s %8s %9s %12s %12s %12s %12s\n", "phase", "process", "cpu%", "peakMiB", "cpu/texture", "cpu/surface", "mem-texture", "mem-surface"
    for (i = 1; i <= n; ++i) {
      split(order[i], k, " ")
      c = median(cpu[order[i]]); m = median(mem[order[i]])
      ct = median(cpu[k[1] " floor/texture"]); cs = median(cpu[k[1] " floor/surface"])
      mt = median(mem[k[1] " floor/texture"]); ms = median(mem[k[1] " floor/surface"])
      printf "%-6s %-14s %8.1f %9.1f %12.2f %12.2f %12.1f %12.1f\n", k[1], k[2], c, m, c / ct, c / cs, m - mt, m - ms
    }
  }' "$WORK/results"
