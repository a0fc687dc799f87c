#!/usr/bin/env bash
# Builds Marvendo and runs every test; the exit status is ctest's.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$ROOT/scripts/build.sh"

# The Windows sources are never built here: check that they still compile.
"$ROOT/scripts/windows-check.sh"

# Printing tests need a running cupsd with the copying queues.
CUPS_ENV="$ROOT/scripts/cups-test-env.sh"
if [ -x "$CUPS_ENV" ]; then
    trap '"$CUPS_ENV" stop || true' EXIT
    "$CUPS_ENV" start
fi

# A test that needs the print system fails here when it is missing, never
# skips (on a developer's own ctest run it skips).
export MARVENDO_CI=1

# Tests that share cupsd take their own resource locks.
status=0
ctest --test-dir "$ROOT/build" --output-on-failure -j2 || status=$?

# Windows: built and run under Wine only where the cross-built libraries are
# already cached (scripts/windows-build.sh makes them once; CI never builds Qt).
WIN_CACHE=${MARVENDO_WIN_CACHE:-$HOME/.cache/marvendo/qt-6.4.2-mingw}
if [ -f "$WIN_CACHE/.built-qt" ] && [ -f "$WIN_CACHE/.built-qcoro" ] && command -v wine >/dev/null; then
    { "$ROOT/scripts/windows-build.sh" marvendo dist && "$ROOT/scripts/windows-smoke.sh"; } || status=$?
else
    echo "Windows build skipped: no cross-built Qt for Windows in $WIN_CACHE (scripts/windows-build.sh makes it)"
fi

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
# (MARVENDO_SANITIZE=0 skips it on a developer's machine).
if [ "${MARVENDO_SANITIZE:-1}" != "0" ]; then
    cmake -S "$ROOT" -B "$ROOT/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMARVENDO_SANITIZE=ON -DMARVENDO_BENCH=OFF
    cmake --build "$ROOT/build-asan" -j"$(nproc)"
    # Leaks of Qt's and the drivers' one-time allocations are not ours to fix.
    ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir "$ROOT/build-asan" --output-on-failure -j2 || status=$?
fi
exit "$status"
