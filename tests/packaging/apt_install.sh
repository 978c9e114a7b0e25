#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package installed with apt, as a family would: its menu entry valid and starting a launcher
# that is there, its icon in place, and the program telling its version without a display.
# Usage: apt_install.sh <package> <application id> <version>
set -euo pipefail

deb=$(realpath "$1") app_id=$2 version=$3
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq \
    -o DPkg::Lock::Timeout=900 --reinstall "$deb" >/dev/null
entry=/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry"
launcher=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$launcher" ] || { echo "FAILED: the menu entry starts $launcher, which is missing" >&2; exit 1; }
for icon in 48x48/apps/$app_id.png scalable/apps/$app_id.svg; do
    [ -f "/usr/share/icons/hicolor/$icon" ] ||
        { echo "FAILED: the package's icon $icon is missing" >&2; exit 1; }
done
# No display, as in a terminal over ssh: --version needs none.
said=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 pelorin --version 2>&1 || true)
[ "$said" = "Pelorin $version" ] || { echo "FAILED: pelorin --version said: $said" >&2; exit 1; }
echo "package: installed with apt, menu entry and icon in place, $said"
