#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pelorin for Windows, checked on Debian: builds pelorin.exe, its installer and the test suites
# (tools/windows-build.sh all), then runs the tests of label wine (ctest --preset windows): both
# suites once under Wine, what the executable carries and links, and the installed program under
# Wine and Xvfb beside the Linux program, which is built first when missing.
#   bash tools/windows-check.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
bash tools/install_missing.sh @wine @x11
bash tools/windows-build.sh all
[ -x build-release/src/pelorin ] || bash tools/setup.sh build
PELORIN_QT_WINDOWS=$(bash tools/build-qt-windows.sh) ctest --preset windows
