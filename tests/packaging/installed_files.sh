#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What cmake --install puts under a prefix: the program and the menu's launcher, both
# executable, the menu entry, the AppStream metadata, the manual page, the icon at each size and
# scalable, the copyright and the changelog; and the program tells its version without a display.
# Usage: installed_files.sh <prefix> <application id> <version> <icon size>...
set -euo pipefail

prefix=$1 app_id=$2 version=$3
shift 3
failures=0
missing() { echo "FAILED: cmake --install left out $1" >&2; failures=$((failures + 1)); }

files=(bin/pelorin libexec/pelorin/pelorin-launcher share/applications/$app_id.desktop
    share/metainfo/$app_id.metainfo.xml share/man/man1/pelorin.1.gz
    share/icons/hicolor/scalable/apps/$app_id.svg share/doc/pelorin/copyright
    share/doc/pelorin/changelog.gz)
for size in "$@"; do
    files+=("share/icons/hicolor/${size}x$size/apps/$app_id.png")
done
for file in "${files[@]}"; do
    [ -f "$prefix/$file" ] || missing "$file"
done
for program in bin/pelorin libexec/pelorin/pelorin-launcher; do
    [ ! -f "$prefix/$program" ] || [ -x "$prefix/$program" ] ||
        { echo "FAILED: $program is installed but not executable" >&2; failures=$((failures + 1)); }
done
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$prefix/bin/pelorin" \
    --version 2>&1 || true)
[ "$said" = "Pelorin $version" ] ||
    { echo "FAILED: pelorin --version said: $said" >&2; failures=$((failures + 1)); }
echo "installed files: ${#files[@]} looked for (icons at $*), $failures missing or wrong; $said"
[ "$failures" -eq 0 ]
