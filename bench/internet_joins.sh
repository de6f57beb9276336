#!/usr/bin/env bash
# How long an internet session's newcomer takes from "join" to being in the
# room, over a punched path and through the relay, and the round trip the
# relay adds. Homes behind real Linux NAT in network namespaces, built as the
# namespace test builds them (tests/system/lib/nat_homes.sh): home a and home
# b keep a port per source (their players punch through), home c picks a new
# port for every destination (its players need the relay). Every crossing of
# the public network takes DELAY ms (netem, or where the kernel has none the
# slow hub of tests/system/lossy_hub.py), so a punched round trip is
# 2 x DELAY and a relayed one 4 x DELAY: the relay adds 2 x DELAY, as a relay
# as far from both players as they are from each other would.
#
# Two such networks side by side, joined in turn so both see the same load:
#   shipped   the relay refuses private peers as dist/turnserver.conf.example
#             does, on an internet that routes everything (the namespace test now)
#   unrouted  the relay takes any peer and its machine has no route beyond its
#             own network (the namespace test's relay until now): it gives up
#             an allocation when it cannot send to a home's private address, so
#             a relayed link's first try fails and the relay-only retry links it
# A join: the host (home a) is listed, the newcomer (home b, or c) starts
# `sessiontool join`; the time to its OPEN line, and ENet's round trip on its
# link to the host from its LINK line. Medians over JOINS joins of each kind.
#
# Makes its own namespaces (root needed) and removes them, and the processes
# it started, whatever happens.
#
# usage: bench/internet_joins.sh BUILD_DIR [JOINS]
#   DELAY (ms, default 20)
set -uo pipefail

BUILD=$(cd "${1:?usage: internet_joins.sh BUILD_DIR [JOINS]}" && pwd)
JOINS=${2:-5}
DELAY=${DELAY:-20}
NAT_DELAY=$DELAY
TOOL=$BUILD/bin/sessiontool
SERVICE=$BUILD/bin/vodovorot-scores
HERE=$(cd "$(dirname "$0")" && pwd)
RUN=vj$$
TOP=$(mktemp -d)
WORK=$TOP
PIDS=()
NAMESPACES=()
INPUTS=()

