#!/usr/bin/env bash
# Installs what Pelorin needs (only what is missing), builds it, then starts it, tests it or
# packs it.
#   bash tools/setup.sh run    build a release and start the program
#   bash tools/setup.sh test   build a release with the tests and run them all: the suites,
#                              the real-window checks under Xvfb, the crash test
#   bash tools/setup.sh deb [folder]
#                              build the Debian package build-deb/pelorin_<version>_<arch>.deb
#                              (or in the build folder given); the same commit gives the same
#                              package, byte for byte; ctest --preset package checks it
#   bash tools/setup.sh build  build a release and stop there
set -euo pipefail

mode=${1:-}
case "$mode" in
    run | test | deb | build) ;;
    *)
        echo "usage: bash tools/setup.sh run|test|deb|build" >&2
        exit 2
        ;;
esac

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
[ "$mode" = deb ] && build=$(realpath -m "${2:-$root/build-deb}")
cd "$root"
groups=(@build)
# The tests include the real-window checks; cpack finds the package's library dependencies with
# dpkg-shlibdeps, and the programs with file.
[ "$mode" = test ] && groups+=(@x11)
[ "$mode" = deb ] && groups+=(@deb)
bash tools/install_missing.sh "${groups[@]}"

if [ "$mode" = deb ]; then
    # Debian's hardening flags, as a package built by Debian itself would have them.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    # Reproducible: every time stamp is the last commit's, no build path is kept, and the
    # modes cpack gives the package's own parts do not follow the caller's umask.
    umask 0022
    if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
        SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y packaging/changelog)
    fi
    export SOURCE_DATE_EPOCH
    export QT_RCC_SOURCE_DATE_OVERRIDE=$SOURCE_DATE_EPOCH
    no_paths="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=."
    # dpkg-buildflags maps the folder it is asked in: the same one wherever this is started.
    cmake --preset deb -B "$build" \
        -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $no_paths" \
        -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
    cmake --build "$build" --parallel
    cd "$build"
    exec cpack -G DEB
fi

cmake --preset release >/dev/null
if [ "$mode" = test ]; then
    cmake --build --preset release
    exec ctest --preset release
fi
cmake --build --preset release --target pelorin
[ "$mode" = build ] && exit 0

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Pelorin is built (build-release/src/pelorin) but cannot start: there is no graphical" \
        "display (neither DISPLAY nor WAYLAND_DISPLAY is set). Run this command from a desktop" \
        "session." >&2
    exit 1
fi
exec build-release/src/pelorin
