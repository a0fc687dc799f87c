#!/usr/bin/env bash
# Builds Marvendo for 64-bit Windows on Debian 12: MinGW-w64, a minimal Qt
# 6.4.2 and the libraries the program needs (SQLite, OpenSSL, libarchive,
# QCoro), all cross-built from Debian's source packages into a cache that
# later runs reuse, then the program into build-windows/ and a runnable
# folder build-windows/dist/ (run it under Wine with scripts/windows-smoke.sh).
#
#   scripts/windows-build.sh            everything still missing, then Marvendo
#   scripts/windows-build.sh STAGE...   only those stages, in the order given:
#     deps sources sqlite qt openssl libarchive qcoro marvendo dist
#
# MARVENDO_WIN_CACHE   where the Windows libraries go (~/.cache/marvendo/qt-6.4.2-mingw)
# MARVENDO_WIN_SRC     sources and build trees (~/.cache/marvendo/src-mingw)
# WINDOWS_BUILD_JOBS   parallel jobs (2)
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CACHE=${MARVENDO_WIN_CACHE:-$HOME/.cache/marvendo/qt-6.4.2-mingw}
SRC=${MARVENDO_WIN_SRC:-$HOME/.cache/marvendo/src-mingw}
JOBS=${WINDOWS_BUILD_JOBS:-2}
BUILD=${MARVENDO_WIN_BUILD:-$ROOT/build-windows}
# The cache's build trees name their toolchain file: a copy in the cache,
# so that they outlive the checkout that made them.
TOOLCHAIN=$SRC/windows-toolchain.cmake
HOST=x86_64-w64-mingw32
# Heavy work yields to everything else on the machine.
LOW=(nice -n 19 ionice -c3)

export MARVENDO_WIN_CACHE=$CACHE
mkdir -p "$SRC"
cmp -s "$ROOT/scripts/windows-toolchain.cmake" "$TOOLCHAIN" || cp "$ROOT/scripts/windows-toolchain.cmake" "$TOOLCHAIN"
say() { echo "windows-build: $*"; }
stamp() { echo "$CACHE/.built-$1"; }
done_already() { [ -f "$(stamp "$1")" ]; }
mark_done() { mkdir -p "$CACHE" && date -u +%FT%TZ >"$(stamp "$1")"; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# --- what Debian provides --------------------------------------------------
PACKAGES=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    cmake ninja-build make perl dpkg-dev tcl
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libsqlite3-dev qcoro-qt6-dev
    wine wine64 xvfb xauth xdotool openbox imagemagick poppler-utils python3
)

stage_deps() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
        say "adding deb-src to the apt sources"
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            as_root sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
        else
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | as_root tee /etc/apt/sources.list.d/marvendo-src.list >/dev/null
        fi
        as_root apt-get update -qq
    fi
    if [ "${#missing[@]}" -gt 0 ]; then
        say "installing ${missing[*]}"
        as_root apt-get update -qq
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Debian's sources of the very versions the Linux build uses.
fetch_source() { # package directory-glob
    local pkg=$1 glob=$2
    mkdir -p "$SRC"
    if ! compgen -G "$SRC/$glob" >/dev/null; then
        say "fetching the source of $pkg" >&2
        # A security update's source can be missing from a mirror: older
        # versions apt knows of are tried in turn.
        local v
        for v in $(apt-cache showsrc "$pkg" | sed -n 's/^Version: //p' | sort -rVu); do
            (cd "$SRC" && apt-get source -qq --only-source "$pkg=$v" >/dev/null 2>&1) && break
        done
    fi
    compgen -G "$SRC/$glob" | head -1 | grep . || { say "apt-get source $pkg failed" >&2; exit 1; }
}

stage_sources() {
    fetch_source qt6-base 'qt6-base-6.4.2*/' >/dev/null
    fetch_source sqlite3 'sqlite3-3*/' >/dev/null
    fetch_source openssl 'openssl-3*/' >/dev/null
    fetch_source libarchive 'libarchive-3*/' >/dev/null
    fetch_source qcoro 'qcoro-0.8*/' >/dev/null
}

