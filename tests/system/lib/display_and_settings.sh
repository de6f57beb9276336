# shellcheck shell=bash
# Shared by the scripts that run the real game: a settings file to start it
# with, and an Xvfb of its own to show it in. Expects a `fail` function.

short() { # TEXT CAPACITY: a length-prefixed string of that capacity
  printf "\\x$(printf %02x "${#1}")%s" "$1"
  head -c $(($2 - ${#1})) /dev/zero
}

# A first start would go full screen; these settings say windowed (244 bytes:
# the music and sound switches as given, the texts "", "GAME", the player's
# name and "5", an empty table, six help pages).
write_settings() { # FILE [NAME] [MUSIC] [SOUND]: the switches are 0 or 1
  local music=${3:-0} sound=${4:-0}
  {
    printf '%b' "\\x0${music}\\x0${sound}\\x01"
    short "" 10
    short GAME 10
    short "${2:-ANONIM}" 10
    short 5 3
    head -c 200 /dev/zero
    printf '\x06\x00\x00\x00'
  } >"$1"
  [ "$(stat -c %s "$1")" = 244 ] || fail "the settings file $1 is not 244 bytes"
}

# Starts Xvfb behind an optional command prefix (a network namespace, say); it
# picks a free display itself and reports its number. Sets XVFB_PID and
# XVFB_DISPLAY (":N"); STATE_DIR keeps the number and the server's log.
# shellcheck disable=SC2034 # both are for the caller
start_xvfb() { # STATE_DIR [PREFIX...]
  local dir=$1
  shift
  # A number left from an earlier server in the same folder would be read
  # before the new one's redirection empties the file.
  rm -f "$dir/display"
  "$@" Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  XVFB_PID=$!
  local until=$((SECONDS + 60))
  while [ "$SECONDS" -le "$until" ] && kill -0 "$XVFB_PID" 2>/dev/null; do
    [ -s "$dir/display" ] && break
    sleep 0.1
  done
  [ -s "$dir/display" ] || fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
  XVFB_DISPLAY=":$(head -n1 "$dir/display")"
}

# Fills the settings file's score table with results no short game reaches,
# so that leaving a game never stops to ask for the player's name.
full_table() { # FILE
  local i
  for i in $(seq 0 9); do
    # "TOP" and 900001, the held form (XOR 1) of 900000, little-endian.
    { short TOP 15; printf '\xa1\xbb\x0d\x00'; } |
      dd of="$1" bs=1 seek=$((40 + 20 * i)) conv=notrunc status=none
  done
  [ "$(stat -c %s "$1")" = 244 ] || fail "the settings file $1 is not 244 bytes"
}
