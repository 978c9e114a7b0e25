#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine in the prefix PELORIN_WINE_PREFIX, with a home folder of its
# own beside it, making the prefix first where it is missing (--init does only that). ctest runs
# the suites through this (the build's cross-compiling emulator).
#   PELORIN_WINE_PREFIX=<folder> wine_run.sh program.exe [argument...]
#   PELORIN_WINE_PREFIX=<folder> wine_run.sh --init
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
export HOME=${PELORIN_WINE_PREFIX:?the Wine prefix to use}-home
use_wine_prefix
[ "${1:-}" = --init ] && exit 0
exec wine "$@"
