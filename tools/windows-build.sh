#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Pelorin for 64-bit Windows in build-windows/ (the preset windows) with the static
# Qt of tools/build-qt-windows.sh (built there once and cached), installing what is missing first.
#   bash tools/windows-build.sh [target...]   (default: pelorin, the program; all: everything,
#                                              the installer and the suites too)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/install_missing.sh @windows
# Qt's own toolchain file finds the cached Qt and its host tools, then hands over to ours.
PELORIN_QT_WINDOWS=$(bash tools/build-qt-windows.sh)
export PELORIN_QT_WINDOWS
cmake --preset windows >/dev/null
targets=("$@")
((${#targets[@]} > 0)) || targets=(pelorin)
cmake --build --preset windows --target "${targets[@]}"
