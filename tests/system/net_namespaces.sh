#!/usr/bin/env bash
# Players in their own network namespaces on one bridge, each a sessiontool
# process: LAN discovery by broadcast, joining by broadcast and by address, a
# player whose event thread stalls for 8 s staying in, ordered guaranteed
# delivery over a lossy, slow line, the host killed and the session going on
# under the next player, a player's line cut, messages written in hex, and a
# host whose last client's cable is pulled staying in its session.
#
# Makes its own namespaces (root needed; it fails rather than skips without)
# and removes them whatever happens. No traffic leaves them.
set -uo pipefail

BUILD=${1:?usage: net_namespaces.sh BUILD_DIR}
TOOL=$(cd "$BUILD" && pwd)/bin/sessiontool
ID=vv$$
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

# shellcheck source=lib/log_lines.sh
source "$(dirname "$0")/lib/log_lines.sh"

[ -x "$TOOL" ] || fail "no sessiontool at $TOOL"
[ "$(id -u)" -eq 0 ] || fail "must run as root to make network namespaces"

# ---------------------------------------------------------------- the network
switched_hosts 10.77.0 a b c d

# start NAME NS ARGS...: runs sessiontool in NS, its input a pipe we hold open.
start() {
    local name=$1 ns=$2
    shift 2
    mkfifo "$WORK/$name.in"
    ip netns exec "$ns" "$TOOL" "$@" <"$WORK/$name.in" >"$WORK/$name.log" 2>&1 &
    PIDS+=($!)
    eval "PID_$name=$!"
    exec {fd}>"$WORK/$name.in"
    eval "FD_$name=$fd"
}
say() { local fd="FD_$1"; echo "$2" >&"${!fd}"; }
end_input() { local fd="FD_$1"; eval "exec ${!fd}>&-"; }

# ---------------------------------------------------------------- discovery and joining
start alice "${ID}a" host GAME Alice
wait_for "$WORK/alice.log" '^HOST$' 60 || fail "the host did not open its session"

t0=$(now_ms)
listing=$(ip netns exec "${ID}b" "$TOOL" list)
t1=$(now_ms)
echo "listing took $((t1 - t0)) ms: $listing"
grep -Pq '^GAME\t1/32\t10\.77\.0\.1:28461$' <<<"$listing" || fail "LAN listing did not find the session: '$listing'"
[ $((t1 - t0)) -lt 1500 ] || fail "listing took $((t1 - t0)) ms"

start bob "${ID}b" join GAME Bob
wait_for "$WORK/bob.log" '^OPEN$' 60 || fail "Bob could not join by broadcast"
start carol "${ID}c" join GAME Carol 10.77.0.1
wait_for "$WORK/carol.log" '^OPEN$' 60 || fail "Carol could not join by address"
wait_for "$WORK/alice.log" '^ADD [0-9]+ Carol$' 60 || fail "the host did not see Carol"
wait_for "$WORK/bob.log" '^ADD [0-9]+ Carol$' 60 || fail "Bob did not see Carol"
grep -q '^HOST$' "$WORK/bob.log" "$WORK/carol.log" && fail "a joiner thinks it is host"

# ---------------------------------------------------------------- a stalled player
# Bob's tool stops taking events for 8 s, as a game behind a modal box does;
# his links live on, and what Alice said meanwhile reaches him afterwards.
say bob "/sleep 8"
for i in $(seq -w 1 40); do
    say alice "stall-$i"
    sleep 0.2
