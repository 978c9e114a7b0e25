#!/usr/bin/env bash
# Installs what Pelorin needs (only what is missing), builds it, then starts it, tests it or
# packs it.
#   bash tools/setup.sh run    build a release and start the program
#   bash tools/setup.sh test   build a release with the tests and run them all
#   bash tools/setup.sh deb [folder]
#                              build the Debian package build-deb/pelorin_<version>_<arch>.deb
#                              (or in the build folder given); the same commit gives the same
#                              package, byte for byte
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
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
    libgtest-dev libgmock-dev fonts-comic-neue fonts-liberation2 fonts-urw-base35 locales)
# cpack finds the package's library dependencies with dpkg-shlibdeps, and the programs with file.
[ "$mode" = deb ] && packages+=(dpkg-dev file)

bash "$root/tools/install_missing.sh" "${packages[@]}"

if [ "$mode" = deb ]; then
    # Debian's hardening flags, as a package built by Debian itself would have them.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    build=$(realpath -m "${2:-$root/build-deb}")
    # Reproducible: every time stamp is the last commit's, no build path is kept, and the
    # modes cpack gives the package's own parts do not follow the caller's umask.
    umask 0022
    if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
        SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
            stat -c %Y "$root/packaging/changelog")
    fi
    export SOURCE_DATE_EPOCH
    export QT_RCC_SOURCE_DATE_OVERRIDE=$SOURCE_DATE_EPOCH
    no_paths="-ffile-prefix-map=$root=. -ffile-prefix-map=$build=."
    # dpkg-buildflags maps the folder it is asked in: the same one wherever this is started.
    flags() { (cd "$root" && dpkg-buildflags --get "$1"); }
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DPELORIN_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS) $no_paths" \
        -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
    cmake --build "$build" --parallel
    cd "$build"
    exec cpack -G DEB
fi

build="$root/build-release"
tests=OFF
[ "$mode" = test ] && tests=ON
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS="$tests" >/dev/null
cmake --build "$build" --parallel

if [ "$mode" = test ]; then
    exec ctest --test-dir "$build" --output-on-failure --parallel 2
fi
[ "$mode" = build ] && exit 0

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Pelorin is built ($build/src/pelorin) but cannot start: there is no graphical display" \
        "(neither DISPLAY nor WAYLAND_DISPLAY is set). Run this command from a desktop session." >&2
    exit 1
fi
exec "$build/src/pelorin"
