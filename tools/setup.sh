#!/usr/bin/env bash
# Installs the Debian packages QuorvelPlayLite needs (only the missing ones),
# then configures and builds it with CMake and Ninja.
# Usage: tools/setup.sh BUILD_DIR [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libqt6xml6
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  libsqlite3-dev libjpeg-dev
  libtag1-dev
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
  libpulse-dev libasound2-dev libjack-jackd2-dev
  libgtest-dev
  ffmpeg flac lame python3-mutagen
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

BUILD_DIR="${1:-build}"
shift || true
EXTRA=("$@")
if [ "${CI:-}" = "true" ]; then EXTRA+=("-DQUORVEL_WERROR=ON"); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${EXTRA[@]}"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
