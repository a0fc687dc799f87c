#!/usr/bin/env bash
# Builds Marvendo and makes its Debian package in ./build/package:
#   scripts/package.sh        then, as root:   apt install ./build/package/marvendo_*.deb
# The package installs into /opt/marvendo (the module, its updater, the
# publishing and demo tools), a menu entry and /usr/bin/marvendo.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
if [ "$(id -u)" -eq 0 ]; then
    "$ROOT/scripts/setup.sh"
fi
cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j"$(nproc)" --target marvendo marvendo-updater marvendo-publish marvendo-demo marvendo-net
"$ROOT/scripts/make-deb.sh" "$BUILD" "$BUILD/package"
