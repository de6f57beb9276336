#!/usr/bin/env bash
# The score table page as a real browser reads it: a hostile name stays text,
# every row survives parsing, and the page renders at phone and desktop width.
# Usage: scores_page.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
command -v chromium >/dev/null || { echo "chromium is missing: run scripts/deps.sh" >&2; exit 1; }
work=$(mktemp -d)
cleanup() {
  [ -f "$work/server.pid" ] && kill "$(cat "$work/server.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

url=$(bash "$root/tools/scores-server/demo-table.sh" "$build" "$work")
base=${url%%/cgi/*}
"$build/bin/vodovorot-scores-submit" --url "$base" --name '<b>Щука' --score 99999 --add '"><i>'

browse() { # extra chromium arguments...
  timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --user-data-dir="$work/profile" "$@" 2>/dev/null
}
browse --dump-dom "$url" >"$work/dom.html"

fail() { echo "FAIL: $*" >&2; exit 1; }
grep -q '&lt;b&gt;Щука' "$work/dom.html" || fail "hostile name not shown as text"
grep -q '"&gt;&lt;i&gt;' "$work/dom.html" || fail "hostile text not shown as text"
! grep -q '<b>\|<i>' "$work/dom.html" || fail "a name became markup"
rows=$(grep -o '<td class="place">' "$work/dom.html" | wc -l)
[ "$rows" -eq 11 ] || fail "expected 11 rows, the browser kept $rows"
grep -q '>Барракуда<' "$work/dom.html" || fail "Cyrillic name missing"

for size in 390,760 1280,800; do
  browse --window-size="$size" --screenshot="$work/shot.png" "$url"
  [ "$(stat -c %s "$work/shot.png")" -gt 10000 ] || fail "empty screenshot at $size"
done
echo "score table page OK"
