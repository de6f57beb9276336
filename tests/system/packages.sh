#!/usr/bin/env bash
# The Debian packages: makes both from the built tree (as scripts/package.sh
# does, into a folder of its own), checks what they hold and that the desktop
# entry and the service unit start files they install, runs the validators and
# lintian on them, then unpacks the game into a scratch root and starts it
# from there as an installed game: its settings must land in the player's data
# folder. Last, the unpacked server starts from the configuration file the
# package installs and answers the version check.
set -uo pipefail
# ctest may start it with no PATH at all, and cpack and lintian run other programs.
export PATH="${PATH:-/usr/sbin:/usr/bin:/sbin:/bin}"

BUILD_DIR=$(cd "${1:?usage: packages.sh BUILD_DIR}" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian python3; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done

WORK=$(mktemp -d)
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")
[ -n "$version" ] || fail "the build has no project version"
cpack --config "$BUILD_DIR/CPackConfig.cmake" -B "$WORK/packages" >"$WORK/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 20 "$WORK/cpack.log")"
GAME_DEB=$WORK/packages/vodovorot_${version}_amd64.deb
SCORES_DEB=$WORK/packages/vodovorot-scores_${version}_amd64.deb
[ -f "$GAME_DEB" ] && [ -f "$SCORES_DEB" ] || fail "the packages are not named as expected: $(ls "$WORK/packages")"

# ---- what each package holds
listing() { dpkg-deb -c "$1" | awk '{ sub(/^\.\//, "/", $6); print $1, $6 }'; }
listing "$GAME_DEB" >"$WORK/game.list"
listing "$SCORES_DEB" >"$WORK/scores.list"
has() { # LIST MODE-PREFIX PATH
  grep -qx -- "$2[^ ]* $3" "$WORK/$1.list" || fail "$1 package: no $3 (type and mode $2...)"
}
has game -rwxr-xr-x /usr/games/vodovorot
for f in Data/MData.dxg Data/GData.dxg Sound/GSnd.dxg Sound/1.xm Sound/2.xm Icon.png; do
  has game -rw-r--r-- "/usr/share/games/vodovorot/$f"
done
for f in DisplayRegular SansRegular SansBold; do
  grep -Eq "^[-l][^ ]* /usr/share/games/vodovorot/Fonts/$f.ttf$" "$WORK/game.list" || fail "game package: no font $f"
done
for size in 16 22 24 32 48 64 128 256; do
  has game -rw-r--r-- "/usr/share/icons/hicolor/${size}x${size}/apps/vodovorot.png"
done
for f in /usr/share/applications/vodovorot.desktop /usr/share/metainfo/vodovorot.metainfo.xml \
  /usr/share/man/man6/vodovorot.6.gz /usr/share/doc/vodovorot/copyright /usr/share/doc/vodovorot/changelog.gz; do
  has game -rw-r--r-- "$f"
done
has scores -rwxr-xr-x /usr/bin/vodovorot-scores
for f in /lib/systemd/system/vodovorot-scores.service /etc/vodovorot-scores/scores.conf \
  /etc/vodovorot-scores/turnserver.conf.example \
  /usr/share/man/man1/vodovorot-scores.1.gz /usr/share/doc/vodovorot-scores/copyright; do
  grep -Eq -- "^-rw-r--r-- (/usr)?$f$" "$WORK/scores.list" || fail "scores package: no $f"
done
# Nothing of the score service in the game's package, and the reverse.
grep -q 'vodovorot-scores' "$WORK/game.list" && fail "the game package holds the score service"
grep -q '/usr/games/' "$WORK/scores.list" && fail "the score package holds the game"

# Versions and dependencies: worked out from the binaries, so the C library
# and SDL are there; the font packages the links point into are named.
depends=$(dpkg-deb -f "$GAME_DEB" Depends)
for dep in libc6 libsdl2-2.0-0 fonts-comfortaa fonts-liberation; do
  grep -q "\\b$dep\\b" <<<"$depends" || fail "the game does not depend on $dep: $depends"
done
grep -q '\blibsqlite3' <<<"$(dpkg-deb -f "$SCORES_DEB" Depends)" || fail "the server does not depend on SQLite"
[ "$(dpkg-deb -f "$GAME_DEB" Version)" = "$version" ] || fail "the game package's version is not $version"
conffiles=$(dpkg-deb --ctrl-tarfile "$SCORES_DEB" | tar -xO ./conffiles)
while read -r mode path; do
  [[ $mode == -* && $path == /etc/* ]] || continue
  grep -qx "$path" <<<"$conffiles" || fail "$path is not a conffile"
done <"$WORK/scores.list"

ROOT=$WORK/root
dpkg-deb -x "$GAME_DEB" "$ROOT"
dpkg-deb -x "$SCORES_DEB" "$ROOT"

# ---- the desktop entry and the unit start what the packages install
exec_line=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/vodovorot.desktop")
program=${exec_line%% *}
[ "$program" = /usr/games/vodovorot ] || fail "the desktop entry runs \"$exec_line\""
[ -x "$ROOT$program" ] || fail "the desktop entry's $program is not in the package"
icon=$(sed -n 's/^Icon=//p' "$ROOT/usr/share/applications/vodovorot.desktop")
[ -f "$ROOT/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "the desktop entry's icon $icon is not installed"
unit=$(find "$ROOT/lib" "$ROOT/usr/lib" -name vodovorot-scores.service 2>/dev/null | head -n1)
start=$(sed -n 's/^ExecStart=//p' "$unit")
read -r -a start_words <<<"$start"
[ -x "$ROOT${start_words[0]}" ] || fail "the unit starts ${start_words[0]}, which the package lacks"
config=${start_words[2]:-}
[ "${start_words[1]:-}" = --config ] && [ -f "$ROOT$config" ] || fail "the unit does not read the package's configuration: $start"
user=$(sed -n 's/^User=//p' "$unit")
[ -n "$user" ] && [ "$user" != root ] || fail "the unit runs the server as \"${user:-root}\""
dpkg-deb --ctrl-tarfile "$SCORES_DEB" | tar -xO ./postinst | grep -q "adduser .*$user" ||
  fail "the package's postinst does not make the user $user"

# ---- validators
desktop-file-validate "$ROOT/usr/share/applications/vodovorot.desktop" >"$WORK/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$WORK/desktop.log")"
# Warnings (the component name is not a reverse domain name) leave a non-zero
# status; errors are what fail.
appstreamcli validate --no-net --no-color "$ROOT/usr/share/metainfo/vodovorot.metainfo.xml" >"$WORK/appstream.log" 2>&1
grep -q '^E:' "$WORK/appstream.log" && fail "appstreamcli validate: $(cat "$WORK/appstream.log")"
grep -q 'errors: [1-9]' "$WORK/appstream.log" && fail "appstreamcli validate: $(cat "$WORK/appstream.log")"
lintian --allow-root --no-cfg "$GAME_DEB" "$SCORES_DEB" >"$WORK/lintian.log" 2>&1
grep -q '^E: ' "$WORK/lintian.log" && fail "lintian finds errors: $(grep '^E: ' "$WORK/lintian.log")"

# ---- the unpacked game, run as an installed one
# The font links point into the font packages the game depends on.
ln -s /usr/share/fonts "$ROOT/usr/share/fonts"
run_installed_game() { # LOG SETTINGS_FILE ENV...
  local log=$1 settings=$2 pid status
  shift 2
  env -i PATH=/usr/bin:/bin SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" "$ROOT/usr/games/vodovorot" >"$log" 2>&1 &
  pid=$!
  PIDS+=("$pid")
  for _ in $(seq 300); do
    [ -f "$settings" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -f "$settings" ] || fail "the installed game wrote no $settings; output: $(cat "$log")"
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  [ "$status" = 0 ] || fail "the installed game ended with status $status; output: $(cat "$log")"
  [ "$(stat -c %s "$settings")" = 244 ] || fail "$settings is not one record"
}
HOME_DIR=$WORK/home
mkdir -p "$HOME_DIR"
run_installed_game "$WORK/game1.log" "$HOME_DIR/.local/share/vodovorot/Config.cfg" HOME="$HOME_DIR"
# A first start begins with the default record: music and sound on, full
# screen, six help pages, the first table entry worth 1000 (held as 1001).
first=$(od -An -tu1 -v "$HOME_DIR/.local/share/vodovorot/Config.cfg" | tr -s ' \n' ' ')
read -r -a b <<<"$first"
[ "${b[0]} ${b[1]} ${b[2]} ${b[240]}" = "1 1 0 6" ] || fail "the first start did not write the defaults: $first"
[ $((b[56] | b[57] << 8)) = 1001 ] || fail "the first start did not write the default table: $first"
[ "$(stat -c %a "$HOME_DIR/.local/share/vodovorot")" = 700 ] || fail "the player's folder is not private"
XDG=$WORK/xdg
run_installed_game "$WORK/game2.log" "$XDG/vodovorot/Config.cfg" HOME="$HOME_DIR" XDG_DATA_HOME="$XDG"
found=$(find "$ROOT" -name Config.cfg)
[ -z "$found" ] && [ "$(find "$HOME_DIR" -name Config.cfg | wc -l)" = 1 ] ||
  fail "settings written where they do not belong: $found $(find "$HOME_DIR" -name Config.cfg)"

# ---- the unpacked server from the package's own configuration
STATE=$WORK/state
mkdir -p "$STATE"
"$ROOT/usr/bin/vodovorot-scores" --config "$ROOT/etc/vodovorot-scores/scores.conf" --listen 127.0.0.1:0 \
  --db "$STATE/scores.db" >"$WORK/server.out" 2>"$WORK/server.err" &
PIDS+=("$!")
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127.0.0.1://p' "$WORK/server.out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || fail "the server did not start from its configuration: $(cat "$WORK/server.err")"
reply=$(python3 -c 'import sys, urllib.request
print(urllib.request.urlopen("http://127.0.0.1:%s/cgi/version.pl?version&prg=Finnaro" % sys.argv[1], timeout=30).read().decode())' "$port") ||
  fail "the version check got no answer: $(cat "$WORK/server.err")"
[[ $reply == OK* ]] || fail "the version check answered \"$reply\""
[ -f "$STATE/scores.db.secret" ] || fail "the server's secret is not beside its table"

echo "PASS: vodovorot_${version} and vodovorot-scores_${version} hold, validate and run as installed"
