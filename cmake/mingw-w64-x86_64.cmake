# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds for 64-bit Windows with Debian's mingw-w64 compilers:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DPELORIN_GUI=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(pelorin_mingw x86_64-w64-mingw32)
# The -posix compilers: in g++ 12 only their thread model has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${pelorin_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${pelorin_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${pelorin_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${pelorin_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime, libgcc and winpthread go into the executable, so it needs no DLL of the
# compiler's beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
