# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (POSIX threads:
# std::thread and std::mutex need them). Libraries come from MinGW's own root
# and from the folder scripts/windows-build.sh installs the Windows libraries into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT MARVENDO_WIN_PREFIX)
  if(DEFINED ENV{MARVENDO_WIN_CACHE})
    set(MARVENDO_WIN_PREFIX "$ENV{MARVENDO_WIN_CACHE}")
  else()
    set(MARVENDO_WIN_PREFIX "$ENV{HOME}/.cache/marvendo/qt-6.4.2-mingw")
  endif()
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARVENDO_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${MARVENDO_WIN_PREFIX}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
