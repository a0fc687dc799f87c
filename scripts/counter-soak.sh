#!/usr/bin/env bash
# Drives the real marvendo window of a build on a fresh demo store as a person
# would: Xvfb with a window manager, keys and clicks sent by xdotool to
# whatever has the focus (the window is never activated before a key), reports
# printed to a copying CUPS queue and their product rows compared with the
# store's. Never builds. Exits non-zero on any problem, or when a situation it
# is meant to go through never happened.
#   scripts/counter-soak.sh [build-folder] [rounds]      (defaults: build 6; rounds >= 3)
# Needs the test print system (scripts/cups-test-env.sh start, as root), Xvfb,
# openbox, xdotool, python3, pdftotext and ImageMagick. Screenshots of every
# problem go to <build-folder>/counter-soak/.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-build}
ROUNDS=${2:-6}
QUEUE=Marvendo-Soak
SPOOL=/var/spool/marvendo-copy/$QUEUE

die() {
    echo "counter-soak: $*" >&2
    exit 2
}
[ -d "$BUILD" ] || die "build folder $BUILD not found"
BUILD=$(cd "$BUILD" && pwd)
BIN=$BUILD/bin
for b in marvendo marvendo-demo; do
    [ -x "$BIN/$b" ] || die "$BIN/$b is missing: build it first (this script never builds)"
done
[ "$ROUNDS" -ge 3 ] 2>/dev/null || die "rounds must be a number >= 3"
for tool in Xvfb openbox xdotool xwininfo import compare python3 pdftotext lpstat cupsdisable cupsenable; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/setup.sh installs it)"
done
if ! lpstat -p "$QUEUE" >/dev/null 2>&1; then
    [ "$(id -u)" -eq 0 ] || die "queue $QUEUE missing: run scripts/cups-test-env.sh start as root"
    "$ROOT/scripts/cups-test-env.sh" start >/dev/null
fi

SHOTS=$BUILD/counter-soak
rm -rf "$SHOTS"
mkdir -p "$SHOTS"
work=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    cupsenable "$QUEUE" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME="$work" XDG_CONFIG_HOME="$work/config" HOME="$work"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# ---- the X server and its window manager -------------------------------------
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || die "Xvfb did not start"
DISPLAY=:$(head -1 "$work/display")
export DISPLAY
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

# ---- the demo store ------------------------------------------------------------
"$BIN/marvendo-demo" init "$work" >"$work/demo.txt"
STORE=$(sed -n 's/^ *banco da loja: *//p' "$work/demo.txt")
[ -f "$STORE" ] || die "marvendo-demo init made no store"
# The demo prints its operators; the first is the one the soak signs in as.
read -r OPERATOR PASSWORD < <(sed -n 's#^ *\([0-9]\+\) / \([0-9]\+\) .*#\1 \2#p' "$work/demo.txt" | head -1)
TERMINAL=1

store() { python3 "$ROOT/scripts/counter-soak-store.py" "$STORE" "$@"; }
scalar() { store query "$1" | head -1; }
terminal_rows() { scalar "Select Count(*) From QN_Terminais Where Cod_Terminal = $TERMINAL"; }
terminal_status() { scalar "Select Coalesce(Max(Status_Terminal), -1) From QN_Terminais Where Cod_Terminal = $TERMINAL"; }
attendances() { scalar "Select Count(*) From QN_Atendimento_Agrupado"; }
last_attendance() { scalar "Select Atendimento From QN_Atendimento_Agrupado Order By Ordem Desc Limit 1"; }
jobs() { find "$SPOOL" -maxdepth 1 -name 'job-*.pdf' 2>/dev/null | wc -l; }
# More jobs than counted so far: two jobs landing together still end the
# wait, and check_jobs names the extra one.
jobs_above() { [ "$(jobs)" -gt "$1" ]; }
newest_job() { ls -t "$SPOOL"/job-*.pdf | head -1; }

# ---- bookkeeping ---------------------------------------------------------------
problems=0
declare -A seen
count() { seen[$1]=$((${seen[$1]:-0} + 1)); }
shot() { import -window root "$SHOTS/$(printf %02d "$problems")-$1.png" 2>/dev/null || true; }
# Where the keys go now: the window with the X focus, and the main window.
focus() {
    local f
    f=$(xdotool getwindowfocus 2>/dev/null || echo none)
    echo "focus $f \"$(xdotool getwindowname "$f" 2>/dev/null || true)\", window $(main_window 2>/dev/null || echo none)"
}
fail() {
    problems=$((problems + 1))
    echo "  ! $* [$(focus)]"
    shot "$(echo "$*" | tr -c 'A-Za-z0-9' '-' | cut -c1-60)"
}
# wait_for <seconds> <command...>: true as soon as the command succeeds.
wait_for() {
    local until=$((SECONDS + $1))
    shift
    while ! "$@"; do
        [ "$SECONDS" -lt "$until" ] || return 1
        sleep 0.2
    done
}
is() { [ "$("$1")" = "$2" ]; }

