#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Pelorin's Windows installer, build-windows/pelorin-<version>-setup.exe: pelorin.exe
# cross-built with a static Qt (see tools/windows-build.sh), then packed by NSIS.
#   bash tools/windows-installer.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/windows-build.sh" installer
setup=$(echo "$root"/build-windows/pelorin-*-setup.exe)
echo "installer: $setup ($(($(stat -c %s "$setup") / 1024)) KiB)"
