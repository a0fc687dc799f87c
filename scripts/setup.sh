#!/usr/bin/env bash
# Installs the Debian 12 packages Marvendo needs to build, test and run.
# Only what is missing is installed; a second run changes nothing. Run as root.
set -euo pipefail

PACKAGES=(
    # build
    cmake g++ make qt6-base-dev libsqlite3-dev libssl-dev libarchive-dev libcups2-dev unixodbc-dev libbenchmark-dev qcoro-qt6-dev
    libfontconfig-dev
    # the Windows sources' syntax check (scripts/windows-check.sh)
    g++-mingw-w64-x86-64-posix
    # run: Qt's SQL drivers and the ODBC drivers are not pulled in by anything
    libqt6sql6-sqlite libqt6sql6-odbc unixodbc tdsodbc
    # run: Qt's own dialogs in Portuguese (qtbase_pt_BR)
    qt6-translations-l10n
    # tests: a real ODBC driver without a SQL Server, the print system,
    # PDF checks, a display for screenshots, small local servers
    libsqliteodbc sqlite3 cups cups-client cups-daemon poppler-utils xvfb xauth imagemagick
    fonts-dejavu-core fonts-liberation2 python3
    # the Debian package (scripts/package.sh): dependencies computed by
    # dpkg-shlibdeps, executables found by file, the menu entry checked
    dpkg-dev file desktop-file-utils
    # the counter soak: a window manager, keys and clicks as a person sends them
    openbox xdotool x11-utils
)

if [ "$(id -u)" -ne 0 ]; then
    echo "setup.sh: run as root (it installs Debian packages)" >&2
    exit 1
fi

missing=()
for package in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$package")
done

if [ "${#missing[@]}" -gt 0 ]; then
    echo "setup.sh: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q "${missing[@]}"
fi

# The drivers' packages register themselves with unixODBC only when their
# debconf answer allows it; the program and its tests find them by name.
register_driver() {
    local name=$1 template=$2
    if ! odbcinst -q -d -n "$name" >/dev/null 2>&1; then
        odbcinst -i -d -f "$template" >/dev/null
    fi
}
register_driver FreeTDS /usr/share/tdsodbc/odbcinst.ini
register_driver SQLite3 /usr/share/sqliteodbc/unixodbc.ini
