#!/usr/bin/env bash
# Three real games, each in its own network namespace and its own X server,
# played with synthetic keys and clicks: Alice opens the lobby and creates a
# session, Bob and Carol find it in their lists and join, everyone gets
# ready, Alice starts, the fish move on every screen, Alice ends the game,
# the results show everywhere and everyone is back on the main menu. In that
# first game two more players, protocol-level peers (sessiontool --hex), join
# and both complete their growth within a few frames of each other: every
# screen goes on to the same next round. Then the three games once more over
# a bad line: 10 % loss, 100 ms delay and reordering on every link.
#
# What each screen shows is read from screenshots of the game windows. Makes
# its own namespaces (root needed; it fails rather than skips without) and
# removes them whatever happens. No traffic leaves them.
#
# usage: lobby_three_games.sh BUILD_DIR [FOLDER_TO_KEEP_SCREENSHOTS_IN]
set -uo pipefail

BUILD_DIR=$(cd "${1:?usage: lobby_three_games.sh BUILD_DIR [SHOTS]}" && pwd)
KEEP=${2:-}
ID=vl$$
SWITCH=${ID}s
WORK=$(mktemp -d)
PIDS=()
NAMESPACES=()
PLAYERS=(a b c)
PEERS=(d e)
declare -A NAME=([a]=Alice [b]=Bob [c]=Carol [d]=Dave [e]=Eve)
declare -A PEER_IN NS
declare -A DISP WINDOW GPID
PEER_OPTIONS=()

# shellcheck source=lib/switched_hosts.sh
source "$(dirname "$0")/lib/switched_hosts.sh"
# shellcheck source=lib/display_and_settings.sh
source "$(dirname "$0")/lib/display_and_settings.sh"
# shellcheck source=lib/screen.sh
source "$(dirname "$0")/lib/screen.sh"
# shellcheck source=lib/lobby_games.sh
source "$(dirname "$0")/lib/lobby_games.sh"

