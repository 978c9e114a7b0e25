#!/usr/bin/env bash
# Cross-builds the Qt-free core and its tests for 64-bit Windows and runs the tests once under
# Wine, the registry tests against Wine's real registry API. Installs what is missing first.
#   bash tools/windows-check.sh
# Builds in build-windows/ of this repository; Wine keeps its own prefix in there.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest
    wine wine64)

bash "$root/tools/install_missing.sh" "${packages[@]}"

build="$root/build-windows"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DPELORIN_GUI=OFF >/dev/null
cmake --build "$build" --parallel 2 --target pelorin_logic_tests

tests="$build/tests/pelorin_logic_tests.exe"
# Without advapi32 the registry tests would not be using the real registry.
imports=$(x86_64-w64-mingw32-objdump -p "$tests" | grep 'DLL Name')
if ! grep -qi 'advapi32.dll' <<<"$imports"; then
    echo "$tests does not import ADVAPI32.dll" >&2
    exit 1
fi
echo "Imports:" $(awk '{print $3}' <<<"$imports")

# One Wine start for the whole suite; no Mono or Gecko, no debug chatter.
export WINEPREFIX="$build/wine-prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# A new prefix's set-up complains about the 32-bit parts wine64 alone lacks; keep that quiet.
if [ ! -d "$WINEPREFIX" ]; then
    wineboot --init >/dev/null 2>&1 || true
fi
log="$build/wine-tests.log"
status=0
wine "$tests" --gtest_brief=1 2>&1 | tee "$log" || status=$?
# Let this prefix's wineserver finish before the script ends.
wineserver -w || true

if ((status != 0)) || ! grep -q '^\[  PASSED  \]' "$log" || grep -q '^\[  FAILED  \]' "$log"; then
    echo "Windows tests under Wine failed (exit status $status); see $log" >&2
    exit 1
fi
