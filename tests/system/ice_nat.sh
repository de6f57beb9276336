#!/usr/bin/env bash
# Two players in homes behind real Linux NAT (nftables masquerading in
# network namespaces) link with no forwarded port: a public namespace runs
# our service and a TURN relay (coturn, refusing private peers as the shipped
# example does); each home's router masquerades its
# home onto the public network and, as home routers do, lets in nothing it
# did not ask for. Behind NATs that keep a port per source (endpoint-
# independent mapping) the players punch a path through both; behind a NAT
# that picks a new port for every destination (fully random, "symmetric")
# punching cannot work and the link goes through the relay. Messages go both
# ways over either path, in order. Two players behind one NAT link directly.
# Then a session of four players in three homes, every pair on its own link;
# last, a relayed session through a relay that gives up allocations.
#
# Makes its own namespaces (root needed; it fails rather than skips without)
# and removes them, and the processes it started, whatever happens.
set -uo pipefail

BUILD=${1:?usage: ice_nat.sh BUILD_DIR}
BIN=$(cd "$BUILD" && pwd)/bin
TOOL=$BIN/sessiontool
SERVICE=$BIN/vodovorot-scores
ID=vn$$
PUB=${ID}p
WORK=$(mktemp -d)
TOP=$WORK
PIDS=()
NAMESPACES=()
FDS=()