cleanup() {
    end_hosts
    [ -n "$KEEP" ] && mkdir -p "$KEEP" && cp "$WORK"/*.png "$KEEP"/ 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    local status
    for p in "${PLAYERS[@]}"; do
        [ -n "${GPID[$p]:-}" ] || continue
        if kill -0 "${GPID[$p]}" 2>/dev/null; then
            status="running"
        else
            wait "${GPID[$p]}" 2>/dev/null
            status="ended with status $?"
        fi
        echo "--- ${NAME[$p]}'s game, $status"
        tail -n 20 "$WORK/$p/game.log"
    done
    # What every screen showed, for whoever looks into it afterwards.
    local kept="$BUILD_DIR/Testing/lobby_three_games-failed"
    rm -rf "$kept" && mkdir -p "$kept" && cp "$WORK"/*.png "$WORK"/*.log "$kept"/ 2>/dev/null
    for p in "${PLAYERS[@]}"; do cp "$WORK/$p/game.log" "$kept/game-$p.log" 2>/dev/null; done
    echo "the screenshots and logs are in $kept"
    exit 1
}

for tool in Xvfb xdotool import convert compare ip; do
    command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done
[ -x "$BUILD_DIR/game/vodovorot" ] || fail "the game is not built"
[ "$(id -u)" -eq 0 ] || fail "must run as root to make network namespaces"

# ---------------------------------------------------------------- the network
switched_hosts 10.78.0 "${PLAYERS[@]}" "${PEERS[@]}"

# ---------------------------------------------------------------- one game played
play() {
    local tag=$1 p tries
    games_meet "$tag"

    # Bob and Carol find the session and join it.
    for p in b c; do
        keys "$p" Return
        for tries in 1 2 3 4 5 6 7 8; do
            until_shown "$p" "$tag-list-$p" 6 lists_a_session "$tag-list-$p" && break
            click_at "$p" 120 470 # list again
        done
        lists_a_session "$tag-list-$p" || fail "$tag: ${NAME[$p]}'s lobby did not list the session"
        click_at "$p" 600 215
    done
    for p in a b c; do
        until_shown "$p" "$tag-room-$p" 60 room_rows "$tag-room-$p" 3 ||
            fail "$tag: ${NAME[$p]}'s room does not show the three players"
    done
    local rows=3
    if [ "$tag" = clear ]; then
        # Dave and Eve join too, and are ready at once (ReadyChanged, 1).
        for q in "${PEERS[@]}"; do start_peer "$q"; done
        for q in "${PEERS[@]}"; do say "$q" "25 01 00 00 00 00 00 00"; done
        rows=5
    fi

    # Everyone gets ready; Alice starts.
    for p in a b c; do click_at "$p" 590 277; done
    for p in a b c; do
        until_shown "$p" "$tag-ready-$p" 60 all_ready "$tag-ready-$p" $rows ||
            fail "$tag: ${NAME[$p]}'s room does not show everyone ready"
    done
    click_at a 590 217
    for p in a b c; do
        in_ns "$p" xdotool keydown --window "${WINDOW[$p]}" d
    done
    for p in a b c; do
        until_true 120 in_round "$p" "$tag" && continue
        on_menu "$tag-game1-$p" "$p" && fail "$tag: ${NAME[$p]} is not in the game"
        [ "$(changed "$tag-game1-$p" "$tag-room-$p" 0 80 800 440)" -gt 50000 ] ||
            fail "$tag: ${NAME[$p]}'s screen is still the room"
        fail "$tag: nothing moves on ${NAME[$p]}'s screen"
    done
    for p in a b c; do
        in_ns "$p" xdotool keyup --window "${WINDOW[$p]}" d
    done

    if [ "$tag" = clear ]; then
        # Dave and Eve grow five times each and both complete round 1 a few
        # frames apart (FishGrew and RoundWon carry the round, 1). Every screen
        # goes on to the same next round, and only to the one.
        for p in a b c; do shot_of "$p" "$tag-round1-$p"; done
        local d
        for d in 6 5 4 3 2; do
            say d "23 0$d 01 00 00 00 00 00"
            say e "23 0$d 01 00 00 00 00 00"
        done
        say d "2a 05 01 00 00 00 00 00"
        sleep 0.03
        say e "2a 05 01 00 00 00 00 00"
        for p in a b c; do
            until_true 60 round_moved "$p" "$tag" ||
                fail "$tag: ${NAME[$p]}'s round did not change when two players completed it"
        done
        for p in a b c; do
            shot_of "$p" "$tag-round2-$p"
            results_shown "$tag-round2-$p" && fail "$tag: ${NAME[$p]} shows results after a round that was won"
        done
        for p in b c; do
            [ "$(changed "$tag-round2-a" "$tag-round2-$p" 40 12 70 36)" -lt 20 ] ||
                fail "$tag: ${NAME[$p]}'s screen is in another round than Alice's"
        done
    fi

    # Alice ends the game: the round results show everywhere. A round's
    # intro (up to 2 s after its number changes) takes no Escape, so it is
    # pressed again when the results are not up a while later.
    for tries in 1 2 3 4; do
        keys a Escape
        until_shown a "$tag-results-a" 8 results_shown "$tag-results-a" && break
        echo "$tag: Escape pressed again, the results were not up after the last one"
    done
    for p in a b c; do
        until_shown "$p" "$tag-results-$p" 60 results_shown "$tag-results-$p" ||
            fail "$tag: the results do not show on ${NAME[$p]}'s screen"
    done

    # Everyone leaves from the results, the host first.
    keys a Return
    until_shown a "$tag-end-a" 60 on_menu "$tag-end-a" a || fail "$tag: Alice is not back on the menu"
    for p in b c; do
        until_shown "$p" "$tag-results2-$p" 60 results_shown "$tag-results2-$p" ||
            fail "$tag: ${NAME[$p]} does not see the results after the host left"
        keys "$p" Return
        until_shown "$p" "$tag-end-$p" 60 on_menu "$tag-end-$p" "$p" ||
            fail "$tag: ${NAME[$p]} is not back on the menu"
    done
    for p in "${PLAYERS[@]}"; do
        alive "$p" || fail "$tag: ${NAME[$p]}'s game ended"
    done

    if [ "$tag" = clear ]; then
        for q in "${PEERS[@]}"; do end_peer "$q"; done
    fi
    for p in "${PLAYERS[@]}"; do kill "${GPID[$p]}" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    PIDS=()
    echo "$tag: the lobby listed the session, two joined, all got ready, the game ran and ended on every screen"
    [ "$tag" = clear ] && echo "$tag: two players completed round 1 a few frames apart; every screen went on to the same round"
}

play clear

# ---------------------------------------------------------------- over a bad line
bad_line "about 100 ms delay with reordering, 10 % loss" "delay 100ms 20ms reorder 25% 50% loss 10%" \
    "--jitter 40 100 10" "${PLAYERS[@]}"
echo "line: $LINE"
play lossy
echo "PASS"