# ---- the program ---------------------------------------------------------------
pid=
start_program() { # preview: 0 prints directly, 1 shows the preview first
    store exec "Update QN_Parametros_Impressoras Set Impressora_Agrupamento = '$QUEUE', Exibe_Preview = $1"
    local connected
    connected=$(connections)
    (cd "$work" && exec "$BIN/marvendo") >>"$work/marvendo.out" 2>&1 &
    pid=$!
    pids+=("$pid")
    wait_for 30 main_window >/dev/null || {
        fail "the window never showed"
        return 1
    }
    # The window shows before the store answers, with the sign-in fields
    # off: a person waits for them, and so does the soak.
    wait_for 30 eval '[ "$(connections)" -gt "$connected" ]' || fail "the program never logged its connection"
    sign_in
}
# The program's log says when the start reached the store.
connections() { cat "$work"/*/marvendo.log "$work"/marvendo.log 2>/dev/null | grep -c "Conectado ao banco em" || true; }
alive() { kill -0 "$pid" 2>/dev/null; }
# xdotool's search gives up when a window goes away while it looks (a dialog
# that has just closed): looked again a few times before taking "none".
windows() {
    local found try
    for try in 1 2 3 4 5; do
        found=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) && [ -n "$found" ] && {
            echo "$found"
            return 0
        }
        sleep 0.2
    done
    return 0
}
main_window() {
    local w
    for w in $(windows); do
        [ "$(xwininfo -id "$w" | sed -n 's/ *Width: //p')" = 320 ] && echo "$w" && return 0
    done
    return 1
}
other_windows() {
    local w main
    main=$(main_window || true)
    for w in $(windows); do [ "$w" = "$main" ] || echo "$w"; done
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
# A window of the program whose title starts with the text given.
named_window() {
    local w
    for w in $(windows); do
        [[ "$(xdotool getwindowname "$w" 2>/dev/null)" == "$1"* ]] && echo "$w" && return 0
    done
    return 1
}
# Keys go to whatever has the focus, as a keyboard's do.
key() { xdotool key --delay 80 "$@"; }
# A click at a point of the main window (its own coordinates).
click() {
    local w
    w=$(main_window) || {
        fail "no window to click"
        return 0
    }
    xdotool mousemove --window "$w" "$1" "$2" click --repeat "${3:-1}" --delay 90 1
}
# Without a window, import would wait for a click on one.
window_png() {
    local w
    w=$(main_window) || {
        all_windows >"$SHOTS/no-main-window-$SECONDS.txt"
        return 1
    }
    import -window "$w" "$1" 2>/dev/null
}
# Every window of the program, mapped or not, for the record.
all_windows() {
    local w
    for w in $(xdotool search --pid "$pid" 2>/dev/null || true); do
        echo "$w \"$(xdotool getwindowname "$w" 2>/dev/null || true)\" $(xwininfo -id "$w" 2>/dev/null | sed -n 's/ *Map State: //p; s/ *Width: /width /p')"
    done
}
# Whether the window looks different from a picture taken before (more than
# the blinking lamp).
changed_from() {
    window_png "$work/now.png" || return 1
    local diff
    diff=$(compare -metric AE "$1" "$work/now.png" null: 2>&1 || true)
    [ "${diff%%.*}" -gt 3000 ] 2>/dev/null
}

sign_in() {
    xdotool type --delay 60 "$OPERATOR"
    key Return
    xdotool type --delay 60 "$PASSWORD"
    key Return
    if wait_for 10 is terminal_rows 1; then
        count sign-in
    else
        fail "sign-in as $OPERATOR did not take"
    fi
}

# ---- the checks after a print ----------------------------------------------------
after=start
# F5: the terminal becomes busy.
check_f5() {
    key F5
    if wait_for 5 is terminal_status 1; then
        count "F5 after $after"
    else
        fail "F5 did nothing after $after"
    fi
}
# F6: the terminal row goes, the sign-in panel is back; then sign in again.
check_f6() {
    key F6
    if wait_for 5 is terminal_rows 0; then
        count "F6 after $after"
        sign_in
    else
        fail "F6 did nothing after $after"
    fi
}
# F12: the sequence search comes up beside the window; its "Fechar" closes it.
check_f12() {
    key F12
    if wait_for 5 eval '[ -n "$(other_windows)" ]'; then
        count "F12 after $after"
        local side
        side=$(other_windows | head -1)
        sleep 1
        xdotool mousemove --window "$side" $(($(xwininfo -id "$side" | sed -n 's/ *Width: //p') - 50)) 20 click 1
        if wait_for 5 eval "! viewable $side"; then
            after="the sequence search"
        else
            fail "\"Fechar\" did not close the sequence search"
        fi
    else
        fail "F12 did nothing after $after"
    fi
}
# F4: the closing confirmation; Esc keeps the program.
check_f4() {
    window_png "$work/before.png" || true
    key F4
    if wait_for 5 changed_from "$work/before.png"; then
        count "F4 after $after"
    else
        fail "F4 did nothing after $after"
    fi
    key Escape
    sleep 1
    alive || fail "Esc on the closing confirmation ended the program"
}

# The job printed last against the store's rows of the attendance.
compare_job() { # attendance job-file what
    pdftotext -layout "$2" "$work/job.txt"
    if store compare "$1" "$work/job.txt" >"$work/compare.txt"; then
        count "rows compared"
        echo "    $3: $(cat "$work/compare.txt")"
    else
        fail "$3: printed rows differ from the store: $(tr '\n' ';' <"$work/compare.txt")"
        cp "$work/job.txt" "$SHOTS/attendance-$1.txt"
    fi
}

expected_jobs=0
check_jobs() { # what
    local now
    now=$(jobs)
    [ "$now" = "$expected_jobs" ] || fail "$1: $((now - expected_jobs)) job(s) more than expected on the queue"
    expected_jobs=$now
}

# ---- one attendance ---------------------------------------------------------------
# finalize <n> <preview 0/1> [pause]: sales, F5, the click on "FINALIZAR", the
# print or the preview, the rows.
finalize() {
    local n=$1 preview=$2 pause=${3:-} sales=$((1 + $1 % 3)) clicks=$((1 + $1 % 2)) before
    "$BIN/marvendo-demo" simulate "$work" --count "$sales" --every 1 >/dev/null
    check_f5
    sleep 7 # two polls: the sales are listed
    before=$(attendances)
    [ -z "$pause" ] || cupsdisable "$QUEUE"
    click 160 145 "$clicks"
    if ! wait_for 30 is attendances $((before + 1)); then
        fail "round $n: the finalization recorded no attendance"
        [ -z "$pause" ] || cupsenable "$QUEUE"
        return
    fi
    local numero
    numero=$(last_attendance)
    if [ -n "$pause" ]; then
        "$pause" "$n"
    elif [ "$preview" = 1 ]; then
        if wait_for 20 named_window "Visualizar" >/dev/null; then
            local preview_window
            preview_window=$(named_window "Visualizar")
            # Esc on the main window minimizes it, as a person's early Esc
            # would: the key waits for the preview to have the focus.
            wait_for 10 eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$preview_window" ]' ||
                fail "round $n: the preview never took the focus"
            sleep 0.3
            key Escape
            if wait_for 5 eval "! viewable $preview_window" && main_window >/dev/null; then
                count "finalization with preview"
                after="a preview closed by Esc"
            else
                fail "round $n: Esc did not close the preview"
                after="a preview left open"
            fi
        else
            fail "round $n: no preview"
        fi
    else
        if wait_for 30 jobs_above "$expected_jobs"; then
            expected_jobs=$((expected_jobs + 1))
            count "finalization printed directly"
            after="a direct print"
        else
            fail "round $n: nothing printed"
        fi
    fi
    wait_for 20 is terminal_status 0 || fail "round $n: the terminal stayed busy after the finalization"
    [ "$(attendances)" = $((before + 1)) ] || fail "round $n: $(($(attendances) - before)) attendances for one finalization"
    [ "$clicks" = 1 ] || count "double click on FINALIZAR"
    echo "round $n: attendance $numero, $sales new sale(s), $clicks click(s), $after"
    if [ "$after" = "a direct print" ] || [ -n "$pause" ]; then
        compare_job "$numero" "$(newest_job)" "round $n"
    fi
    check_jobs "round $n"
}

# F6 and a click on "DESLOGAR" while the print waits on a stopped queue:
# nothing until the job is printed, then the operator is signed out.
sign_out_during_print() {
    local n=$1
    wait_for 20 lpstat -o "$QUEUE" >/dev/null || true
    key F6
    click 56 13
    sleep 3
    [ "$(terminal_rows)" = 1 ] || fail "round $n: signed out in the middle of a print"
    cupsenable "$QUEUE"
    if wait_for 30 jobs_above "$expected_jobs"; then
        expected_jobs=$((expected_jobs + 1))
    else
        fail "round $n: the held job never printed"
    fi
    after="a print with a sign-out waiting"
    if wait_for 10 is terminal_rows 0; then
        count "sign-out held during a print"
        sleep 2
        [ -z "$(other_windows)" ] || fail "round $n: a window over the sign-in after the print"
        sign_in
    else
        # Refused rather than held: the operator signs out now.
        count "sign-out refused during a print"
        check_f6
    fi
}

# A double click on "Reimpressão" for the newest attendance: one job.
reprint() {
    local numero
    numero=$(last_attendance)
    click 106 47 # "Consultas"
    sleep 1
    click 60 136 # "Filtrar"
    sleep 2
    click 60 186 # the newest attendance
    sleep 1
    click 170 136 2 # "Reimpressão", twice
    if wait_for 30 jobs_above "$expected_jobs"; then
        expected_jobs=$((expected_jobs + 1))
        sleep 4 # a second report would follow the first one's job
        count "reprint by double click"
        after="a reprint"
        compare_job "$numero" "$(newest_job)" "reprint of $numero"
    else
        fail "the reprint printed nothing"
    fi
    check_jobs "reprint of $numero"
    click 37 47 # "Principal"
    sleep 1
}

# The store file moved away while the terminal polls, then back.
outage() {
    check_f5
    local f
    for f in "$STORE" "$STORE-wal" "$STORE-shm"; do [ ! -e "$f" ] || mv "$f" "$f.away"; done
    sleep 8
    alive || fail "the program ended during the outage"
    [ ! -e "$STORE" ] || fail "an empty store was made during the outage"
    window_png "$SHOTS/outage.png" || true
    for f in "$STORE" "$STORE-wal" "$STORE-shm"; do [ ! -e "$f.away" ] || mv "$f.away" "$f"; done
    # A message about the lost store, if one came up, is answered.
    sleep 4 # a poll on the store that is back
    [ -z "$(other_windows)" ] || key Return
    count "store outage"
    after="a store outage"
    # Signing out needs the store again.
    check_f6
}

end_program() {
    key F4
    sleep 1
    key Return
    if wait_for 20 eval '! alive'; then
        count "F4 and Enter after $after"
        wait "$pid" || fail "the program ended with status $?"
    else
        fail "F4 and Enter did not end the program after $after"
        kill "$pid" 2>/dev/null || true
    fi
    [ "$(terminal_rows)" = 0 ] || fail "the terminal row stayed after the end"
}

# ---- the run -----------------------------------------------------------------------
mkdir -p "$SPOOL" 2>/dev/null || true
expected_jobs=$(jobs)
started=$SECONDS
direct=$((ROUNDS - ROUNDS / 3))
echo "counter soak: $BUILD, $ROUNDS rounds ($direct printed directly), queue $QUEUE, display $DISPLAY"

after_keys() { # round: one of F6, F12, F4 after its print
    case $(($1 % 3)) in
    1) check_f5 && check_f6 ;;
    2) check_f12 ;;
    0) check_f4 ;;
    esac
}

start_program 0
for n in $(seq 1 "$direct"); do
    alive || break
    if [ "$n" = 2 ]; then
        outage
        finalize "$n" 0 sign_out_during_print
    else
        finalize "$n" 0
    fi
    after_keys "$n"
    [ "$n" != 1 ] || reprint
done
alive && check_f5 && end_program

start_program 1
for n in $(seq $((direct + 1)) "$ROUNDS"); do
    alive || break
    finalize "$n" 1
    after_keys "$n"
done
alive && check_f5 && end_program

# ---- the summary --------------------------------------------------------------------
echo
echo "counter soak: $((SECONDS - started)) s"
required=("sign-in" "finalization printed directly" "finalization with preview" "double click on FINALIZAR"
    "rows compared" "reprint by double click" "store outage"
    "F5 after a direct print" "F5 after a preview closed by Esc" "F5 after a reprint" "F6 after a store outage"
    "F6 after *" "F12 after *" "F4 after *" "F4 and Enter after *")
for k in "${!seen[@]}"; do printf '  %-50s %s\n' "$k" "${seen[$k]}"; done | sort
for pattern in "${required[@]}"; do
    found=
    for k in "${!seen[@]}"; do
        # shellcheck disable=SC2053 # the pattern is a glob
        [[ $k == $pattern ]] && found=1
    done
    [ -n "$found" ] || fail "never happened: $pattern"
done
[ -n "${seen["sign-out held during a print"]:-}${seen["sign-out refused during a print"]:-}" ] ||
    fail "never happened: a sign-out during a print"
if [ "$problems" -gt 0 ]; then
    echo "counter soak: $problems problem(s); screenshots in $SHOTS"
    exit 1
fi
echo "counter soak: no problems"
