#!/usr/bin/env bash
# Installs what is missing, builds the program and its tests, and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh build-test -DQUORVEL_BUILD_TESTS=ON
export QT_QPA_PLATFORM=offscreen
cd build-test
ctest --output-on-failure --parallel "$(nproc)" "$@"
