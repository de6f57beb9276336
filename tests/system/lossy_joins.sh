#!/usr/bin/env bash
# Joins in a row over a bad line: 10 % loss and 100-140 ms delay (with
# reordering) on both players' way out. A host waits in its session; a second
# player finds it by broadcast, joins and leaves, again and again. Every join
# must get in; the script prints how long each took (the listing included)
# and the spread.
#
# Makes its own namespaces (root needed; it fails rather than skips without)
# and removes them whatever happens. No traffic leaves them.
#
# usage: lossy_joins.sh BUILD_DIR [JOINS]
set -uo pipefail

BUILD=${1:?usage: lossy_joins.sh BUILD_DIR [JOINS]}
JOINS=${2:-50}
TOOL=$(cd "$BUILD" && pwd)/bin/sessiontool
ID=vj$$
SWITCH=${ID}s
WORK=$(mktemp -d)
PIDS=()
NAMESPACES=()

cleanup() {
    for pid in "${PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    for ns in "${NAMESPACES[@]}"; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for f in "$WORK"/*.log; do
        [ -f "$f" ] && { echo "--- $(basename "$f")"; tail -n 20 "$f"; }
    done
    exit 1
}

now_ms() { date +%s%3N; }

[ -x "$TOOL" ] || fail "no sessiontool at $TOOL"
[ "$(id -u)" -eq 0 ] || fail "must run as root to make network namespaces"

# shellcheck source=lib/switched_hosts.sh
source "$(dirname "$0")/lib/switched_hosts.sh"
switched_hosts 10.79.0 a b

impair="netem: 100-140 ms delay, reordering, 10 % loss on each player's way out"
for p in a b; do
    ip netns exec "$ID$p" tc qdisc add dev eth0 root netem delay 120ms 20ms reorder 25% 50% loss 10% \
        2>/dev/null || impair=""
done
if [ -z "$impair" ]; then
    command -v python3 >/dev/null || fail "no netem in this kernel and no python3 for the lossy hub"
    for p in a b; do ip -n "$SWITCH" link set "port$p" nomaster; done
    ip netns exec "$SWITCH" python3 "$(dirname "$0")/lossy_hub.py" --jitter 40 100 10 porta portb \
        >"$WORK/hub.log" 2>&1 &
    PIDS+=($!)
    for _ in $(seq 50); do
        grep -q '^hub up$' "$WORK/hub.log" 2>/dev/null && break
        sleep 0.1
    done
    impair="lossy hub: 100-140 ms delay (reordering), 10 % loss per frame (this kernel has no netem)"
fi
echo "line: $impair"

mkfifo "$WORK/host.in"
ip netns exec "${ID}a" "$TOOL" host GAME Alice <"$WORK/host.in" >"$WORK/host.log" 2>&1 &
PIDS+=($!)
exec {HOST_IN}>"$WORK/host.in"
for _ in $(seq 100); do
    grep -q '^HOST$' "$WORK/host.log" && break
    sleep 0.05
done
grep -q '^HOST$' "$WORK/host.log" || fail "the host did not open its session"

times=()
failed=()
for i in $(seq "$JOINS"); do
    t0=$(now_ms)
    # Input ends at once: the joiner leaves as soon as it is in.
    ip netns exec "${ID}b" timeout 60 "$TOOL" join GAME "Bob$i" </dev/null >"$WORK/join.log" 2>&1
    rc=$?
    t1=$(now_ms)
    if grep -q '^OPEN$' "$WORK/join.log"; then
        times+=($((t1 - t0)))
    else
        failed+=("join $i after $((t1 - t0)) ms (status $rc): $(head -n 1 "$WORK/join.log")")
    fi
done
exec {HOST_IN}>&-

n=${#times[@]}
echo "joins: $n of $JOINS got in"
if [ "$n" -gt 0 ]; then
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    pick() { sed -n "$1p" <<<"$sorted"; }
    echo "time per join (listing, join, leave), ms: min $(pick 1), median $(pick $(((n + 1) / 2))), p90 $(pick $(((n * 9 + 9) / 10))), max $(pick "$n")"
fi
[ ${#failed[@]} -eq 0 ] || fail "$(printf '%s; ' "${failed[@]}")"
echo "PASS"