# --- SQLite: one DLL shared by Qt's QSQLITE driver and the program ----------
stage_sqlite() {
    done_already sqlite && return 0
    local dir out
    dir=$(fetch_source sqlite3 'sqlite3-3*/')
    out=$SRC/build-sqlite
    rm -rf "$out" && mkdir -p "$out"
    if [ ! -f "$dir/sqlite3.c" ]; then
        # The source tree makes its amalgamation with the host's tclsh.
        (cd "$out" && "$dir/configure" -q >/dev/null && "${LOW[@]}" make -s sqlite3.c >/dev/null)
        AMALG=$out
    else
        AMALG=$dir
    fi
    say "building SQLite"
    # The options Debian builds its libsqlite3 with that the program relies on.
    local defs=(-DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_JSON1
        -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_ENABLE_DBSTAT_VTAB
        -DSQLITE_SECURE_DELETE -DSQLITE_THREADSAFE=1 -DSQLITE_MAX_SCHEMA_RETRY=25
        "-DSQLITE_API=__declspec(dllexport)")
    "${LOW[@]}" $HOST-gcc-posix -O2 "${defs[@]}" -shared -o "$out/libsqlite3-0.dll" "$AMALG/sqlite3.c" \
        -Wl,--out-implib,"$out/libsqlite3.dll.a"
    mkdir -p "$CACHE/bin" "$CACHE/lib" "$CACHE/include"
    cp "$out/libsqlite3-0.dll" "$CACHE/bin/"
    cp "$out/libsqlite3.dll.a" "$CACHE/lib/"
    cp "$AMALG/sqlite3.h" "$AMALG/sqlite3ext.h" "$CACHE/include/"
    mark_done sqlite
}

# --- Qt 6.4.2, only what the program uses -----------------------------------
stage_qt() {
    done_already qt && return 0
    local dir out
    dir=$(fetch_source qt6-base 'qt6-base-6.4.2*/')
    out=$SRC/build-qt
    mkdir -p "$out"
    if [ ! -f "$out/build.ninja" ]; then
        say "configuring Qt"
        "${LOW[@]}" cmake -S "$dir" -B "$out" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMARVENDO_WIN_PREFIX="$CACHE" \
            -DCMAKE_INSTALL_PREFIX="$CACHE" -DCMAKE_BUILD_TYPE=Release \
            -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
            -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
            -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF \
            -DINPUT_openssl=no -DFEATURE_openssl=OFF -DFEATURE_schannel=ON \
            -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_odbc=ON \
            -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_db2=OFF \
            -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF \
            -DFEATURE_opengl=ON -DFEATURE_opengl_desktop=ON -DFEATURE_vulkan=OFF \
            -DFEATURE_dbus=OFF -DFEATURE_tabletevent=OFF -DFEATURE_accessibility=OFF \
            -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_sql_model=ON \
            -DFEATURE_gssapi=OFF -DFEATURE_brotli=OFF -DFEATURE_zstd=OFF \
            -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF \
            -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
            -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_md4c=OFF \
            -DFEATURE_directwrite3=ON -DFEATURE_imageformat_bmp=ON \
            -DFEATURE_gif=OFF -DFEATURE_ico=ON -DFEATURE_jpeg=OFF -DFEATURE_direct2d=ON \
            -DFEATURE_tuiotouch=OFF -DFEATURE_vnc=OFF -DFEATURE_linuxfb=OFF \
            -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF \
            -DFEATURE_networklistmanager=OFF -DFEATURE_sctp=OFF \
            -DSQLite3_INCLUDE_DIR="$CACHE/include" -DSQLite3_LIBRARY="$CACHE/lib/libsqlite3.dll.a" \
            >"$out/configure.log" 2>&1 || { tail -40 "$out/configure.log"; exit 1; }
        grep -iE 'SQLite|ODBC|Schannel|OpenGL|Accessibility' "$out/configure.log" | head -20 || true
    fi
    say "building Qt (log: $out/build.log)"
    "${LOW[@]}" cmake --build "$out" -j"$JOBS" >>"$out/build.log" 2>&1 || { tail -40 "$out/build.log"; exit 1; }
    "${LOW[@]}" cmake --install "$out" >"$out/install.log" 2>&1 || { tail -20 "$out/install.log"; exit 1; }
    mark_done qt
}

