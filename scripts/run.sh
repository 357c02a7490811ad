#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tarvelin. "tape5" is written in
# the folder this is started from.
set -euo pipefail
here="$(pwd)"
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
# Only what running needs: the tests are built by scripts/test.sh.
cmake --build build --target tarvelin -j "$(nproc)"
binary="$(pwd)/build/app/tarvelin"
cd "$here"
exec "$binary"