cleanup() { nat_cleanup "$TOP"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

LOG_TAIL=40
# shellcheck source=../tests/system/lib/log_lines.sh
source "$HERE/../tests/system/lib/log_lines.sh"
# shellcheck source=../tests/system/lib/nat_homes.sh
source "$HERE/../tests/system/lib/nat_homes.sh"

[ -x "$TOOL" ] || fail "no sessiontool at $TOOL (target sessiontool)"
[ -x "$SERVICE" ] || fail "no service at $SERVICE (target vodovorot-scores)"
command -v nft >/dev/null || fail "no nft; scripts/deps.sh installs nftables"
[ "$(id -u)" -eq 0 ] || fail "must run as root to make network namespaces"

# use LAB: the lab's names for the functions of nat_homes.sh.
use() {
    ID=$RUN$1
    PUB=${ID}p
    WORK=$TOP/$1
    eval "URL=\${URL_$1:-}"
}

lab() { # lab NAME shipped|unrouted
    use "$1"
    mkdir -p "$WORK"
    if [ "$2" = unrouted ]; then nat_public unrouted; else nat_public; fi
    home a 1
    home b 2
    home c 3 fully-random
    nat_public_up
    # Joins come faster than players do: no limit on directory changes.
    if [ "$2" = unrouted ]; then
        RELAY_PEERS=any service_and_relay --limit-directory 0
    else
        service_and_relay --limit-directory 0
    fi
    eval "URL_$1=\$URL"
}

start_player() { # start_player TAG HOME ARGS...: stdin a pipe only this script holds
    local tag=$1 at=$2 fd
    shift 2
    mkfifo "$WORK/$tag.in"
    (
        for f in "${INPUTS[@]}"; do eval "exec $f>&-"; done
        exec ip netns exec "${ID}h$at" "$TOOL" --directory "$URL" "$@" <"$WORK/$tag.in" >"$WORK/$tag.log" 2>&1
    ) &
    PIDS+=($!)
    eval "PID_$tag=$!"
    exec {fd}>"$WORK/$tag.in"
    eval "IN_$tag=$fd"
    INPUTS+=("$fd")
}

stop_player() { # stop_player TAG: its input closed, it leaves; killed if it does not within 30 s
    local tag=$1 fd pid rest=()
    eval "fd=\$IN_$tag pid=\$PID_$tag"
    eval "exec $fd>&-"
    for f in "${INPUTS[@]}"; do [ "$f" = "$fd" ] || rest+=("$f"); done
    INPUTS=("${rest[@]}")
    local until=$(($(now_ms) + 30000))
    while kill -0 "$pid" 2>/dev/null && [ "$(now_ms)" -lt "$until" ]; do sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

SEQ=0
# join_once LAB JOINHOME KIND: one join to a fresh session hosted in home a;
# appends "MS RTT PATH" to $TOP/LAB-KIND.
join_once() {
    local lab=$1 at=$2 kind=$3 t0 t1 line
    use "$lab"
    SEQ=$((SEQ + 1))
    local h=h$SEQ j=j$SEQ
    start_player "$h" a host "Deep$SEQ" Ph
    wait_for "$WORK/$h.log" '^LISTED ' 60 || fail "$lab: the host was not listed"
    t0=$(now_ms)
    start_player "$j" "$at" join "Deep$SEQ" Pj
    wait_for "$WORK/$j.log" '^OPEN$' 120 || fail "$lab: the newcomer from home $at did not get in"
    t1=$(now_ms)
    wait_for "$WORK/$j.log" '^LINK Ph ' 60 || fail "$lab: the newcomer did not report its link"
    line=$(grep -m1 '^LINK Ph ' "$WORK/$j.log")
    set -- $line
    echo "$((t1 - t0)) $4 $3" >>"$TOP/$lab-$kind"
    stop_player "$h"
    stop_player "$j"
    rm -f "$WORK/$h.log" "$WORK/$j.log" "$WORK/$h.in" "$WORK/$j.in"
}

# median FILE COLUMN
median() { awk -v c="$2" '{print $c}' "$1" | sort -n | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
range() { awk -v c="$2" '{print $c}' "$1" | sort -n | awk 'NR==1{lo=$1} {hi=$1} END {print lo "-" hi}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }

lab s shipped
lab u unrouted
[ "$NAT_SLOW" = netem ] || echo "no netem in this kernel: the public network is the slow hub (lossy_hub.py)"
for i in $(seq "$JOINS"); do
    join_once s b punched
    join_once s c relayed
    join_once u b punched
    join_once u c relayed
    echo "join $i of $JOINS done" >&2
done

# Every join must have come the way its homes allow.
for kind in punched relayed; do
    want=direct
    [ "$kind" = relayed ] && want=relay
    for l in s u; do
        awk -v w="$want" '$3 != w {bad=1} END {exit bad}' "$TOP/$l-$kind" ||
            fail "a $kind join linked otherwise: $(cat "$TOP/$l-$kind" | tr '\n' ' ')"
    done
done

echo "internet joins: $JOINS of each kind; ${DELAY} ms to cross the public network ($NAT_SLOW): round trip" \
    "home to home $((2 * DELAY)) ms, through the relay $((4 * DELAY)) ms"
printf '%-34s %22s %16s %16s\n' "" "join to room ms" "range" "link rtt ms"
for l in s u; do
    for kind in punched relayed; do
        label="$kind, relay $([ "$l" = s ] && echo "as shipped" || echo "without routes")"
        printf '%-34s %22s %16s %16s\n' "$label" "$(median "$TOP/$l-$kind" 1)" "$(range "$TOP/$l-$kind" 1)" \
            "$(median "$TOP/$l-$kind" 2)"
    done
done
sp=$(median "$TOP/s-punched" 1)
sr=$(median "$TOP/s-relayed" 1)
up=$(median "$TOP/u-punched" 1)
ur=$(median "$TOP/u-relayed" 1)
echo "relayed / punched join, relay as shipped: $(ratio "$sr" "$sp")"
echo "relayed join, relay without routes / as shipped: $(ratio "$ur" "$sr") (punched: $(ratio "$up" "$sp"))"
echo "round trip the relay adds (median relayed - median punched link rtt, relay as shipped):" \
    "$(awk -v a="$(median "$TOP/s-relayed" 2)" -v b="$(median "$TOP/s-punched" 2)" 'BEGIN {print a - b}') ms" \
    "(the network's own share: $((2 * DELAY)) ms)"
