#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs those of the given Debian packages that are not installed yet, with sudo when not
# root, so a second run costs nothing. @name stands for a group of tools/packages, which may
# name other groups.
#   bash tools/install_missing.sh <package or @group>...
set -euo pipefail

list=$(dirname "${BASH_SOURCE[0]}")/packages
wanted=()
add() {
    local name=$1 group members
    if [[ $name != @* ]]; then
        wanted+=("$name")
        return
    fi
    group=$(awk -v group="${name#@}" '$1 == group { $1 = ""; print }' "$list")
    [ -n "$group" ] || { echo "install_missing: no group ${name#@} in $list" >&2; exit 2; }
    read -r -a members <<<"$(tr '\n' ' ' <<<"$group")"
    for member in "${members[@]}"; do
        add "$member"
    done
}
for name in "$@"; do
    add "$name"
done

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        [[ " ${missing[*]} " == *" $package "* ]] || missing+=("$package")
    fi
done
((${#missing[@]} > 0)) || exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
# Another install may be running (a second build, a helper): wait for it rather than fail.
lock_wait=(-o DPkg::Lock::Timeout=900)
"${sudo_cmd[@]}" apt-get "${lock_wait[@]}" update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get "${lock_wait[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}"
