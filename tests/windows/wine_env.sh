# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced wherever a Windows program of Pelorin's runs under Wine: a 64-bit prefix without
# Mono, Gecko, menu entries or Wine's debug chatter. wine_settings also serves env(1).
wine_settings=(WINEARCH=win64 WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=")
export "${wine_settings[@]}"
