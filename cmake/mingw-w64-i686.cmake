# Cross toolchain: 32-bit x86 Windows through mingw-w64 (posix threading
# model), as setup programs ship so that they run on 32- and 64-bit Windows;
# tests run under wine through the emulator wrapper (scripts/wine/run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
get_filename_component(qel_wine_run ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine/run.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${qel_wine_run})
