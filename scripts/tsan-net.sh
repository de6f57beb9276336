#!/usr/bin/env bash
# Builds the session transport and its tests under ThreadSanitizer, in a build
# directory of their own (build-tsan/), and runs them. The transport is the one
# part of the game with a second thread; nothing else needs this build.
#   bash scripts/tsan-net.sh [GTEST_FILTER]
set -euo pipefail
# A root shell with an empty environment (a fresh machine) keeps bash's own
# PATH unexported, and the programs started from here would find nothing.
export PATH="${PATH:-/usr/sbin:/usr/bin:/sbin:/bin}"
cd "$(dirname "$0")/.."
out=build-tsan
mkdir -p "$out"
sources=(src/net/dxplay.cpp src/net/net_service.cpp src/net/net_packets.cpp src/net/net_discovery.cpp
         src/net/net_guid.cpp tests/dxplay_test.cpp)
flags=(-std=c++20 -O1 -g -fsanitize=thread -Isrc -Itests $(pkg-config --cflags libenet))
objects=()
for s in "${sources[@]}"; do
    o="$out/$(basename "${s%.cpp}").o"
    if [ ! -f "$o" ] || [ "$s" -nt "$o" ] || [ -n "$(find src/net -name '*.h' -newer "$o")" ]; then
        c++ "${flags[@]}" -c "$s" -o "$o"
    fi
    objects+=("$o")
done
c++ -fsanitize=thread "${objects[@]}" -o "$out/dxplay_tsan" $(pkg-config --libs libenet) -lgmock -lgtest_main -lgtest -lpthread
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$out/dxplay_tsan" --gtest_filter="${1:-DXPlayTest.*}"
