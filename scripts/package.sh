#!/usr/bin/env bash
# Builds what the packages hold (a Release build in build/) and makes the
# Debian packages of the game and of the score service:
#   build/packages/vodovorot_<version>_amd64.deb
#   build/packages/vodovorot-scores_<version>_amd64.deb
# Extra arguments go to cmake (-DVODOVOROT_HOMEPAGE=..., -DSCORE_SERVER_URL=...).
set -euo pipefail
# A root shell with an empty environment (a fresh machine) keeps bash's own
# PATH unexported, and the programs started from here would find nothing.
export PATH="${PATH:-/usr/sbin:/usr/bin:/sbin:/bin}"
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build -j"$(nproc)" --target installable
rm -f build/packages/*.deb
cpack --config build/CPackConfig.cmake >build/packages.log 2>&1 || { tail -n 30 build/packages.log; exit 1; }
# The staging tree holds stripped copies of the programs, which are no build
# output of ours; only the packages stay.
rm -rf build/packages/_CPack_Packages
ls -1 build/packages/*.deb
