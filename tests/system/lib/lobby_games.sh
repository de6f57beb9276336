# shellcheck shell=bash
# Real games, each in a network namespace and an X server of its own, played
# with synthetic keys and clicks, and protocol-level peers (sessiontool --hex)
# beside them; what each screen shows is read from screenshots. The caller
# sets ID, WORK, BUILD_DIR, PIDS and the player tables NAME, DISP, WINDOW,
# GPID and PEER_IN (associative), and has a `fail`; it sources
# display_and_settings.sh and screen.sh first. A player's namespace is
# $ID<player> unless NS names another; INTERNET_CFG, when set, is each game's
# Internet.cfg; PEER_OPTIONS go before a peer's command.

ns_of() { # PLAYER
    if [ -n "${NS[$1]:-}" ]; then echo "${NS[$1]}"; else echo "$ID$1"; fi
}

in_ns() { # PLAYER COMMAND...: in the player's namespace and X server, for 30 s at most
    local p=$1
    shift
    timeout 30 ip netns exec "$(ns_of "$p")" env DISPLAY="${DISP[$p]}" "$@"
}

start_game() {
    local p=$1 ns
    ns=$(ns_of "$p")
    mkdir -p "$WORK/$p"
    rm -rf "$WORK/$p/game" # the game of an earlier round
    cp -r "$BUILD_DIR/game" "$WORK/$p/game"
    write_settings "$WORK/$p/game/Config.cfg" "${NAME[$p]}"
    [ -z "${INTERNET_CFG:-}" ] || printf '%s' "$INTERNET_CFG" >"$WORK/$p/game/Internet.cfg"
    start_xvfb "$WORK/$p" ip netns exec "$ns"
    PIDS+=("$XVFB_PID")
    DISP[$p]=$XVFB_DISPLAY
    (cd "$WORK/$p" && exec ip netns exec "$ns" env DISPLAY="${DISP[$p]}" SDL_AUDIODRIVER=dummy \
        "$WORK/$p/game/vodovorot") >"$WORK/$p/game.log" 2>&1 &
    GPID[$p]=$!
    PIDS+=($!)
}

find_window() {
    local p=$1
    # A loaded machine (the whole suite running beside us) can take its time.
    local deadline=$((SECONDS + 120))
    while [ "$SECONDS" -le "$deadline" ]; do
        WINDOW[$p]=$(in_ns "$p" xdotool search --class vodovorot 2>/dev/null | tail -n 1)
        [ -n "${WINDOW[$p]}" ] && break
        kill -0 "${GPID[$p]}" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "${WINDOW[$p]}" ]; then
        kill -0 "${GPID[$p]}" 2>/dev/null ||
            fail "${NAME[$p]}'s game ended before its window showed; its output: $(tail -n 20 "$WORK/$p/game.log")"
        fail "no window for ${NAME[$p]} within two minutes"
    fi
    sleep 0.5
    in_ns "$p" xdotool windowfocus --sync "${WINDOW[$p]}" 2>/dev/null
}

alive() { kill -0 "${GPID[$1]}" 2>/dev/null; }

# A peer that speaks the game's records: sessiontool --hex (with PEER_OPTIONS
# before its command), its input a pipe we hold.
start_peer() {
    local q=$1
    mkfifo "$WORK/$q.in"
    ip netns exec "$(ns_of "$q")" "$BUILD_DIR/bin/sessiontool" --hex "${PEER_OPTIONS[@]}" join GAME "${NAME[$q]}" \
        <"$WORK/$q.in" >"$WORK/$q.log" 2>&1 &
    PIDS+=($!)
    exec {fd}>"$WORK/$q.in"
    PEER_IN[$q]=$fd
    until_true 120 peer_open "$q" || fail "${NAME[$q]} could not join: $(tail -n 3 "$WORK/$q.log")"
}
peer_open() { grep -q '^OPEN$' "$WORK/$1.log"; }
say() { echo "$2" >&"${PEER_IN[$1]}"; } # PEER HEX-RECORD
end_peer() { eval "exec ${PEER_IN[$1]}>&-"; }

keys() { # PLAYER KEY...
    local p=$1 k
    shift
    for k in "$@"; do
        in_ns "$p" xdotool key --window "${WINDOW[$p]}" "$k" || fail "could not press $k for ${NAME[$p]}"
        sleep 0.2
    done
}

click_at() { # PLAYER X Y: the pointer onto (X, Y) of the picture, then a left click
    local p=$1
    in_ns "$p" xdotool mousemove --window "${WINDOW[$p]}" "$2" "$3" || fail "could not move the pointer"
    sleep 0.25
    in_ns "$p" xdotool click --window "${WINDOW[$p]}" 1 || fail "could not click"
    sleep 0.4
}

