#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# startup_bench's Windows side: the Linux driver of build-bench/ starts startup_bench.exe and
# bare_window.exe of build-windows/ (the same static Qt for both) under Wine, alternating, in the
# prefix PELORIN_WINE_PREFIX (made first where missing) with a wineserver that stays up between
# the runs, and stops that server at the end.
#   PELORIN_WINE_PREFIX=<folder> DISPLAY=:N bash bench/wine_startup_bench.sh [runs] [--empty]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tests/windows/wine_env.sh"
export HOME=${PELORIN_WINE_PREFIX:?the Wine prefix to use}-home
use_wine_prefix
trap 'wineserver -k 2>/dev/null || true' EXIT
"$root/build-bench/bench/startup_bench" "$@" --wine "$root/build-windows/bench"
