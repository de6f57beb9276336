#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: installs only what is missing.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config git ccache
  libsdl2-dev libsdl2-ttf-dev libsdl2-mixer-dev libxmp-dev
  libenet-dev libnice-dev libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev postgresql
  libjpeg-dev libpng-dev librsvg2-dev libcairo2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fontconfig fonts-liberation fonts-comfortaa
  libx11-dev xvfb xdotool x11-utils openmpt123 sox imagemagick iproute2 iputils-ping nftables python3
  chromium
  dpkg-dev file lintian desktop-file-utils appstream
  coturn
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