shot_of() { # PLAYER NAME: the player's window as $WORK/NAME.png
    # shellcheck disable=SC2034 # both are for shot
    local WIN=${WINDOW[$1]} SHOT_PREFIX="in_ns $1"
    shot "$2"
}

# Pixels of COLOUR (within 12 %) in the box W x H at X, Y of a screenshot.
count() { # NAME X Y W H COLOUR
    convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -alpha off -fuzz 12% -fill '#00ff00' -opaque "$6" \
        -fill black +opaque '#00ff00' -format '%[fx:int(mean.g*w*h+0.5)]' info: 2>/dev/null || echo 0
}

# until_shown PLAYER NAME SECONDS TEST...: screenshots until TEST holds on one.
until_shown() {
    local p=$1 name=$2 until=$((SECONDS + $3))
    shift 3
    while [ "$SECONDS" -le "$until" ]; do
        shot_of "$p" "$name"
        "$@" && return 0
        sleep 0.5
    done
    return 1
}

# What the screens show.
lists_a_session() { [ "$(count "$1" 30 222 200 24 '#ff0000')" -gt 20 ]; }   # row 1 in red
room_rows() { # NAME ROWS: as many player rows, in white
    local r
    for r in $(seq 0 $(($2 - 1))); do
        [ "$(count "$1" 40 $((222 + 25 * r)) 200 22 '#ffffff')" -gt 20 ] || return 1
    done
    [ "$(count "$1" 40 $((222 + 25 * $2)) 200 22 '#ffffff')" -lt 5 ]
}
all_ready() { # NAME ROWS: every row's state says ready ("  Готов" in white)
    local r
    for r in $(seq 0 $(($2 - 1))); do
        [ "$(count "$1" 275 $((222 + 25 * r)) 9 22 '#ffffff')" -lt 2 ] || return 1 # no "не" in front
        [ "$(count "$1" 290 $((222 + 25 * r)) 90 22 '#ffffff')" -gt 20 ] || return 1
    done
}
on_menu() { # NAME PLAYER: the title and the last menu item as at start-up
    [ "$(changed "$1" "menu-$2" 150 10 500 100)" -lt 2500 ] && [ "$(changed "$1" "menu-$2" 250 478 300 40)" -lt 600 ]
}
# The pale "OK" button under the table with its black letters: a dark fish
# swimming by has the letters' colour, never the button's.
results_shown() {
    [ "$(count "$1" 375 400 50 28 '#000000')" -gt 20 ] && [ "$(pale "$1" 355 397 90 30)" -gt 1800 ]
}
pale() { # NAME X Y W H: pixels brighter than 70 % grey
    convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -alpha off -colorspace Gray -threshold 70% \
        -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null || echo 0
}
# The round number of the HUD band, at (50, 18), is no longer round 1's.
round_moved() { # PLAYER TAG
    shot_of "$1" "$2-round2-$1"
    [ "$(changed "$2-round1-$1" "$2-round2-$1" 40 12 70 36)" -gt 20 ]
}
# The menu's title is drawn once and then stays: the picture to come back to.
menu_settled() { # PLAYER
    shot_of "$1" "menu0-$1"
    sleep 0.3
    shot_of "$1" "menu-$1"
    [ "$(changed "menu0-$1" "menu-$1" 150 10 500 100)" -lt 200 ] &&
        [ "$(bright "menu-$1" 150 10 500 100)" -gt 2000 ]
}
# In the round, past its intro: the screen is no longer the room, and the fish
# move from one screenshot to the next.
in_round() { # PLAYER TAG
    local p=$1 tag=$2
    alive "$p" || fail "$tag: ${NAME[$p]}'s game ended"
    shot_of "$p" "$tag-game1-$p"
    sleep 1
    shot_of "$p" "$tag-game2-$p"
    ! on_menu "$tag-game1-$p" "$p" &&
        [ "$(changed "$tag-game1-$p" "$tag-room-$p" 0 80 800 440)" -gt 50000 ] &&
        [ "$(changed "$tag-game1-$p" "$tag-game2-$p" 0 64 800 536)" -gt 200 ]
}

# Starts every player's game and waits for its menu; then Alice opens the
# lobby (the menu opens on its item) and creates, her click made again when it
# came before the lobby was up. TAG names the run in screenshots and failures.
games_meet() { # TAG
    local tag=$1 p tries
    for p in "${PLAYERS[@]}"; do start_game "$p"; done
    for p in "${PLAYERS[@]}"; do find_window "$p"; done
    for p in "${PLAYERS[@]}"; do
        until_true 120 menu_settled "$p" || fail "$tag: ${NAME[$p]}'s menu did not settle"
    done
    keys a Return
    for tries in 1 2 3 4 5 6; do
        click_at a 600 268
        until_shown a "$tag-room-a1" 20 room_rows "$tag-room-a1" 1 && break
    done
    room_rows "$tag-room-a1" 1 || fail "$tag: Alice's room did not open"
}
