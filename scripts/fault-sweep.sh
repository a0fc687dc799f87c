#!/usr/bin/env bash
# Fault sweep: the real window of a terminal (tools/faultdriver) finalizes
# attendances and is killed under gdb at each point of the table below; after
# every kill the program's own next start-up does the recovery, and the store,
# the default printer and what that start-up said are checked. Then two data
# folders set to the same terminal number finalize the same sales at once,
# and the printing faults run.
# A fault is: a sale grouped twice or inconsistently, the default printer not
# back, an attendance recorded and neither printed nor named by a start-up, a
# notice to reprint a list that was printed or never recorded, a loser of the
# race not told, a register row of a running program gone, and a kill point
# that was never reached. Needs a built tree (BUILD, default ./build), gdb,
# and root for the private print system. ROUNDS kills per point (default 3).
set -uo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${BUILD:-$ROOT/build}
ROUNDS=${ROUNDS:-3}
DRIVER="$BUILD/bin/marvendo-faultdriver"
KILLPOINT="$ROOT/tools/faultdriver/killpoint.py"
QUEUE=Marvendo-Grupo
ORIGINAL=MarvendoB

# Each point: name, the function gdb stops at, 1 to kill once it has returned.
POINTS=(
    "record AttendanceRecorder::nextNumber 0"   # inside the transaction, before the commit
    "commit AttendanceRecorder::record 1"       # just after the commit, before anything else
    "print ReportProducer::produce 0"           # recorded, the report not yet made
    "switch Altera_DefaultPrinter 1"            # the grouping printer made the default
    "submitted ReportProducer::followJob 0"     # the job submitted, not yet followed
)

