#!/usr/bin/env bash
# Renders the score table page with a demo table in headless Chromium and
# writes docs/scores-page.png (desktop) and docs/scores-page-phone.png.
# Usage: screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
work=$(mktemp -d)
cleanup() {
  [ -f "$work/server.pid" ] && kill "$(cat "$work/server.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
url=$(bash tools/scores-server/demo-table.sh "$build" "$work")
shoot() { # WIDTH HEIGHT FILE
  timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-background-networking \
    --disable-component-update --disable-sync --no-first-run --hide-scrollbars \
    --user-data-dir="$work/profile-$1" --window-size="$1,$2" --screenshot="$3" "$url" 2>/dev/null
}
shoot 1000 760 docs/scores-page.png
shoot 390 760 docs/scores-page-phone.png
echo "wrote docs/scores-page.png and docs/scores-page-phone.png"
