#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Pelorin for 64-bit Windows in build-windows/ with the static Qt of
# tools/build-qt-windows.sh (built there once and cached), installing what is missing first.
#   bash tools/windows-build.sh [target...]   (default: pelorin, the program)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest)
bash "$root/tools/install_missing.sh" "${packages[@]}"

qt=$(bash "$root/tools/build-qt-windows.sh")
build="$root/build-windows"
# Qt's own toolchain file finds the cached Qt and its host tools, then hands over to ours.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
targets=("$@")
((${#targets[@]} > 0)) || targets=(pelorin)
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
