#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds Pelorin's Windows installer, build-windows/pelorin-<version>-setup.exe: pelorin.exe
# cross-built with a static Qt (see tools/windows-build.sh), then packed by NSIS.
#   bash tools/windows-installer.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/install_missing.sh" nsis
bash "$root/tools/windows-build.sh" pelorin

build="$root/build-windows"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
stage="$build/installer"
rm -rf "$stage"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/pelorin.exe" "$build/src/pelorin.exe"
# The licence page shows the text as it is; Windows wants its line ends.
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
setup="$build/pelorin-$version-setup.exe"
makensis -V2 -DVERSION="$version" -DEXE="$stage/pelorin.exe" \
    -DICON="$root/assets/icons/pelorin.ico" -DLICENSE="$stage/LICENSE.txt" -DOUTFILE="$setup" \
    "$root/packaging/windows/installer.nsi"
echo "installer: $setup ($(($(stat -c %s "$setup") / 1024)) KiB)"
