#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The package is reproducible: one more clean build, in another folder, time zone and umask,
# gives the same bytes as the package given.
# Usage: reproducible.sh <source folder> <package>
set -euo pipefail

root=$1 first=$2
again=$(mktemp -d "${TMPDIR:-/tmp}/pelorin-deb-again-XXXXXX")
trap 'rm -rf "$again"' EXIT
(umask 0002 && TZ=Pacific/Kiritimati bash "$root/tools/setup.sh" deb "$again/build" >"$again/log" 2>&1) ||
    { tail -n 40 "$again/log"; echo "FAILED: the second build of the package failed" >&2; exit 1; }
second=$again/build/${first##*/}
cmp "$first" "$second" ||
    { echo "FAILED: the .deb is not reproducible: $first and $second differ" >&2; exit 1; }
echo "package: the same bytes from another clean build ($(sha256sum <"$first" | cut -c1-16))"
