#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Packs the installer: pelorin.exe stripped, the licence with Windows' line ends (its page shows
# the text as it is), both through installer.nsi with NSIS, with the welcome page's picture
# (tools/draw_installer_picture.sh draws it).
#   make_installer.sh <pelorin.exe> <strip> <version> <icon> <licence> <picture> <stage folder>
#                     <setup.exe>
set -euo pipefail

exe=$1 strip=$2 version=$3 icon=$4 licence=$5 picture=$6 stage=$7 setup=$8
command -v makensis >/dev/null ||
    { echo "makensis is missing: bash tools/install_missing.sh nsis" >&2; exit 1; }
rm -rf "$stage"
mkdir -p "$stage"
"$strip" -o "$stage/pelorin.exe" "$exe"
sed 's/$/\r/' "$licence" >"$stage/LICENSE.txt"
makensis -V2 -DVERSION="$version" -DEXE="$stage/pelorin.exe" -DICON="$icon" \
    -DLICENSE="$stage/LICENSE.txt" -DPICTURE="$picture" -DOUTFILE="$setup" "$(dirname "${BASH_SOURCE[0]}")/installer.nsi"
