#!/usr/bin/env bash
# Runs the Windows build (scripts/windows-build.sh) under Wine and Xvfb, in a
# Wine prefix of its own (build-windows/wine): the version, the demo store,
# the window signed in, an attendance opened with F5 and finalized into the
# report's preview, the Windows tests, the
# start-with-the-system value in Wine's registry. Exit status 1 at the first
# step that fails; a screenshot lands in build-windows/smoke/windows-wine.png.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${MARVENDO_WIN_BUILD:-$ROOT/build-windows}
CACHE=${MARVENDO_WIN_CACHE:-$HOME/.cache/marvendo/qt-6.4.2-mingw}
DIST=$BUILD/dist
WORK=$BUILD/smoke
# The picture in docs/ is refreshed only when asked:
# WINDOWS_SMOKE_SHOT=docs/windows-wine.png scripts/windows-smoke.sh
SHOT=${WINDOWS_SMOKE_SHOT:-$WORK/windows-wine.png}
HOST=x86_64-w64-mingw32

say() { echo "windows-smoke: $*"; }
fail() {
    say "FAILED: $*"
    exit 1
}

for tool in wine wineserver Xvfb openbox xdotool import; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/windows-build.sh deps installs it)"
done
[ -x "$DIST/marvendo.exe" ] || fail "no $DIST/marvendo.exe: run scripts/windows-build.sh first"

export WINEPREFIX=$BUILD/wine WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko download offers: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WORK"
mkdir -p "$WORK" "$(dirname "$SHOT")"

# A display of our own, with a window manager so that focus and keys behave
# as on a desktop.
display=
for n in $(seq 91 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=:$n
        break
    fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
xvfb=$!
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
openbox >"$WORK/openbox.log" 2>&1 &
pids+=($!)

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    say "making the Wine prefix $WINEPREFIX"
    wineboot -i >"$WORK/wineboot.log" 2>&1 || fail "wineboot (see $WORK/wineboot.log)"
fi
# The window runs on Windows' own platform: no offscreen value left in
# the prefix by an interrupted test run.
wine reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM /f >/dev/null 2>&1 || true
wineserver -w

win() { winepath -w "$1" 2>/dev/null; }

# MinGW's runtime and the cache's DLLs for the tests; the program's folder
# carries its own.
WINEPATH="$(win "$CACHE/bin");$(win "$(dirname "$($HOST-g++-posix -print-libgcc-file-name)")");$(win "/usr/$HOST/lib")"
export WINEPATH

# --- 1. the version, without a window --------------------------------------------
# The first line is the version (a second one offers the updater the self-check).
version=$(wine "$DIST/marvendo.exe" --version 2>"$WORK/version.err" | tr -d '\r' | head -1)
expected="V. $(sed -n 's/^project(Marvendo VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[ "$version" = "$expected" ] || fail "marvendo.exe --version said '$version', not '$expected'"
say "marvendo.exe --version: $version"

# --- 2. the demo store ----------------------------------------------------------------
DEMO=$WORK/demo
wine "$DIST/marvendo-demo.exe" init "$(win "$DEMO")" >"$WORK/demo-init.log" 2>&1 \
    || { cat "$WORK/demo-init.log"; fail "marvendo-demo.exe init"; }
grep -q 'Loja de demonstração pronta' "$WORK/demo-init.log" || fail "the demo did not say it is ready"
[ -f "$DEMO/Quintrel/Banco/Parametros.db" ] || fail "the demo wrote no parameters file under $DEMO"
[ ! -e "$WINEPREFIX/drive_c/Quintrel" ] || fail "the demo wrote into C:\\Quintrel"
say "demo store seeded in $DEMO/Quintrel"

# --- 3. the window: sign in, F5, a screenshot ----------------------------------------
XDG_DATA_HOME=$(win "$DEMO") wine "$DIST/marvendo.exe" >"$WORK/window.log" 2>&1 &
pids+=($!)
window=
for _ in $(seq 120); do
    window=$(xdotool search --onlyvisible --name '^Marvendo$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.5
done
[ -n "$window" ] || { import -window root "$WORK/no-window.png" || true; fail "the window did not show (see $WORK/window.log)"; }
say "window shown"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 1
# The demo's salesperson FERNANDA: code 10, password 2468.
xdotool type --delay 80 '10'
xdotool key Tab
xdotool type --delay 80 '2468'
xdotool key Return
signed=
for _ in $(seq 60); do
    signed=$(xdotool search --onlyvisible --name 'FERNANDA' 2>/dev/null | head -1) && [ -n "$signed" ] && break
    sleep 0.5
done
[ -n "$signed" ] || { import -window root "$WORK/no-sign-in.png" || true; fail "no sign-in: the title never named FERNANDA"; }
say "signed in as FERNANDA"
# F5 opens an attendance: the poll (every 3 s) lists the day's sequences and
# the panel turns into FINALIZAR SEQUENCIA(S).
xdotool key --window "$signed" F5
sleep 10
import -window root "$SHOT"
# A click on that panel finalizes: the demo's terminal shows the report in
# Qt's preview (Portuguese when Qt's translations loaded).
xdotool mousemove --window "$signed" 150 145 click 1
preview=
for _ in $(seq 60); do
    preview=$(xdotool search --onlyvisible --name 'Visualiza|Preview|Imprimir|Print' 2>/dev/null | head -1) \
        && [ -n "$preview" ] && break
    sleep 0.5
done
if [ -z "$preview" ]; then
    import -window root "$WORK/no-preview.png" || true
    fail "finalizing showed no report preview (see $SHOT and $WORK/no-preview.png)"
fi
sleep 2
import -window root "$WORK/preview.png"
title=$(xdotool getwindowname "$preview")
say "the finalization opened '$title'"
case $title in
*Visualiza*) ;;
*) fail "the preview's title is not Portuguese: Qt's translations did not load" ;;
esac
xdotool key Escape 2>/dev/null || true
say "screenshot: $SHOT"
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

# --- 4. the Windows tests --------------------------------------------------------------
say "running the Windows tests under Wine"
# Wine hands no QT_* variable of the Unix environment to Windows programs:
# the tests' offscreen platform goes through the prefix's own environment.
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f >/dev/null 2>&1
status=0
ctest --test-dir "$BUILD" --output-on-failure --timeout 600 >"$WORK/ctest.log" 2>&1 || status=$?
wine reg delete 'HKCU\Environment' /v QT_QPA_PLATFORM /f >/dev/null 2>&1 || true
tail -15 "$WORK/ctest.log"
[ "$status" -eq 0 ] && grep -q '100% tests passed' "$WORK/ctest.log" || fail "Windows tests (see $WORK/ctest.log)"

# --- 5. start with the system, from outside the program ----------------------------------
# windows_platform wrote and removed the value through the program's code;
# here Wine's own reg.exe sees nothing left behind.
if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v Marvendo >/dev/null 2>&1; then
    fail "a Marvendo value is left under HKCU\\...\\Run"
fi
say "Run key clean after the autostart test"
say "done"