[ -x "$DRIVER" ] || { echo "fault-sweep: build first ($DRIVER missing)" >&2; exit 2; }
command -v gdb >/dev/null || { echo "fault-sweep: gdb is needed for the kill points" >&2; exit 2; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
if ! "$ROOT/scripts/cups-test-env.sh" start >"$WORK/cups.log" 2>&1; then
    echo "fault-sweep: the print system did not start:" >&2
    cat "$WORK/cups.log" >&2
    exit 2
fi

# The sweep's own user default printer and data folder.
export HOME="$WORK" XDG_DATA_HOME="$WORK/share" XDG_RUNTIME_DIR="$WORK/run" QT_QPA_PLATFORM=offscreen LC_ALL=C
mkdir -m 0700 "$XDG_RUNTIME_DIR"
STORE="$WORK/loja.db"
SAID="$WORK/said.txt" # what every start-up told the person
: >"$SAID"

faults=0
note() { printf '%s\n' "$*"; }
fault() { faults=$((faults + 1)); note "$@"; }
indent() { sed 's/^/    /'; }

"$DRIVER" default "$ORIGINAL" || { echo "fault-sweep: cannot set the default printer" >&2; exit 2; }
AFTER=$("$DRIVER" prepare "$STORE" "$QUEUE") || { echo "fault-sweep: prepare failed" >&2; exit 2; }
"$DRIVER" setup "$STORE" "$QUEUE" 7 || { echo "fault-sweep: setup failed" >&2; exit 2; }

# A fault the store keeps (a lost attendance) is counted when first found.
SEEN="$WORK/seen.txt"
: >"$SEEN"
report_faults() {
    local what=$1 report=$2 line new=()
    while IFS= read -r line; do
        case $line in FAULT* | error:*) ;; *) continue ;; esac
        grep -Fxq -- "$line" "$SEEN" && continue
        printf '%s\n' "$line" >>"$SEEN"
        new+=("$line")
    done <<<"$report"
    if [ ${#new[@]} -gt 0 ]; then
        faults=$((faults + ${#new[@]}))
        note "after $what:"
        printf '%s\n' "${new[@]}" | indent
    fi
}

# The program's next start-up recovers; then what it left is checked.
check() {
    local what=$1
    if ! "$DRIVER" start >"$WORK/start.log" 2>&1; then
        fault "start-up after $what failed:"; indent <"$WORK/start.log"
    fi
    grep '^said: ' "$WORK/start.log" >>"$SAID"
    LAST_REPORT=$("$DRIVER" check "$STORE" "$QUEUE" "$ORIGINAL" "$AFTER" "$SAID")
    report_faults "$what" "$LAST_REPORT"
}

for entry in "${POINTS[@]}"; do
    read -r point at after <<<"$entry"
    landed=0
    for round in $(seq "$ROUNDS"); do
        "$DRIVER" sales "$STORE" 3
        KILL_AT=$at KILL_AFTER=$after gdb -q -batch -nx -x "$KILLPOINT" \
            --args "$DRIVER" finalize "VARREDURA $point $round" >"$WORK/run.log" 2>&1
        grep '^said: ' "$WORK/run.log" >>"$SAID"
        if grep -q '^KILLPOINT LANDED' "$WORK/run.log"; then
            landed=$((landed + 1))
        elif grep -q '^FAULT\|^error:' "$WORK/run.log"; then
            fault "finalize (kill at $point, not reached) failed:"; grep -v '^\[' "$WORK/run.log" | indent
        fi
        check "a kill at $point"
    done
    if [ "$landed" -eq 0 ]; then
        fault "kill at $point ($at): 0 of $ROUNDS runs killed: the point was never reached"
    else
        note "kill at $point ($at): $landed of $ROUNDS runs killed; $(grep -v '^FAULT' <<<"$LAST_REPORT")"
    fi
done

# Two data folders set to the same terminal number (two computers) finalize
# the same listed sales at once: one records them, the other says so, and
# neither start takes the other's register row.
SECOND="$WORK/second"
mkdir -p "$SECOND/share"
on_second() { HOME="$SECOND" XDG_DATA_HOME="$SECOND/share" "$@"; }
on_second "$DRIVER" default "$ORIGINAL" || { echo "fault-sweep: cannot set the default printer" >&2; exit 2; }
on_second "$DRIVER" setup "$STORE" "$QUEUE" 7 || { echo "fault-sweep: setup failed" >&2; exit 2; }
wait_file() { local i=0; while [ ! -e "$1" ] && [ "$i" -lt 600 ]; do sleep 0.1; i=$((i + 1)); done; [ -e "$1" ]; }
for round in $(seq "$ROUNDS"); do
    "$DRIVER" sales "$STORE" 3
    rm -f "$WORK"/ready-* "$WORK/go"
    "$DRIVER" finalize "CORRIDA A $round" "$WORK/ready-a" "$WORK/go" >"$WORK/a.log" 2>&1 &
    a=$!
    # The second starts once the first is signed in and lists the sales.
    wait_file "$WORK/ready-a" || fault "two terminals: the first never listed the sales"
    on_second "$DRIVER" finalize "CORRIDA B $round" "$WORK/ready-b" "$WORK/go" >"$WORK/b.log" 2>&1 &
    b=$!
    wait_file "$WORK/ready-b" || fault "two terminals: the second never listed the sales"
    touch "$WORK/go"
    wait $a; ra=$?
    wait $b; rb=$?
    grep -h '^said: ' "$WORK/a.log" "$WORK/b.log" >>"$SAID"
    if [ $ra -ne 0 ] || [ $rb -ne 0 ]; then
        fault "two terminals, round $round:"
        { echo "first:"; grep -v '^\[' "$WORK/a.log"; echo "second:"; grep -v '^\[' "$WORK/b.log"; } | indent
    fi
    check "two terminals at once"
    # The second computer's default printer is its own.
    report_faults "two terminals at once (second computer)" \
        "$(on_second "$DRIVER" check "$STORE" "$QUEUE" "$ORIGINAL" "$AFTER" "$SAID")"
done
note "two terminals: $ROUNDS races; $(grep -v '^FAULT' <<<"$LAST_REPORT")"

# The printing faults, each reported on the screen and in the log; a print
# system that went missing fails them.
if MARVENDO_CI=1 ctest --test-dir "$BUILD" -R '^print_faults$' --output-on-failure >"$WORK/print.log" 2>&1; then
    note "printing faults (rejecting, stopped, missing, failing device): each reported"
else
    fault "printing faults:"; indent <"$WORK/print.log"
fi

note "faults: $faults"
[ "$faults" -eq 0 ]