cleanup() { nat_cleanup "$TOP"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

LOG_TAIL=60
# shellcheck source=lib/log_lines.sh
source "$(dirname "$0")/lib/log_lines.sh"
# shellcheck source=lib/nat_homes.sh
source "$(dirname "$0")/lib/nat_homes.sh"

[ -x "$TOOL" ] || fail "no sessiontool at $TOOL"
[ -x "$SERVICE" ] || fail "no service at $SERVICE"
command -v nft >/dev/null || fail "no nft; scripts/deps.sh installs nftables"
[ "$(id -u)" -eq 0 ] || fail "must run as root to make network namespaces"

# ---------------------------------------------------------------- the network
# The public network, and homes behind their NATs on it (lib/nat_homes.sh).
nat_public
home a 1
home b 2
home c 3 fully-random
# A second machine in home a: two players behind one NAT.
resident a 1 2 3

# ---------------------------------------------------------------- service and relay
service_and_relay

# pair NAME HOSTHOME JOINHOME EXPECTED: a host and a joiner meet in the
# directory and must link by EXPECTED, then talk both ways.
pair() {
    local name=$1 from=$2 to=$3 expected=$4
    mkfifo "$WORK/$name-host.in" "$WORK/$name-join.in"
    ip netns exec "${ID}h$from" "$TOOL" --directory "$URL" link-host "$name" "Host$from" \
        <"$WORK/$name-host.in" >"$WORK/$name-host.log" 2>&1 &
    PIDS+=($!)
    local hostpid=$!
    exec {hostin}>"$WORK/$name-host.in"
    wait_for "$WORK/$name-host.log" '^LISTED ' 60 || fail "$name: the host was not listed"
    local t0
    t0=$(now_ms)
    ip netns exec "${ID}h$to" "$TOOL" --directory "$URL" link-join "$name" "Guest$to" \
        <"$WORK/$name-join.in" >"$WORK/$name-join.log" 2>&1 &
    PIDS+=($!)
    local joinpid=$!
    exec {joinin}>"$WORK/$name-join.in"
    wait_for "$WORK/$name-host.log" "^LINK Guest$to " 120 || fail "$name: the host did not link"
    wait_for "$WORK/$name-join.log" "^LINK Host$from " 120 || fail "$name: the joiner did not link"
    # A figure for the notes, never a bound.
    echo "$name: the joiner linked $(($(now_ms) - t0)) ms after it started"
    grep -q "^LINK Guest$to $expected " "$WORK/$name-host.log" ||
        fail "$name: the host linked by $(grep '^LINK' "$WORK/$name-host.log"), not $expected"
    grep -q "^LINK Host$from $expected " "$WORK/$name-join.log" ||
        fail "$name: the joiner linked by $(grep '^LINK' "$WORK/$name-join.log"), not $expected"
    echo "$name: $(grep '^LINK' "$WORK/$name-host.log") / $(grep '^LINK' "$WORK/$name-join.log")"
    for i in 1 2 3; do echo "from host $i" >&"$hostin"; echo "from guest $i" >&"$joinin"; done
    wait_for "$WORK/$name-join.log" "^MSG Host$from: from host 3$" 60 || fail "$name: the joiner missed messages"
    wait_for "$WORK/$name-host.log" "^MSG Guest$to: from guest 3$" 60 || fail "$name: the host missed messages"
    [ "$(grep -c '^MSG' "$WORK/$name-join.log")" -eq 3 ] || fail "$name: the joiner got other messages"
    grep '^MSG' "$WORK/$name-join.log" | awk -F'from host ' '{print $2}' | tr '\n' ' ' | grep -q '^1 2 3 $' ||
        fail "$name: the joiner got them out of order"
    eval "exec $hostin>&- $joinin>&-"
    wait "$hostpid" "$joinpid" 2>/dev/null
}

pair punched a b punched
pair relayed c b relay
pair samehome a a2 direct

# ---------------------------------------------------------------- a session of three
# A session hosted in home a and joined from homes b and c and from the second
# machine in home a: every player links to every other (across home a's LAN
# directly, a and b punch through their NATs, c's random ports need the
# relay), messages go every way in order, and when the host leaves, b takes
# over, the entry goes and the others play on.
# A player's input is a pipe only the script writes to: the players started
# later must not hold it open too, or closing it would not end the player.
INPUTS=()
start_player() { # start_player NAME HOME ARGS...
    local name=$1 home=$2
    shift 2
    mkfifo "$WORK/s-$name.in"
    (
        for f in "${INPUTS[@]}"; do eval "exec $f>&-"; done
        exec ip netns exec "${ID}h$home" "$TOOL" --directory "$URL" "$@" <"$WORK/s-$name.in" >"$WORK/s-$name.log" 2>&1
    ) &
    PIDS+=($!)
    eval "PID_$name=$!"
    exec {fd}>"$WORK/s-$name.in"
    eval "IN_$name=$fd"
    INPUTS+=("$fd")
}
say() { local fd; eval "fd=\$IN_$1"; echo "$2" >&"$fd"; }
close_input() { local fd; eval "fd=\$IN_$1"; eval "exec $fd>&-"; }

start_player pa a host Deep Pa
wait_for "$WORK/s-pa.log" '^LISTED ' 60 || fail "session: the host was not listed"
t0=$(now_ms)
start_player pb b join Deep Pb
wait_for "$WORK/s-pb.log" '^OPEN$' 120 || fail "session: Pb did not get in"
echo "session: Pb was in the room $(($(now_ms) - t0)) ms after it started (punched to the host)"
t0=$(now_ms)
start_player pc c join Deep Pc
wait_for "$WORK/s-pc.log" '^OPEN$' 120 || fail "session: Pc did not get in"
echo "session: Pc was in the room $(($(now_ms) - t0)) ms after it started (relayed)"
t0=$(now_ms)
start_player pd a2 join Deep Pd
wait_for "$WORK/s-pd.log" '^OPEN$' 120 || fail "session: Pd did not get in"
echo "session: Pd was in the room $(($(now_ms) - t0)) ms after it started (beside the host, behind its NAT)"
for link in "pa Pb direct" "pa Pc relay" "pa Pd direct" "pb Pa direct" "pb Pc relay" "pb Pd direct" \
    "pc Pa relay" "pc Pb relay" "pc Pd relay" "pd Pa direct" "pd Pb direct" "pd Pc relay"; do
    set -- $link
    wait_for "$WORK/s-$1.log" "^LINK $2 " 120 || fail "session: $1 did not link to $2"
    grep -Eq "^LINK $2 $3 [0-9]+$" "$WORK/s-$1.log" ||
        fail "session: $1 linked to $2 by $(grep "^LINK $2 " "$WORK/s-$1.log"), not $3"
done
echo "session: $(grep -h '^LINK' "$WORK"/s-p?.log | tr '\n' ' ')"
for i in 1 2 3; do
    for p in pa pb pc pd; do say $p "$p says $i"; done
done
for to in pa pb pc pd; do
    for from in pa pb pc pd; do
        [ "$to" = "$from" ] && continue
        sender=P${from#p}
        wait_for "$WORK/s-$to.log" "^MSG $sender: $from says 3$" 60 || fail "session: $to missed $from's messages"
        [ "$(grep "^MSG $sender: " "$WORK/s-$to.log" | awk -F' says ' '{print $2}' | tr '\n' ' ')" = "1 2 3 " ] ||
            fail "session: $to got $from's messages out of order"
    done
done

# The host leaves: its entry goes with it, Pb takes over, Pb and Pc play on.
close_input pa
wait "$PID_pa" 2>/dev/null
wait_for "$WORK/s-pb.log" '^HOST$' 60 || fail "session: Pb did not take over"
listed=yes
until=$(($(now_ms) + 60000))
while [ "$(now_ms)" -lt "$until" ]; do
    ip netns exec "${ID}hb" "$TOOL" --directory "$URL" --discovery-port 1 list >"$WORK/s-list.log" 2>&1
    grep -q '^SESSION .* Deep ' "$WORK/s-list.log" || { listed=no; break; }
    sleep 0.5
done
[ "$listed" = no ] || fail "session: the entry stayed after its host left"
say pc "after the host"
wait_for "$WORK/s-pb.log" "^MSG Pc: after the host$" 60 || fail "session: Pb did not hear Pc after the hand-over"
wait_for "$WORK/s-pd.log" "^MSG Pc: after the host$" 60 || fail "session: Pd did not hear Pc after the hand-over"
close_input pb
close_input pc
close_input pd
wait "$PID_pb" "$PID_pc" "$PID_pd" 2>/dev/null

# ---------------------------------------------------------------- a relay that drops allocations
# A second internet, whose relay takes any peer and whose machine has no
# route beyond its own network: the relay's send to a home's private address
# (a pair every agent checks) fails there, and coturn drops that allocation,
# so the first try of a link that needs the relay fails whole. The pair tries
# again through the relay alone, and the session is made all the same.
ID=${ID}u
PUB=${ID}p
WORK=$TOP/u
mkdir -p "$WORK"
nat_public unrouted
home b 2
home c 3 fully-random
RELAY_PEERS=any service_and_relay
start_player qb b host Shallow Qb
wait_for "$WORK/s-qb.log" '^LISTED ' 60 || fail "second internet: the host was not listed"
t0=$(now_ms)
start_player qc c join Shallow Qc
wait_for "$WORK/s-qc.log" '^OPEN$' 120 || fail "second internet: Qc did not get in"
echo "second internet: Qc was in the room $(($(now_ms) - t0)) ms after it started (relayed, the relay dropping allocations)"
for link in "qb Qc" "qc Qb"; do
    set -- $link
    wait_for "$WORK/s-$1.log" "^LINK $2 " 120 || fail "second internet: $1 did not link to $2"
    grep -Eq "^LINK $2 relay [0-9]+$" "$WORK/s-$1.log" ||
        fail "second internet: $1 linked to $2 by $(grep "^LINK $2 " "$WORK/s-$1.log"), not relay"
done
say qc "over the relay"
wait_for "$WORK/s-qb.log" "^MSG Qc: over the relay$" 60 || fail "second internet: Qb did not hear Qc"
close_input qb
close_input qc
wait "$PID_qb" "$PID_qc" 2>/dev/null
echo "ok"
