#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs the whole suite there. Ends like scripts/test.sh.
set -uo pipefail
# A root shell with an empty environment (a fresh machine) keeps bash's own
# PATH unexported, and the programs started from here would find nothing.
export PATH="${PATH:-/usr/sbin:/usr/bin:/sbin:/bin}"
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVODOVOROT_SANITIZE=ON -DVODOVOROT_BENCH=OFF \
  >/dev/null || { echo "CONFIGURE FAILED"; exit 1; }
cmake --build build-sanitize -j"$(nproc)" || { echo "BUILD FAILED"; exit 1; }
ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" 2>&1 | tee build-sanitize/ctest.log
status=${PIPESTATUS[0]}
if [ "$status" -eq 0 ]; then echo "ALL TESTS PASSED"; else echo "TESTS FAILED"; fi
exit "$status"
