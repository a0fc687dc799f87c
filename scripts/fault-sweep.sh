#!/usr/bin/env bash
# Fault sweep: kills the finalization with SIGKILL right after the printer
# switch, inside the recording and during the print, runs two terminals on the
# same sales at once, and the printing faults; after every kill the start-up's
# recovery runs and the store and the default printer are checked.
# Reports what was lost (FAULT lines) and attendances whose report never
# reached the printer. Needs a built tree (BUILD, default ./build) and root
# for the private print system. ROUNDS kills per point (default 10).
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
ROUNDS=${ROUNDS:-10}
DRIVER="$BUILD/bin/marvendo-faultdriver"
QUEUE=Marvendo-Grupo
ORIGINAL=MarvendoB

[ -x "$DRIVER" ] || { echo "fault-sweep: build first ($DRIVER missing)" >&2; exit 2; }
"$ROOT/scripts/cups-test-env.sh" start >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# The sweep's own user default printer and data folder.
export HOME="$WORK" XDG_DATA_HOME="$WORK/share" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=offscreen LC_ALL=C
mkdir -m 0700 "$XDG_RUNTIME_DIR"
STORE="$WORK/loja.db"

faults=0
kills=0
note() { printf '%s\n' "$*"; }

"$DRIVER" default "$ORIGINAL" || { echo "fault-sweep: cannot set the default printer" >&2; exit 2; }
AFTER=$("$DRIVER" prepare "$STORE" $((ROUNDS * 12 + 40)) "$QUEUE") || { echo "fault-sweep: prepare failed" >&2; exit 2; }

check() {
    local what=$1 report
    report=$("$DRIVER" check "$STORE" "$QUEUE" "$ORIGINAL" "$AFTER")
    local rc=$?
    if [ $rc -ne 0 ]; then
        faults=$((faults + 1))
        note "after $what:"
        printf '%s\n' "$report" | sed 's/^/    /'
    fi
    LAST_REPORT=$report
}

# kill -9 at each point: the recording's transaction is short, so its kills
# land at random microseconds into it; the print's within its first second.
for point in switch record print; do
    died=0
    for _ in $(seq "$ROUNDS"); do
        case $point in
            switch) delay=0 ;;
            record) delay=$((RANDOM % 4000)) ;;
            print) delay=$(( (RANDOM % 1000) * 1000 )) ;;
        esac
        # The shell's own "Killed" notice goes to the group's stderr.
        { "$DRIVER" finalize "$STORE" "$QUEUE" "$point" "$delay" >"$WORK/run.log" 2>&1; rc=$?; } 2>/dev/null
        if [ $rc -eq 137 ]; then died=$((died + 1)); kills=$((kills + 1)); fi
        if [ $rc -ne 0 ] && [ $rc -ne 137 ]; then
            faults=$((faults + 1)); note "finalize ($point) failed:"; sed 's/^/    /' "$WORK/run.log"
        fi
        check "a kill at $point"
    done
    note "kill at $point: $died of $ROUNDS runs killed; store: $LAST_REPORT"
done

# Two terminals finalizing the same listed sales at once: two computers, so
# each has its own user default printer and data folder.
SECOND="$WORK/second"
mkdir -p "$SECOND/share"
on_second() { HOME="$SECOND" XDG_DATA_HOME="$SECOND/share" "$@"; }
on_second "$DRIVER" default "$ORIGINAL" || { echo "fault-sweep: cannot set the default printer" >&2; exit 2; }
for _ in $(seq "$ROUNDS"); do
    "$DRIVER" finalize "$STORE" "$QUEUE" none 0 >"$WORK/a.log" 2>&1 &
    a=$!
    on_second "$DRIVER" finalize "$STORE" "$QUEUE" none 0 >"$WORK/b.log" 2>&1 &
    b=$!
    wait $a; ra=$?
    wait $b; rb=$?
    if [ $ra -ne 0 ] || [ $rb -ne 0 ]; then
        faults=$((faults + 1)); note "two terminals: a run failed"; cat "$WORK/a.log" "$WORK/b.log" | sed 's/^/    /'
    fi
    check "two terminals at once (first)"
    if ! report=$(on_second "$DRIVER" check "$STORE" "$QUEUE" "$ORIGINAL" "$AFTER"); then
        faults=$((faults + 1)); note "after two terminals at once (second):"; printf '%s\n' "$report" | sed 's/^/    /'
    fi
done
note "two terminals: $ROUNDS races"
note "store: $LAST_REPORT"

# The printing faults, each reported on the screen and in the log.
if ctest --test-dir "$BUILD" -R '^print_faults$' --output-on-failure >"$WORK/print.log" 2>&1; then
    note "printing faults (rejecting, stopped, missing, failing device): each reported"
else
    faults=$((faults + 1)); note "printing faults:"; sed 's/^/    /' "$WORK/print.log"
fi

note "kills: $kills; faults: $faults"
[ "$faults" -eq 0 ]
