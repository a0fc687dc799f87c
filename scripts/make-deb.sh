#!/usr/bin/env bash
# Packs an already built tree into a .deb: make-deb.sh BUILD_DIR OUT_DIR.
# Prints the package's path on its last line.
set -euo pipefail

BUILD=$1
OUT=$2
mkdir -p "$OUT"
# cpack's own staging stays inside OUT, so that two runs never share it.
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$OUT" >"$OUT/cpack.log" 2>&1 || {
    cat "$OUT/cpack.log" >&2
    exit 1
}
deb=$(ls -t "$OUT"/marvendo_*.deb | head -n1)
echo "$deb"
