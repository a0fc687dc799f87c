#!/usr/bin/env bash
# Drives the real window on a fresh demo store under xvfb-run: attendances
# back to back, sales arriving while finalizing, double clicks, sign-outs in
# between, the store made unreachable and back. Exits non-zero on any problem.
#   scripts/counter-soak.sh [rounds]
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
ROUNDS=${1:-15}
BIN="$ROOT/build/bin"
[ -x "$BIN/marvendo-soak" ] && [ -x "$BIN/marvendo-demo" ] || "$ROOT/scripts/build.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work" XDG_CONFIG_HOME="$work/config" HOME="$work"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$BIN/marvendo-demo" init "$work" >/dev/null
run=()
if [ -z "${DISPLAY:-}" ]; then
    run=(xvfb-run -a)
fi
"${run[@]}" "$BIN/marvendo-soak" "$ROUNDS"
