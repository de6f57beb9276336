#!/usr/bin/env bash
# Sets up everything on a fresh Debian machine, builds the game, the tools and
# the tests, and runs the whole suite. Ends with a one-line pass/fail summary.
set -uo pipefail
# A root shell with an empty environment (a fresh machine) keeps bash's own
# PATH unexported, and the programs started from here would find nothing.
export PATH="${PATH:-/usr/sbin:/usr/bin:/sbin:/bin}"
cd "$(dirname "$0")/.."
bash scripts/build.sh || { echo "0 passed, 1 failed"; echo "BUILD FAILED"; exit 1; }
ctest --test-dir build --output-on-failure -j"$(nproc)" 2>&1 | tee build/ctest.log
status=${PIPESTATUS[0]}
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of' build/ctest.log | tail -n1)
total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
failed=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$summary")
if [ -n "$summary" ]; then
  echo "$((total - failed)) passed, ${failed} failed"
fi
if [ "$status" -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "TESTS FAILED"; fi
exit "$status"
