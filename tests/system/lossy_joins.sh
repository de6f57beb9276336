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

# shellcheck source=lib/switched_hosts.sh
source "$(dirname "$0")/lib/switched_hosts.sh"

cleanup() {
    end_hosts
    rm -rf "$WORK"
}
trap cleanup EXIT

LOG_TAIL=20
# shellcheck source=lib/log_lines.sh
source "$(dirname "$0")/lib/log_lines.sh"

[ -x "$TOOL" ] || fail "no sessiontool at $TOOL"
[ "$(id -u)" -eq 0 ] || fail "must run as root to make network namespaces"

switched_hosts 10.79.0 a b

bad_line "100-140 ms delay (reordering), 10 % loss" "delay 120ms 20ms reorder 25% 50% loss 10%" \
    "--jitter 40 100 10" a b
echo "line: $LINE"

mkfifo "$WORK/host.in"
ip netns exec "${ID}a" "$TOOL" host GAME Alice <"$WORK/host.in" >"$WORK/host.log" 2>&1 &
PIDS+=($!)
exec {HOST_IN}>"$WORK/host.in"
# A loaded machine may take a while to start a program; the bound is generous.
for _ in $(seq 600); do
    grep -q '^HOST$' "$WORK/host.log" && break
    sleep 0.1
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
