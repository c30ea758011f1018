#!/usr/bin/env bash
# Installs what is missing, builds, and starts QuorvelPlayLite.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh build
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display available: run it under a virtual X server instead: xvfb-run -a ./build/src/ui/QuorvelPlayLite" >&2
  exit 1
fi
exec ./build/src/ui/QuorvelPlayLite "$@"
