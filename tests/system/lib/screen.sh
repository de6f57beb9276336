# shellcheck shell=bash
# Reading what a game window shows, for scripts that must wait for a screen
# rather than for a time a busy machine may outlast. Expects WORK, WIN and a
# `fail` function; SHOT_PREFIX, when set, runs the tools in another namespace.

SHOT_PREFIX=${SHOT_PREFIX:-}

shot() { # NAME: the window as $WORK/NAME.png
  $SHOT_PREFIX import -window "$WIN" "$WORK/$1.png" 2>/dev/null || fail "could not take a screenshot of the window"
}

# Pixels brighter than 80 % grey in the box W x H at X, Y of a screenshot.
bright() { # NAME X Y W H
  convert "$WORK/$1.png" -crop "$4x$5+$2+$3" +repage -alpha off -colorspace Gray -threshold 80% \
    -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null || echo 0
}

# Pixels that differ by more than 10 % between two screenshots in a box.
changed() { # NAME1 NAME2 X Y W H
  local geometry="$5x$6+$3+$4"
  convert "$WORK/$1.png" -crop "$geometry" +repage "$WORK/crop1.bmp" || return 1
  convert "$WORK/$2.png" -crop "$geometry" +repage "$WORK/crop2.bmp" || return 1
  compare -metric AE -fuzz 10% "$WORK/crop1.bmp" "$WORK/crop2.bmp" null: 2>&1 | sed 's/[^0-9].*//'
}

# until_true SECONDS TEST...: runs TEST until it holds; false once SECONDS
# have passed without.
until_true() {
  local until=$((SECONDS + $1))
  shift
  while [ "$SECONDS" -le "$until" ]; do
    "$@" && return 0
    sleep 0.3
  done
  return 1
}

# within SECONDS WHAT TEST...: runs TEST until it holds; fails naming WHAT
# once SECONDS have passed without. Generous bounds: a test passes as soon as
# the screen is there, and a loaded machine may take its time.
within() {
  local limit=$1 until=$((SECONDS + $1)) what=$2
  shift 2
  while [ "$SECONDS" -le "$until" ]; do
    "$@" && return 0
    sleep 0.3
  done
  fail "$what (waited $limit s)"
}