# --- OpenSSL: libcrypto for the update's Ed25519 signatures ---------------
stage_openssl() {
    done_already openssl && return 0
    local dir out
    dir=$(fetch_source openssl 'openssl-3*/')
    out=$SRC/build-openssl
    mkdir -p "$out"
    say "building OpenSSL (log: $out/build.log)"
    # Only libcrypto is used; TLS goes through Windows' own Schannel in Qt.
    # A configured tree is kept: an interrupted build goes on where it stopped.
    if [ ! -f "$out/Makefile" ]; then
        (cd "$out" && "${LOW[@]}" perl "$dir/Configure" mingw64 shared no-tests no-engine no-legacy \
            no-module no-dso no-ssl3 no-comp no-ui-console \
            CC=$HOST-gcc-posix AR=$HOST-ar RANLIB=$HOST-ranlib RC=$HOST-windres \
            --prefix="$CACHE" --libdir=lib >configure.log 2>&1) || { tail -20 "$out/configure.log"; rm -f "$out/Makefile"; exit 1; }
    fi
    (cd "$out" && "${LOW[@]}" make -j"$JOBS" build_libs >>build.log 2>&1) || { tail -30 "$out/build.log"; exit 1; }
    (cd "$out" && make install_dev install_runtime_libs >install.log 2>&1) || { tail -20 "$out/install.log"; exit 1; }
    mark_done openssl
}

# --- libarchive: reads and writes the update packages (tar.gz) -------------
stage_libarchive() {
    done_already libarchive && return 0
    local dir out
    dir=$(fetch_source libarchive 'libarchive-3*/')
    out=$SRC/build-libarchive
    mkdir -p "$out"
    say "building libarchive"
    # gzip through MinGW's zlib (Debian's libz-mingw-w64); every other codec off.
    # Its configure runs one test program (is zlib built with ZLIB_WINAPI?):
    # under Wine, as without an emulator CMake 3.25 crashes on that check.
    [ -f "$out/build.ninja" ] || WINEPREFIX=$SRC/wine-configure WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
        "${LOW[@]}" cmake -S "$dir" -B "$out" -G Ninja -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
        -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMARVENDO_WIN_PREFIX="$CACHE" \
        -DCMAKE_INSTALL_PREFIX="$CACHE" -DCMAKE_BUILD_TYPE=Release \
        -DENABLE_ZLIB=ON -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF \
        -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_BZip2=OFF -DENABLE_LZ4=OFF -DENABLE_LZO=OFF \
        -DENABLE_LIBB2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF \
        -DENABLE_ICONV=OFF -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_CNG=ON \
        -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_INSTALL=ON \
        >"$out/configure.log" 2>&1 || { tail -30 "$out/configure.log"; exit 1; }
    "${LOW[@]}" cmake --build "$out" -j"$JOBS" --target archive >"$out/build.log" 2>&1 \
        || { tail -30 "$out/build.log"; exit 1; }
    # Only the DLL, its import library and the two public headers.
    mkdir -p "$CACHE/bin" "$CACHE/lib" "$CACHE/include"
    find "$out" -name 'libarchive.dll' -exec cp {} "$CACHE/bin/" \;
    find "$out" -name 'libarchive.dll.a' -exec cp {} "$CACHE/lib/" \;
    [ -f "$CACHE/bin/libarchive.dll" ] && [ -f "$CACHE/lib/libarchive.dll.a" ] || { say "libarchive built no DLL"; exit 1; }
    cp "$dir"/libarchive/archive.h "$dir"/libarchive/archive_entry.h "$CACHE/include/"
    cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$CACHE/bin/" 2>/dev/null \
        || cp /usr/x86_64-w64-mingw32/bin/zlib1.dll "$CACHE/bin/"
    mark_done libarchive
}

