#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Races the single instance's start check: builds tools/single_instance_race.cpp against the
# program's own single-instance sources and the preloaded delay (tools/slow_lock_calls.c), then
# runs it for each kind of lock, every start together and with the first one stopped midway.
# Needs g++, gcc and qt6-base-dev. Exits non-zero when any round did not end with one holder.
#
#   bash tools/single-instance-race.sh [ROUNDS [STARTS [KIND...]]]   (1000, 8, every kind)
#
# SLOW_LOCK_MS sets the longest delay of each file call on the lock (50 ms when unset). Run as
# root, the starts run as nobody (65534), so that a lock's mode binds them and locks of root's
# can be left; otherwise as the user running it, without the kinds that need root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-1000}
starts=${2:-8}
shift $(($# < 2 ? $# : 2))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"

gcc -O2 -Wall -Wextra -shared -fPIC "$root/tools/slow_lock_calls.c" -o "$work/slow_lock_calls.so" -ldl
# shellcheck disable=SC2046 # pkg-config's words are meant to split
g++ -O2 -std=c++20 -Wall -Wextra -fPIC -I"$root/src" "$root/tools/single_instance_race.cpp" \
    "$root/src/platform/single_instance.cpp" "$root/src/platform/single_instance_posix.cpp" \
    "$root/src/platform/knock.cpp" "$root/src/platform/knock_posix.cpp" \
    $(pkg-config --cflags --libs Qt6Core) \
    -o "$work/single_instance_race"

user=()
kinds=(none empty dead foreign readonly)
if [ "$(id -u)" = 0 ]; then
    user=(--user 65534)
    kinds+=(roots rootsalone)
fi
if [ $# -gt 0 ]; then
    kinds=("$@")
fi

failed=0
for kind in "${kinds[@]}"; do
    for stop in "" --stop; do
        "$work/single_instance_race" --kind "$kind" --rounds "$rounds" --starts "$starts" \
            --preload "$work/slow_lock_calls.so" --folder "$work" "${user[@]}" $stop || failed=1
    done
done
exit $failed
