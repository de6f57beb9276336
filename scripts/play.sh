#!/usr/bin/env bash
# Sets up everything on a fresh Debian machine, builds the game and starts it.
set -euo pipefail
# A root shell with an empty environment (a fresh machine) keeps bash's own
# PATH unexported, and the programs started from here would find nothing.
export PATH="${PATH:-/usr/sbin:/usr/bin:/sbin:/bin}"
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/game/vodovorot