# --- QCoro 0.8: the window's reactions are coroutines ----------------------
QT_HOST_ARGS=(-DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

stage_qcoro() {
    done_already qcoro && return 0
    local dir out
    out=$SRC/build-qcoro
    rm -rf "$out" && mkdir -p "$out"
    if dir=$(fetch_source qcoro 'qcoro-0.8*/' 2>/dev/null); then
        say "building QCoro's Coro and Core parts"
        "${LOW[@]}" cmake -S "$dir" -B "$out" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMARVENDO_WIN_PREFIX="$CACHE" "${QT_HOST_ARGS[@]}" \
            -DCMAKE_INSTALL_PREFIX="$CACHE" -DCMAKE_BUILD_TYPE=Release -DUSE_QT_VERSION=6 \
            -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DQCORO_BUILD_EXAMPLES=OFF \
            -DQCORO_WITH_QTDBUS=OFF -DQCORO_WITH_QTNETWORK=OFF -DQCORO_WITH_QML=OFF \
            -DQCORO_WITH_QUICK=OFF -DQCORO_WITH_QTWEBSOCKETS=OFF \
            >"$out/configure.log" 2>&1 || { tail -30 "$out/configure.log"; exit 1; }
    else
        # The mirror may not serve qcoro's source (here it answers 404 for
        # the tarball): Debian's headers and the timer awaiter instead.
        say "qcoro's source is not available: QCoro's Core from Debian's headers (scripts/windows/qcoro-core)"
        "${LOW[@]}" cmake -S "$ROOT/scripts/windows/qcoro-core" -B "$out" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMARVENDO_WIN_PREFIX="$CACHE" "${QT_HOST_ARGS[@]}" \
            -DCMAKE_INSTALL_PREFIX="$CACHE" -DCMAKE_BUILD_TYPE=Release \
            >"$out/configure.log" 2>&1 || { tail -30 "$out/configure.log"; exit 1; }
    fi
    "${LOW[@]}" cmake --build "$out" -j"$JOBS" >"$out/build.log" 2>&1 || { tail -30 "$out/build.log"; exit 1; }
    cmake --install "$out" >"$out/install.log" 2>&1 || { tail -20 "$out/install.log"; exit 1; }
    mark_done qcoro
}

# --- Marvendo ----------------------------------------------------------------
stage_marvendo() {
    for part in sqlite qt openssl libarchive; do
        done_already $part || { say "the cache lacks $part: run scripts/windows-build.sh without arguments"; exit 1; }
    done
    # The parameters-file template is made at build time, by this machine.
    local host=$BUILD/host/marvendo_maketemplate
    mkdir -p "$BUILD/host"
    if [ ! -x "$host" ] || [ "$ROOT/tools/maketemplate/maketemplate.cpp" -nt "$host" ]; then
        g++ -O2 -std=c++20 "$ROOT/tools/maketemplate/maketemplate.cpp" -lsqlite3 -o "$host"
    fi
    if [ ! -f "$BUILD/build.ninja" ]; then
        say "configuring Marvendo for Windows"
        "${LOW[@]}" cmake -S "$ROOT" -B "$BUILD" -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DMARVENDO_WIN_PREFIX="$CACHE" "${QT_HOST_ARGS[@]}" \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARVENDO_BENCH=OFF -DCMAKE_CROSSCOMPILING_EMULATOR=wine \
            -DMARVENDO_HOST_MAKETEMPLATE="$host" >"$BUILD/configure.log" 2>&1 \
            || { tail -30 "$BUILD/configure.log"; exit 1; }
    fi
    say "building Marvendo for Windows (log: $BUILD/build.log)"
    "${LOW[@]}" cmake --build "$BUILD" -j"$JOBS" >"$BUILD/build.log" 2>&1 || { grep -B2 -A12 -m3 'error' "$BUILD/build.log" || tail -40 "$BUILD/build.log"; exit 1; }
}

# --- a folder that runs on Windows as it is ----------------------------------
# The program, Qt's DLLs and the plug-ins it loads, Qt's Portuguese texts, the
# libraries and MinGW's runtime; Qt finds them through qt.conf.
stage_dist() {
    local dist=$BUILD/dist
    rm -rf "$dist"
    mkdir -p "$dist"/{platforms,sqldrivers,tls,imageformats,styles,translations}
    cp "$BUILD"/bin/{marvendo,marvendo-updater,marvendo-demo,marvendo-publish}.exe "$dist/"
    # Qt Network's module: marvendo.exe loads it from its own folder at the first update transfer.
    cp "$BUILD"/bin/marvendo-net.dll "$dist/"
    for m in Core Gui Widgets Sql Network PrintSupport; do cp "$CACHE/bin/Qt6$m.dll" "$dist/"; done
    local p=$CACHE/plugins
    cp "$p"/platforms/{qwindows,qoffscreen}.dll "$dist/platforms/"
    cp "$p"/sqldrivers/{qsqlite,qsqlodbc}.dll "$dist/sqldrivers/"
    # Qt 6 prints on Windows from Qt6PrintSupport.dll itself: no plug-in.
    cp "$p"/tls/*.dll "$dist/tls/"
    cp "$p"/imageformats/qico.dll "$dist/imageformats/"
    cp "$p"/styles/*.dll "$dist/styles/" 2>/dev/null || rmdir "$dist/styles"
    cp /usr/share/qt6/translations/qtbase_pt_BR.qm "$dist/translations/"
    cp "$CACHE"/bin/{libsqlite3-0,libarchive,zlib1}.dll "$CACHE"/bin/libcrypto-3-x64.dll "$dist/"
    # MinGW's own runtime, wherever this compiler keeps it.
    local gcc_dir
    gcc_dir=$(dirname "$($HOST-g++-posix -print-libgcc-file-name)")
    cp "$gcc_dir"/libstdc++-6.dll "$gcc_dir"/libgcc_s_seh-1.dll "$dist/"
    cp /usr/$HOST/lib/libwinpthread-1.dll "$dist/"
    printf '[Paths]\nPrefix=.\nPlugins=.\nTranslations=translations\n' >"$dist/qt.conf"
    # The folder is what a terminal runs: no debug information (the build
    # tree keeps the unstripped executables).
    find "$dist" \( -name '*.exe' -o -name '*.dll' \) -exec $HOST-strip --strip-debug {} +
    # Every DLL an executable or plug-in asks for is in the folder or in Windows.
    local missing
    missing=$(find "$dist" -name '*.exe' -o -name '*.dll' | while read -r f; do
        $HOST-objdump -p "$f" | sed -n 's/^\tDLL Name: //p'
    done | sort -u | while read -r dll; do
        # api-ms-win-* names are API sets that Windows (10 and later, as Qt 6
        # needs) and Wine's apisetschema resolve to their own DLLs.
        case ${dll,,} in api-ms-win-* | ext-ms-win-*) continue ;; esac
        [ -e "$dist/$dll" ] || [ -e "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/${dll,,}" ] || echo "$dll"
    done)
    if [ -n "$missing" ]; then
        say "DLLs the folder lacks: $missing"
        exit 1
    fi
    say "runnable folder: $dist ($(du -sh "$dist" | cut -f1))"
}

# ----------------------------------------------------------------------------
# One block read whole before it runs, ending in exit: editing this file
# while a long build runs cannot change what that run does next.
{
    STAGES=("$@")
    [ "${#STAGES[@]}" -gt 0 ] || STAGES=(deps sources sqlite qt openssl libarchive qcoro marvendo dist)
    for s in "${STAGES[@]}"; do
        declare -F "stage_$s" >/dev/null || { say "no stage $s"; exit 2; }
        "stage_$s"
    done
    exit 0
}
