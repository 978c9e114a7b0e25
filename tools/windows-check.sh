#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pelorin for Windows, checked on Debian: builds pelorin.exe and its installer
# (tools/windows-installer.sh) and the test suites with the screens, checks what the executable
# carries and links, runs both suites once under Wine (the registry tests against Wine's real
# registry API, the screens on Qt's minimal platform with Windows' fonts), then installs the
# program under Wine and Xvfb and checks it as a family would use it (tests/windows/real_window.sh).
#   bash tools/windows-check.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(wine wine64 python3-pefile xvfb openbox wmctrl xdotool x11-utils imagemagick)
bash "$root/tools/install_missing.sh" "${packages[@]}"

bash "$root/tools/windows-installer.sh"
bash "$root/tools/windows-build.sh" pelorin_logic_tests pelorin_screen_tests
build="$root/build-windows"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

/usr/bin/python3 "$root/tests/windows/check_exe.py" "$build/src/pelorin.exe" "$version"
# Without advapi32 the registry tests would not be using the real registry.
imports=$(x86_64-w64-mingw32-objdump -p "$build/tests/pelorin_logic_tests.exe")
grep -qi 'DLL Name: advapi32.dll' <<<"$imports" ||
    { echo "the logic tests do not import ADVAPI32.dll" >&2; exit 1; }

# One Wine prefix for the suites, without Mono, Gecko, menu entries or debug chatter.
export WINEPREFIX="$build/wine-prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
# A new prefix's set-up complains about the 32-bit parts wine64 alone lacks; keep that quiet.
# Wine links the prefix's desktop and documents into the home folder: one of the build's own.
mkdir -p "$build/wine-home"
if [ ! -d "$WINEPREFIX" ]; then
    HOME="$build/wine-home" wineboot --init >/dev/null 2>&1 || true
fi
total=0
for suite in pelorin_logic_tests pelorin_screen_tests; do
    log="$build/$suite.log"
    status=0
    HOME="$build/wine-home" wine "$build/tests/$suite.exe" --gtest_brief=1 >"$log" 2>&1 ||
        status=$?
    if ((status != 0)) || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
        tail -n 60 "$log"
        echo "$suite failed under Wine (exit status $status); see $log" >&2
        exit 1
    fi
    # Windows ends its lines with a carriage return.
    passed=$(tr -d '\r' <"$log" | sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p')
    skipped=$(tr -d '\r' <"$log" | sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?[.,].*/\1/p')
    echo "$suite under Wine: $passed passed${skipped:+, $skipped skipped}"
    total=$((total + passed))
done
wineserver -w || true
echo "Windows suites under Wine: $total tests passed"

# The Windows program's main menu is compared with the Linux program's.
linux="$root/build-release/src/pelorin"
[ -x "$linux" ] || bash "$root/tools/setup.sh" build
bash "$root/tests/windows/real_window.sh" "$build/pelorin-$version-setup.exe" "$linux"
