# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced wherever a Windows program of Pelorin's runs under Wine: a 64-bit prefix without
# Mono, Gecko, menu entries or Wine's debug chatter, in the folder PELORIN_WINE_PREFIX.
# wine_settings also serves env(1).
wine_settings=(WINEARCH=win64 WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=")
export "${wine_settings[@]}"

# Runs Wine's programs in the prefix PELORIN_WINE_PREFIX, made first where it is missing; Wine
# links the prefix's desktop and documents to HOME.
use_wine_prefix() {
    export WINEPREFIX=${PELORIN_WINE_PREFIX:?the Wine prefix to use}
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    mkdir -p "$HOME"
    # A new prefix's set-up complains about the 32-bit parts wine64 alone lacks.
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot made no prefix in $WINEPREFIX" >&2; return 1; }
}
