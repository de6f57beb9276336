#!/usr/bin/env bash
# How another player's fish is drawn over a slow, lossy line: one machine swims
# a fish (the game's physics, a player's way of steering), another draws it,
# and the two logs are compared frame by frame. Two network namespaces joined
# by the lossy hub (tests/system/lossy_hub.py: DELAY ms + up to JITTER ms more,
# so frames overtake each other, and LOSS % of them lost, both ways).
#
# In the same run, over the same line, four ways of drawing it:
#   guaranteed+newest  positions sent guaranteed, the fish drawn at the newest (the old way)
#   guaranteed+track   positions sent guaranteed, drawn by the track (carried on, eased)
#   sequenced+newest   positions unguaranteed but sequenced, drawn at the newest
#   sequenced+track    both (the game now)
# For each: the distance between where the fish is drawn and where it was on
# its own screen DELAY + JITTER/2 ms earlier (the line's mean delay taken
# out), median, 99th percentile and worst, in pixels; of the frames in which
# the fish was in fact swimming, the share in which it was drawn standing
# still, and the share inside a standstill of more than 100 ms (counted from
# when the fish set off, where it was drawn at rest before); and those
# standstills per minute of swimming. Ratios are against guaranteed+newest.
#
# Makes its own namespaces (root needed) and removes them whatever happens.
#
# usage: bench/remote_motion.sh BUILD_DIR [SECONDS]
#   DELAY (default 100), JITTER (default 40), LOSS (default 10);
#   KEEP=DIR keeps the two logs there
set -uo pipefail

BUILD=$(cd "${1:?usage: remote_motion.sh BUILD_DIR [SECONDS]}" && pwd)
SECONDS_SWUM=${2:-60}
DELAY=${DELAY:-100}
JITTER=${JITTER:-40}
LOSS=${LOSS:-10}
TOOL=$BUILD/bin/vodovorot_remote_motion
HERE=$(cd "$(dirname "$0")" && pwd)
ID=vm$$
SWITCH=${ID}s
WORK=$(mktemp -d)
PIDS=()
NAMESPACES=()

cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    for ns in "${NAMESPACES[@]}"; do ip netns del "$ns" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    for f in "$WORK"/*.out; do [ -f "$f" ] && { echo "--- $(basename "$f")" >&2; tail -n 20 "$f" >&2; }; done
    exit 1
}

[ -x "$TOOL" ] || fail "$TOOL is not built (target vodovorot_remote_motion)"
[ "$(id -u)" -eq 0 ] || fail "must run as root to make network namespaces"
command -v python3 >/dev/null || fail "python3 is missing"

# shellcheck source=../tests/system/lib/switched_hosts.sh
source "$HERE/../tests/system/lib/switched_hosts.sh"
switched_hosts 10.78.0 a b
for p in a b; do ip -n "$SWITCH" link set "port$p" nomaster; done
ip netns exec "$SWITCH" python3 "$HERE/../tests/system/lossy_hub.py" --jitter "$JITTER" "$DELAY" "$LOSS" porta portb \
    >"$WORK/hub.out" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do
    grep -q '^hub up$' "$WORK/hub.out" 2>/dev/null && break
    sleep 0.1
done
grep -q '^hub up$' "$WORK/hub.out" || fail "the lossy hub did not start"

ip netns exec "${ID}a" "$TOOL" send "$SECONDS_SWUM" "$WORK/sender.log" >"$WORK/sender.out" 2>&1 &
SENDER=$!
PIDS+=("$SENDER")
for _ in $(seq 100); do
    grep -q '^HOSTING$' "$WORK/sender.out" && break
    sleep 0.1
done
grep -q '^HOSTING$' "$WORK/sender.out" || fail "the sender did not host"
ip netns exec "${ID}b" "$TOOL" receive "$WORK/receiver.log" 10.78.0.1 >"$WORK/receiver.out" 2>&1 &
RECEIVER=$!
PIDS+=("$RECEIVER")
wait "$SENDER" || fail "the sender failed"
wait "$RECEIVER" || fail "the receiver failed"
grep -v JOINED "$WORK/receiver.out"
[ -n "${KEEP:-}" ] && mkdir -p "$KEEP" && cp "$WORK/sender.log" "$WORK/receiver.log" "$KEEP/"

echo "line: ${DELAY}-$((DELAY + JITTER)) ms (frames overtake each other), ${LOSS} % loss, both ways;" \
    "${SECONDS_SWUM} s of swimming; $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$WORK/sender.log" "$WORK/receiver.log" "$((DELAY * 1000000 + JITTER * 500000))" <<'PY'
import bisect, math, sys

sender = [tuple(map(int, l.split())) for l in open(sys.argv[1]) if l.strip()]
lag = int(sys.argv[3])
times = [s[0] for s in sender]

def truth(t):
    i = bisect.bisect_right(times, t)
    if i == 0 or i == len(times):
        return None
    (t0, x0, y0), (t1, x1, y1) = sender[i - 1], sender[i]
    f = (t - t0) / (t1 - t0)
    return x0 + (x1 - x0) * f, y0 + (y1 - y0) * f

names = ["guaranteed+newest", "guaranteed+track", "sequenced+newest", "sequenced+track"]
rows = []
for l in open(sys.argv[2]):
    f = l.split()
    if len(f) != 9 or "-" in f:
        continue
    rows.append((int(f[0]), [(int(f[1 + 2 * k]), int(f[2 + 2 * k])) for k in range(4)]))

start = times[0] + 1_000_000_000  # the first second: the fish sets off
results = []
for k, name in enumerate(names):
    errors, moving, frozen, stalled, stalls = [], 0, 0, 0, 0
    prev, still_since, in_stall, swimming_since = None, None, False, None
    for t, drawn in rows:
        p = drawn[k]
        if prev is None or p != prev:
            still_since, in_stall = t, False
        prev = p
        now, before = truth(t - lag), truth(t - lag - 16_000_000)
        if now is None or before is None or t - lag < start:
            continue
        errors.append(math.hypot(p[0] - now[0], p[1] - now[1]))
        if math.hypot(now[0] - before[0], now[1] - before[1]) <= 0.5:
            swimming_since = None
            continue
        moving += 1
        if swimming_since is None:
            swimming_since = t
        if t != still_since:
            frozen += 1
        # Standing still while it swims: a fish drawn at rest counts from
        # when it set off on its own screen.
        if t - max(still_since, swimming_since) > 100_000_000:
            stalled += 1
            if not in_stall:
                stalls += 1
                in_stall = True
    errors.sort()
    pick = lambda q: errors[min(len(errors) - 1, int(q * len(errors)))]
    results.append((name, len(errors), pick(0.5), pick(0.99), errors[-1], 100 * frozen / max(moving, 1),
                    100 * stalled / max(moving, 1), stalls * 60 / max(moving * 0.016, 1e-9)))

base = results[0]
print(f"{'drawn as':<18} {'frames':>6} {'p50 px':>7} {'p99 px':>7} {'worst':>7} {'still %':>8} "
      f"{'>100ms %':>8} {'stalls/min':>10} {'p99 vs old':>10}")
for name, n, p50, p99, worst, fr, st, per_min in results:
    print(f"{name:<18} {n:>6} {p50:>7.1f} {p99:>7.1f} {worst:>7.1f} {fr:>8.1f} {st:>8.1f} {per_min:>10.1f} "
          f"{p99 / base[3]:>9.2f}x")
PY
