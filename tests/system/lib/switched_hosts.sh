# shellcheck shell=bash
# Players in network namespaces of their own on one bridge, for the scripts
# that run several peers on one machine. The caller sets ID (the prefix of
# every namespace's name), SWITCH, PIDS and NAMESPACES, and has a `fail`.

# switched_hosts SUBNET PLAYER...: a switch namespace ($SWITCH) with a bridge,
# and for each player a namespace $ID<player> whose eth0 is wired to it, with
# the address SUBNET.<n>/24 in order. Every namespace made goes on NAMESPACES
# so the caller's clean-up removes it; a step that fails calls the caller's fail.
switched_hosts() {
    local subnet=$1 n=0 p ns
    shift
    ip netns add "$SWITCH" || fail "cannot create network namespaces"
    NAMESPACES+=("$SWITCH")
    ip -n "$SWITCH" link add br0 type bridge || fail "cannot create a bridge"
    ip -n "$SWITCH" link set br0 up
    for p in "$@"; do
        n=$((n + 1))
        ns=$ID$p
        ip netns add "$ns" || fail "cannot create namespace $ns"
        NAMESPACES+=("$ns")
        ip -n "$ns" link add eth0 type veth peer name "port$p" netns "$SWITCH" || fail "cannot create veth"
        ip -n "$ns" addr add "$subnet.$n/24" brd + dev eth0
        ip -n "$ns" link set lo up
        ip -n "$ns" link set eth0 up
        ip -n "$SWITCH" link set "port$p" master br0 up
    done
}

# For the caller's exit trap: every process on PIDS killed and reaped, every
# namespace on NAMESPACES removed.
end_hosts() {
    local pid ns
    for pid in "${PIDS[@]}"; do kill -9 "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    for ns in "${NAMESPACES[@]}"; do ip netns del "$ns" 2>/dev/null; done
}

# bad_line WHAT NETEM HUB PLAYER...: the players' way out made slow and lossy
# by tc netem (NETEM: its words, as "delay 50ms loss 10%"). A kernel without
# netem gets it from lossy_hub.py instead (HUB: its words before the ports),
# the players' ports taken off the bridge for it; its log goes to WORK. Sets
# LINE to say which and what (WHAT: "50 ms delay, 10 % loss", say) and
# HUB_PID to the hub ("" with netem), which goes on PIDS too.
# shellcheck disable=SC2034 # LINE and HUB_PID are for the caller
bad_line() {
    local what=$1 netem=$2 hub=$3 p netem_ok=1
    shift 3
    for p in "$@"; do
        # shellcheck disable=SC2086 # NETEM is words
        ip netns exec "$ID$p" tc qdisc add dev eth0 root netem $netem 2>/dev/null || netem_ok=""
    done
    HUB_PID=""
    if [ -n "$netem_ok" ]; then
        LINE="netem: $what on each player's way out"
        return 0
    fi
    command -v python3 >/dev/null || fail "no netem in this kernel and no python3 for the lossy hub"
    local ports=()
    for p in "$@"; do
        ip netns exec "$ID$p" tc qdisc del dev eth0 root 2>/dev/null
        ip -n "$SWITCH" link set "port$p" nomaster
        ports+=("port$p")
    done
    # shellcheck disable=SC2086 # HUB is words
    ip netns exec "$SWITCH" python3 "$(dirname "${BASH_SOURCE[0]}")/../lossy_hub.py" $hub "${ports[@]}" \
        >"$WORK/hub.log" 2>&1 &
    HUB_PID=$!
    PIDS+=("$HUB_PID")
    local until=$((SECONDS + 60))
    until grep -q '^hub up$' "$WORK/hub.log" 2>/dev/null; do
        { [ "$SECONDS" -le "$until" ] && kill -0 "$HUB_PID" 2>/dev/null; } ||
            fail "the lossy hub did not start: $(cat "$WORK/hub.log")"
        sleep 0.1
    done
    LINE="lossy hub: $what per frame (this kernel has no netem)"
}

# good_line PLAYER...: what bad_line did to the same players undone.
good_line() {
    local p
    for p in "$@"; do ip netns exec "$ID$p" tc qdisc del dev eth0 root 2>/dev/null; done
    if [ -n "${HUB_PID:-}" ]; then
        kill "$HUB_PID" 2>/dev/null
        wait "$HUB_PID" 2>/dev/null
        HUB_PID=""
        for p in "$@"; do ip -n "$SWITCH" link set "port$p" master br0; done
    fi
}
