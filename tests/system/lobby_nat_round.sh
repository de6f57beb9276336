#!/usr/bin/env bash
# One round played over the internet with no forwarded port, by real games in
# homes behind real Linux NAT (lib/nat_homes.sh): Alice's game creates a
# session and announces it to our service; Bob's game, in another home, finds
# it among the internet rows and joins over a link punched through both NATs;
# Carol (sessiontool --hex, speaking the game's records) joins from a third
# home whose NAT picks a new port for every destination, over the relay.
# Everyone gets ready, Alice starts, Carol completes round 1 and both screens
# go on to round 2; Alice ends the game and the results show on both screens.
#
# Makes its own namespaces (root needed; it fails rather than skips without)
# and removes them, and the processes it started, whatever happens.
#
# usage: lobby_nat_round.sh BUILD_DIR
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: lobby_nat_round.sh BUILD_DIR}" && pwd)
SERVICE=$BUILD_DIR/bin/vodovorot-scores
ID=vr$$
PUB=${ID}p
WORK=$(mktemp -d)
PIDS=()
NAMESPACES=()
PLAYERS=(a b)
declare -A NAME=([a]=Alice [b]=Bob [c]=Carol)
declare -A NS=([a]=${ID}ha [b]=${ID}hb [c]=${ID}hc)
declare -A PEER_IN DISP WINDOW GPID
PEER_OPTIONS=()

cleanup() { nat_cleanup "$WORK"; }
trap cleanup EXIT
trap 'exit 1' INT TERM

# shellcheck source=lib/log_lines.sh
source "$(dirname "$0")/lib/log_lines.sh"
# shellcheck source=lib/nat_homes.sh
source "$(dirname "$0")/lib/nat_homes.sh"
# shellcheck source=lib/display_and_settings.sh
source "$(dirname "$0")/lib/display_and_settings.sh"
# shellcheck source=lib/screen.sh
source "$(dirname "$0")/lib/screen.sh"
# shellcheck source=lib/lobby_games.sh
source "$(dirname "$0")/lib/lobby_games.sh"

# What every player wrote and every screen showed, kept for whoever looks
# into a failure afterwards.
fail() {
    echo "FAIL: $*"
    local p f kept="$BUILD_DIR/Testing/lobby_nat_round-failed"
    for p in "${PLAYERS[@]}"; do
        echo "--- ${NAME[$p]}'s game"
        tail -n 30 "$WORK/$p/game.log" 2>/dev/null
    done
    for f in "$WORK"/*.log; do
        [ -f "$f" ] || continue
        echo "--- $(basename "$f")"
        tail -n 40 "$f"
    done
    rm -rf "$kept" && mkdir -p "$kept" && cp "$WORK"/*.png "$WORK"/*.log "$kept"/ 2>/dev/null
    for p in "${PLAYERS[@]}"; do cp "$WORK/$p/game.log" "$kept/game-$p.log" 2>/dev/null; done
    echo "the screenshots and logs are in $kept"
    exit 1
}

for tool in Xvfb xdotool import convert compare ip nft; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done
[ -x "$BUILD_DIR/game/vodovorot" ] || fail "the game is not built"
[ -x "$SERVICE" ] || fail "no service at $SERVICE"
[ "$(id -u)" -eq 0 ] || fail "must run as root to make network namespaces"

# ---------------------------------------------------------------- the network
nat_public
home a 1
home b 2
home c 3 fully-random
service_and_relay
INTERNET_CFG="list = yes
announce = yes
service = $URL
"
PEER_OPTIONS=(--directory "$URL")

listed() { # the directory lists Alice's session, as seen from home c
    ip netns exec "${NS[c]}" "$BUILD_DIR/bin/sessiontool" --directory "$URL" --discovery-port 1 list \
        >"$WORK/list.log" 2>&1
    grep -q '^SESSION .* GAME 1/6 open internet$' "$WORK/list.log"
}

# ---------------------------------------------------------------- the games meet
games_meet nat
until_true 60 listed || fail "Alice's session was not listed: $(cat "$WORK/list.log")"

# Bob's LAN has nobody: the session is his list's internet row, and he joins it.
t0=$(now_ms)
keys b Return
for tries in 1 2 3 4 5 6 7 8; do
    until_shown b list-b 6 lists_a_session list-b && break
    click_at b 120 470 # list again
done
lists_a_session list-b || fail "Bob's lobby did not list the session"
click_at b 600 215
for p in a b; do
    until_shown "$p" "game-room-$p" 120 room_rows "game-room-$p" 2 || fail "${NAME[$p]}'s room does not show both games"
done
# A figure for the notes, never a bound.
echo "Bob's game was in the room $(($(now_ms) - t0)) ms after it opened the list (punched to Alice)"

# Carol joins through the directory, and is ready at once (ReadyChanged, 1).
t0=$(now_ms)
start_peer c
echo "Carol was in the room $(($(now_ms) - t0)) ms after she started (relayed)"
for other in Alice Bob; do
    wait_for "$WORK/c.log" "^LINK $other " 120 || fail "Carol did not link to $other"
    grep -Eq "^LINK $other relay [0-9]+$" "$WORK/c.log" ||
        fail "Carol linked to $other by $(grep "^LINK $other " "$WORK/c.log"), not the relay"
done
say c "25 01 00 00 00 00 00 00"

# Everyone gets ready; Alice starts.
for p in a b; do click_at "$p" 590 277; done
for p in a b; do
    until_shown "$p" "ready-$p" 60 all_ready "ready-$p" 3 || fail "${NAME[$p]}'s room does not show everyone ready"
done
click_at a 590 217
for p in a b; do in_ns "$p" xdotool keydown --window "${WINDOW[$p]}" d; done
for p in a b; do
    until_true 120 in_round "$p" game || fail "${NAME[$p]}'s game did not start, or nothing moves on the screen"
done
for p in a b; do in_ns "$p" xdotool keyup --window "${WINDOW[$p]}" d; done

# ---------------------------------------------------------------- one round to its end
# Carol grows five times and completes round 1 (FishGrew and RoundWon carry
# the round, 1): both screens go on to round 2, the same one.
for p in a b; do shot_of "$p" "game-round1-$p"; done
for d in 6 5 4 3 2; do say c "23 0$d 01 00 00 00 00 00"; done
say c "2a 05 01 00 00 00 00 00"
for p in a b; do
    until_true 60 round_moved "$p" game || fail "${NAME[$p]}'s round did not change when Carol completed it"
done
[ "$(changed game-round2-a game-round2-b 40 12 70 36)" -lt 20 ] || fail "Bob's screen is in another round than Alice's"

# Alice ends the game: the results show on both screens. A round's intro (up
# to 2 s after its number changes) takes no Escape, so it is pressed again
# when the results are not up a while later.
for tries in 1 2 3 4; do
    keys a Escape
    until_shown a results-a 8 results_shown results-a && break
done
until_shown b results-b 60 results_shown results-b || fail "the results do not show on Bob's screen"
for p in a b; do alive "$p" || fail "${NAME[$p]}'s game ended"; done
end_peer c
echo "PASS: two games in NATed homes and a relayed peer played round 1 to its end"
