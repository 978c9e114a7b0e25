#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine in the prefix PELORIN_WINE_PREFIX, with a home folder of its
# own beside it (Wine links the prefix's desktop and documents there). --init makes the prefix
# when it is missing. ctest runs the suites through this (the build's cross-compiling emulator).
#   PELORIN_WINE_PREFIX=<folder> wine_run.sh program.exe [argument...]
#   PELORIN_WINE_PREFIX=<folder> wine_run.sh --init
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
export WINEPREFIX=${PELORIN_WINE_PREFIX:?the Wine prefix to use}
export HOME=$WINEPREFIX-home
if [ "${1:-}" = --init ]; then
    [ -f "$WINEPREFIX/system.reg" ] && exit 0
    mkdir -p "$HOME"
    # A new prefix's set-up complains about the 32-bit parts wine64 alone lacks.
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no prefix in $WINEPREFIX" >&2; exit 1; }
    exit 0
fi
exec wine "$@"
