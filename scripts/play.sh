#!/usr/bin/env bash
# Sets up everything on a fresh Debian machine, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/game/vodovorot
