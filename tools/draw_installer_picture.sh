#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the picture at the left of the Windows installer's welcome and finish pages
# (packaging/windows/welcome.bmp, 164 x 314, the size NSIS shows): the program's own icon above a
# column of the table, on a pale paper. Needs ImageMagick and fonts-comic-neue.
#   bash tools/draw_installer_picture.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
font=/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf
rows=()
for n in 1 2 3 4 5 6 7 8 9; do
    rows+=(-draw "text 40,$((150 + n * 13)) '$n × 3 = $((n * 3))'")
done
# BMP3 without colour-space chunks: the only kind the installer's page draws.
convert -size 164x314 gradient:'#FFF8E0-#F4D9A0' \
    \( "$root/assets/icons/128x128.png" -resize 100x100 \) -geometry +32+12 -composite \
    -font "$font" -fill '#1E4FA8' -pointsize 26 -gravity north -annotate +0+114 Pelorin \
    -gravity northwest -pointsize 13 -fill '#6A3A10' "${rows[@]}" \
    -type TrueColor -define bmp:format=bmp3 -compress none \
    "BMP3:$root/packaging/windows/welcome.bmp"
