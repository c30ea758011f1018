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

# The Firebird server binary for the tests of libraries on a server. Installing
# firebird3.0-server would start a system service: only its binary is taken,
# extracted from the package into BUILD_DIR/firebird-server/ (the tests start
# it with a private root; they skip when it is missing).
if [ ! -x /usr/sbin/firebird ] && [ ! -x "$BUILD_DIR/firebird-server/usr/sbin/firebird" ]; then
  fbtmp="$(mktemp -d)"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  # Without package lists (nothing was installed above) they are read first.
  if (cd "$fbtmp" && apt-get download -q firebird3.0-server >/dev/null 2>&1) ||
     ($SUDO apt-get update -q >/dev/null 2>&1 && cd "$fbtmp" && apt-get download -q firebird3.0-server >/dev/null 2>&1); then
    mkdir -p "$BUILD_DIR/firebird-server"
    dpkg -x "$fbtmp"/firebird3.0-server_*.deb "$BUILD_DIR/firebird-server"
  else
    echo "Could not download firebird3.0-server: the server library tests will be skipped" >&2
  fi
  rm -rf "$fbtmp"
fi
EXTRA=("$@")
if [ "${CI:-}" = "true" ]; then EXTRA+=("-DQUORVEL_WERROR=ON"); fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${EXTRA[@]}"
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
