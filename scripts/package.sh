#!/usr/bin/env bash
# Installs what is missing, builds Tarvelin without its tests and makes its
# Debian package; prints the package's path (everything else goes to stderr).
set -euo pipefail
cd "$(dirname "$0")/.."
{
    scripts/install-deps.sh
    cmake --preset package
    cmake --build build-package -j "$(nproc)"
    rm -f build-package/tarvelin_*.deb
    (cd build-package && cpack -G DEB)
} >&2
ls "$(pwd)"/build-package/tarvelin_*.deb
