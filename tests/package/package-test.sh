#!/usr/bin/env bash
# Makes the .deb from the build, checks what it declares, unpacks it with
# dpkg -x into a scratch folder and runs the installed module from there
# with no display at all: --version and --help must answer.
set -euo pipefail

BUILD=$1
SOURCE=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "package: $*" >&2
    exit 1
}

deb=$("$SOURCE/scripts/make-deb.sh" "$BUILD" "$WORK/out" | tail -n1)
[ -f "$deb" ] || fail "no package made"
version=$("$BUILD/bin/marvendo" --version | head -n1)
case "$(basename "$deb")" in
    marvendo_${version#V. }_*.deb) ;;
    *) fail "package name $(basename "$deb") does not carry $version" ;;
esac

# Computed and named dependencies both present.
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libqt6core6 libqt6widgets6 libqt6network6 libcups2 libssl3 libarchive13 libqt6sql6-sqlite \
    libqt6sql6-odbc unixodbc tdsodbc; do
    grep -qw -- "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

root="$WORK/root"
dpkg -x "$deb" "$root"
for file in opt/marvendo/bin/marvendo opt/marvendo/bin/marvendo-updater opt/marvendo/bin/marvendo-publish \
    opt/marvendo/bin/marvendo-demo; do
    [ -x "$root/$file" ] || fail "$file missing or not executable"
done
[ "$(readlink "$root/usr/bin/marvendo")" = /opt/marvendo/bin/marvendo ] || fail "/usr/bin/marvendo is no link"
desktop="$root/usr/share/applications/marvendo.desktop"
[ -f "$desktop" ] || fail "no menu entry"
grep -qx 'Exec=/opt/marvendo/bin/marvendo' "$desktop" || fail "menu entry starts something else"
[ -f "$root/usr/share/icons/hicolor/64x64/apps/marvendo.png" ] || fail "no icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "menu entry invalid"
fi
dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -qx './postinst' || fail "no postinst"

# No display, no platform named: a window would abort the program.
bare=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
answer=$("${bare[@]}" "$root/opt/marvendo/bin/marvendo" --version) || fail "--version failed"
[ "$(head -n1 <<<"$answer")" = "$version" ] || fail "--version said: $answer"
help=$("${bare[@]}" "$root/opt/marvendo/bin/marvendo" --help) || fail "--help failed"
grep -q '^Uso: marvendo' <<<"$help" || fail "--help said: $help"
grep -q -- '--pasta-dados' <<<"$help" || fail "--help lacks --pasta-dados"
# The installed program finds what it loads late (the network module) in its own folder.
QT_QPA_PLATFORM=offscreen "$root/opt/marvendo/bin/marvendo" --self-check >/dev/null 2>"$WORK/self-check.txt" ||
    fail "self-check of the installed program failed: $(tail -n1 "$WORK/self-check.txt")"
echo "package: $(basename "$deb") unpacked, $version answers"
