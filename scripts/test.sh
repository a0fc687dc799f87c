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

# Tests that share cupsd take their own resource locks.
status=0
ctest --test-dir "$ROOT/build" --output-on-failure -j2 || status=$?
exit "$status"