done
wait_for "$WORK/bob.log" '^SLEPT 8$' 60 || fail "Bob's tool did not wake from its sleep"
wait_for "$WORK/bob.log" '^MSG Alice: stall-40$' 60 || fail "Bob did not get what was said while he slept"
expected=$(for i in $(seq -w 1 40); do echo "MSG Alice: stall-$i"; done)
[ "$(grep '^MSG Alice: stall-' "$WORK/bob.log")" == "$expected" ] || fail "Bob got the lines sent while he slept out of order"
grep -q 'DEL\|LOST' "$WORK"/*.log && fail "a stalled event thread cost a player the session"
grep -q '^MSG Bob: /sleep' "$WORK/alice.log" && fail "the /sleep line was sent"

# ---------------------------------------------------------------- a bad line
bad_line "50 ms delay, 10 % loss" "delay 50ms loss 10%" "50 10" a b c
rtt=$(ip netns exec "${ID}b" ping -c 4 -i 0.2 -q 10.77.0.1 2>/dev/null | tail -n 1)
echo "line: $LINE; ping: $rtt"

for i in $(seq -w 1 60); do say bob "bob-$i"; done
for i in $(seq -w 1 30); do say alice "alice-$i"; done
expected_bob=$(for i in $(seq -w 1 60); do echo "MSG Bob: bob-$i"; done)
expected_alice=$(for i in $(seq -w 1 30); do echo "MSG Alice: alice-$i"; done)
for who in alice carol; do
    wait_for "$WORK/$who.log" '^MSG Bob: bob-60$' 60 || fail "$who did not get all of Bob's lines"
    [ "$(grep '^MSG Bob:' "$WORK/$who.log")" == "$expected_bob" ] || fail "$who got Bob's lines out of order or twice"
done
for who in bob carol; do
    wait_for "$WORK/$who.log" '^MSG Alice: alice-30$' 60 || fail "$who did not get all of Alice's lines"
    [ "$(grep '^MSG Alice: alice-' "$WORK/$who.log")" == "$expected_alice" ] || fail "$who got Alice's lines out of order"
done
grep -q 'LOST\|DEL' "$WORK"/*.log && fail "the lossy line broke a link"

good_line a b c

# ---------------------------------------------------------------- the host dies
kill -9 "$PID_alice"
wait "$PID_alice" 2>/dev/null
t0=$(now_ms)
wait_for "$WORK/bob.log" '^DEL [0-9]+ Alice$' 60 || fail "Bob did not see the host go"
wait_for "$WORK/bob.log" '^HOST$' 60 || fail "Bob, the earliest left, did not become host"
wait_for "$WORK/carol.log" '^DEL [0-9]+ Alice$' 60 || fail "Carol did not see the host go"
echo "host loss noticed after $(($(now_ms) - t0)) ms"
grep -q '^HOST$' "$WORK/carol.log" && fail "Carol became host too"
say carol "after the host"
wait_for "$WORK/bob.log" '^MSG Carol: after the host$' 60 || fail "the session did not go on"

# The new host answers listings: a newcomer finds the session and meets both.
start dave "${ID}d" --hex join GAME Dave
wait_for "$WORK/dave.log" '^OPEN$' 60 || fail "Dave could not join the session under its new host"
wait_for "$WORK/bob.log" '^ADD [0-9]+ Dave$' 60 || fail "Bob did not see Dave"
wait_for "$WORK/carol.log" '^ADD [0-9]+ Dave$' 60 || fail "Carol did not see Dave"

# ---------------------------------------------------------------- a line cut
ip -n "$SWITCH" link set portc down
t0=$(now_ms)
wait_for "$WORK/carol.log" '^LOST$' 60 || fail "Carol did not learn her line was cut"
lost_ms=$(($(now_ms) - t0))
echo "cut line noticed after $lost_ms ms"
[ "$lost_ms" -le 5000 ] || fail "the cut line took $lost_ms ms to notice"
wait_for "$WORK/carol.log" '^CLOSE$' 60 || fail "Carol's session was not closed after LOST"
wait_for "$WORK/bob.log" '^DEL [0-9]+ Carol$' 60 || fail "Bob did not see Carol go"
wait_for "$WORK/dave.log" '^DEL [0-9]+ Carol$' 60 || fail "Dave did not see Carol go"
grep -q 'LOST' "$WORK/bob.log" "$WORK/dave.log" && fail "the players left lost their session"
wait "$PID_carol"
rc=$?
[ $rc -eq 0 ] || fail "Carol's tool ended with $rc"

# ---------------------------------------------------------------- messages in hex
# Dave's tool speaks in hexadecimal byte pairs; Bob's in text.
say dave "25 01 00 00 00 00 00 00"
say dave "not hex"
say dave "01 02 03"
say dave "7461620968657265 5c01"
say bob "$(printf 'tab\there\\\001')"
wait_for "$WORK/bob.log" '^MSG Dave: tab\\x09here\\x5C\\x01$' 60 || fail "hex bytes were not sent as such, or unprintable ones not shown as \\xNN"
grep -q '^MSG Dave: %\\x01\\x00\\x00\\x00\\x00\\x00\\x00$' "$WORK/bob.log" || fail "Bob did not get Dave's first hex message"
[ "$(grep -c '^MSG Dave:' "$WORK/bob.log")" -eq 2 ] || fail "a line that was not at least 4 hex bytes was sent"
[ "$(grep -c 'not sent' "$WORK/dave.log")" -eq 2 ] || fail "Dave's tool did not report the two bad lines"
wait_for "$WORK/dave.log" '^MSG Bob: 74 61 62 09 68 65 72 65 5c 01$' 60 || fail "Dave's tool did not show Bob's message as hex"
say bob "bye"
wait_for "$WORK/dave.log" '^MSG Bob: 62 79 65 20$' 60 || fail "a short line was not padded to four bytes"

# ---------------------------------------------------------------- two left, the client's cable pulled
# Dave cannot tell from Bob's silence alone whose line it is, but his own
# network card has lost its carrier: the session is lost for him. Bob, the
# host, stays in the session alone.
ip -n "$SWITCH" link set portd down
wait_for "$WORK/dave.log" '^LOST$' 60 || fail "Dave did not learn his cable was pulled"
wait_for "$WORK/dave.log" '^CLOSE$' 60 || fail "Dave's session was not closed after LOST"
wait_for "$WORK/bob.log" '^DEL [0-9]+ Dave$' 60 || fail "Bob did not see Dave go"
sleep 1
grep -q 'LOST\|CLOSE' "$WORK/bob.log" && fail "the host left alone did not stay in its session"
wait "$PID_dave"
rc=$?
[ $rc -eq 0 ] || fail "Dave's tool ended with $rc"

# ---------------------------------------------------------------- end of input closes
end_input bob
wait "$PID_bob"
rc=$?
[ $rc -eq 0 ] || fail "Bob's tool ended with $rc"
tail -n 1 "$WORK/bob.log" | grep -q '^CLOSE$' || fail "Bob did not close"
echo "PASS"
