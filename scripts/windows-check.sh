#!/usr/bin/env bash
# Syntax check of every source a Windows build compiles, with Debian's
# MinGW-w64 and Debian's Qt headers: the Windows code is never built here,
# so this is what keeps it compiling. Exit status 1 when a file fails.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CXX=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
QT=/usr/include/x86_64-linux-gnu/qt6
JOBS=${WINDOWS_CHECK_JOBS:-2}

if ! command -v "$CXX" >/dev/null; then
    echo "windows-check: $CXX is missing (package g++-mingw-w64-x86-64-posix, scripts/setup.sh)" >&2
    exit 1
fi

VERSION=$(sed -n 's/^project(Marvendo VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")

# The few Linux headers that are the same on Windows (SQLite, libarchive,
# OpenSSL with its configuration) are offered alone: /usr/include as a whole
# would shadow MinGW's own headers.
EXTRA=$(mktemp -d)
trap 'rm -rf "$EXTRA"' EXIT
ln -s /usr/include/sqlite3.h /usr/include/sqlite3ext.h /usr/include/archive.h /usr/include/archive_entry.h "$EXTRA"/
mkdir "$EXTRA/openssl"
ln -s /usr/include/openssl/* /usr/include/x86_64-linux-gnu/openssl/* "$EXTRA/openssl"/

FLAGS=(
    -fsyntax-only -std=c++20 -fPIC -Wall -Wextra
    -DQT_NO_KEYWORDS "-DMARVENDO_VERSION_TEXT=\"V. $VERSION\""
    -DMARVENDO_SOURCE_DIR="\"$ROOT\"" -DMARVENDO_UPDATE_PUBLIC_KEY="\"\""
    -DUNICODE -D_UNICODE
    -I"$ROOT/src" -I"$ROOT/tools" -I"$ROOT/tools/demo" -I"$ROOT/tests"
    -isystem "$QT" -isystem "$QT/QtCore" -isystem "$QT/QtGui" -isystem "$QT/QtWidgets"
    -isystem "$QT/QtSql" -isystem "$QT/QtPrintSupport" -isystem "$QT/QtNetwork" -isystem "$QT/QtTest"
    -isystem /usr/include/qcoro6 -isystem /usr/include/qcoro6/qcoro -isystem /usr/include/qcoro6/QCoro
    -idirafter "$EXTRA"
)

# What CMake compiles on Windows: src/ (the _win variants, not the _unix
# ones, whatever folders appear) and tools/, less the Linux test drivers.
mapfile -t SOURCES < <(cd "$ROOT" && find src tools -name '*.cpp' ! -name '*_unix.cpp' \
    ! -path 'tools/faultdriver/*' | sort)

LOGS=$(mktemp -d)
trap 'rm -rf "$EXTRA" "$LOGS"' EXIT
export CXX ROOT LOGS
check_one() {
    local file=$1 log
    log="$LOGS/$(echo "$file" | tr '/' '_').log"
    if (cd "$ROOT" && "$CXX" "${@:2}" "$file") >"$log" 2>&1; then
        rm -f "$log"
    else
        echo "windows-check: FAILED $file"
        cat "$log"
    fi
}
export -f check_one

printf '%s\n' "${SOURCES[@]}" | xargs -P "$JOBS" -I{} bash -c 'check_one "$@"' _ {} "${FLAGS[@]}"

failed=$(find "$LOGS" -name '*.log' | wc -l)
echo "windows-check: ${#SOURCES[@]} files, $failed failed"
[ "$failed" -eq 0 ]
