#!/usr/bin/env bash
# Fuzz campaigns. Builds the libFuzzer targets with clang into build-fuzz/ and
# runs each named target (all of fuzz/*.cpp by default) until it has made at
# least MIN_RUNS executions and run at least MIN_SECONDS seconds. Corpora grow
# in build-fuzz/corpus/<target>/ from fuzz/seeds/ and fuzz/regressions/;
# a crashing input lands in build-fuzz/crashes/<target>/. One line per target
# goes to build-fuzz/campaigns.tsv:
#   target  executions  seconds  corpus-files  crashes
#
#   bash scripts/fuzz.sh                   # every target, 1 000 000 runs / 600 s each
#   MIN_SECONDS=60 bash scripts/fuzz.sh draw xm_module
set -uo pipefail
# A root shell with an empty environment (a fresh machine) keeps bash's own
# PATH unexported, and the programs started from here would find nothing.
export PATH="${PATH:-/usr/sbin:/usr/bin:/sbin:/bin}"
cd "$(dirname "$0")/.."
MIN_RUNS=${MIN_RUNS:-1000000}
MIN_SECONDS=${MIN_SECONDS:-600}
OUT=build-fuzz

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

bash scripts/deps.sh
command -v clang++ >/dev/null || { echo "clang is missing (apt-get install clang)"; exit 1; }
CC=clang CXX=clang++ cmake -S . -B "$OUT" -DVODOVOROT_FUZZ=ON >/dev/null || exit 1
cmake --build "$OUT" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" || exit 1

export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# Undefined behaviour stops the run like a crash, so it leaves its input behind.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

stat_of() { sed -n "s/^stat::$1: *//p" "$2" | tail -n1; }

for t in "${targets[@]}"; do
  corpus="$OUT/corpus/$t" crashes="$OUT/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  dirs=("$corpus")
  for extra in "fuzz/seeds/$t" "fuzz/regressions/$t"; do [ -d "$extra" ] && dirs+=("$extra"); done
  # The HTTP client keeps its connection and cookies, the score server its
  # database, across inputs: memory held on purpose, which the leak check would
  # otherwise examine after every input.
  leaks=()
  case $t in http_reply | score_server) leaks=(-detect_leaks=0) ;; esac
  runs=0 seconds=0 found=0 pass=0
  while [ "$runs" -lt "$MIN_RUNS" ] || [ "$seconds" -lt "$MIN_SECONDS" ]; do
    pass=$((pass + 1))
    log="$OUT/$t.$pass.log"
    limit=(-max_total_time=$((MIN_SECONDS - seconds > 0 ? MIN_SECONDS - seconds : 1)))
    [ "$seconds" -ge "$MIN_SECONDS" ] && limit=(-runs=$((MIN_RUNS - runs)))
    start=$(date +%s)
    "$OUT/bin/fuzz_$t" "${limit[@]}" "${leaks[@]}" -timeout=10 -rss_limit_mb=2560 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "${dirs[@]}" >"$log" 2>&1
    status=$?
    seconds=$((seconds + $(date +%s) - start))
    made=$(stat_of number_of_executed_units "$log")
    runs=$((runs + ${made:-0}))
    if [ "$status" -ne 0 ]; then
      found=$((found + 1))
      echo "$t: stopped with status $status, see $log" >&2
      break
    fi
  done
  files=$(find "$corpus" -type f | wc -l)
  printf '%s\t%s\t%s\t%s\t%s\n' "$t" "$runs" "$seconds" "$files" "$found" | tee -a "$OUT/campaigns.tsv"
done
