#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds a static Qt for 64-bit Windows from Debian's own qt6-base source, once, into a
# cache outside the repository, and prints the folder it is installed in. A later run with the
# same Qt version, options and compilers finds it there and only prints the folder.
#   bash tools/build-qt-windows.sh
# The cache is /var/cache/pelorin (or ~/.cache/pelorin when that cannot be written);
# PELORIN_QT_CACHE names another. A packed copy of the same build,
# qt-<version>-mingw64-<key>.tar.xz (a tar of the cache's folder), is unpacked instead of
# building when it lies in one of the folders of PELORIN_QT_PACKS (separated by colons; by
# default ../shared/qt-windows beside the checkout).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/tools/install_missing.sh" @windows >&2

# The host tools (moc, rcc, uic) are Debian's: the source must be the very same version.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
upstream=${version%%+*}

# Only what the program and its tests use. OpenGL stays: the windows platform plugin of 6.4
# does not compile without it. Debian's source has no wintab.h, which tablet events need.
options=(
    -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF
    -DQT_BUILD_TESTS=OFF
    -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_sql=OFF
    -DFEATURE_dbus=OFF
    -DFEATURE_printsupport=OFF
    -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_openssl=OFF
    -DFEATURE_ssl=OFF
    -DFEATURE_schannel=OFF
    -DFEATURE_http=OFF
    -DFEATURE_networkproxy=OFF
    -DFEATURE_sctp=OFF
    -DFEATURE_dnslookup=OFF
    -DFEATURE_vulkan=OFF
    -DFEATURE_imageformat_bmp=ON
    -DFEATURE_jpeg=OFF
    -DFEATURE_gif=OFF
    -DFEATURE_ico=ON
    -DFEATURE_harfbuzz=ON
    -DFEATURE_freetype=OFF
    -DFEATURE_fontconfig=OFF
    -DFEATURE_zstd=OFF
    -DFEATURE_system_zlib=OFF
    -DFEATURE_system_pcre2=OFF
    -DFEATURE_system_png=OFF
    -DFEATURE_system_freetype=OFF
    -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_doubleconversion=OFF
)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
compiler=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
key=$(printf '%s\n' "$version" "$compiler" "${options[@]}" | cat - "$toolchain" | sha256sum |
    cut -c1-12)

cache=${PELORIN_QT_CACHE:-}
if [ -z "$cache" ]; then
    cache=/var/cache/pelorin
    if ! mkdir -p "$cache" 2>/dev/null || [ ! -w "$cache" ]; then
        cache=${XDG_CACHE_HOME:-$HOME/.cache}/pelorin
    fi
fi
prefix="$cache/qt-$upstream-mingw64-$key"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
mkdir -p "$cache"

IFS=: read -r -a pack_folders <<<"${PELORIN_QT_PACKS:-$root/../shared/qt-windows}"
for folder in "${pack_folders[@]}"; do
    pack="$folder/${prefix##*/}.tar.xz"
    if [ -f "$pack" ] && tar -xJf "$pack" -C "$cache" && [ -f "$prefix/.complete" ]; then
        echo "Qt for Windows unpacked from $pack into $prefix" >&2
        echo "$prefix"
        exit 0
    fi
done

# A build that was cut short goes on where it stopped; a finished one leaves only the prefix.
work="$cache/qt-build-$key"
mkdir -p "$work"
started=$(date +%s)

# Debian's source package, through an apt configuration of its own, so the system's sources
# stay as they are: the same mirrors as the system's binary packages, as deb-src.
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/${file##*/}"
done
if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_dir/sources.list"
else
    : >"$apt_dir/sources.list"
fi
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache::Archives=$apt_dir/archives" -o "APT::Sandbox::User=root")
source_dir="$work/qt6-base-$upstream+dfsg"
if [ ! -f "$source_dir/.unpacked" ]; then
    rm -rf "$source_dir"
    apt-get "${apt_options[@]}" update -qq >&2
    (cd "$work" && apt-get "${apt_options[@]}" source -qq "qt6-base=$version" >&2)
    touch "$source_dir/.unpacked"
fi

# Configure with a copy of the toolchain, so the cached Qt does not point into this checkout.
mkdir -p "$prefix"
cp "$toolchain" "$prefix/mingw-w64-x86_64.cmake"
log="$work/build.log"
echo "Building Qt $upstream for Windows into $prefix (log: $log)" >&2
if ! {
    cmake -S "$source_dir" -B "$work/build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw-w64-x86_64.cmake" \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
        "${options[@]}" &&
        cmake --build "$work/build" --parallel "$(nproc)" &&
        cmake --install "$work/build"
} >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "Building Qt for Windows failed; the log is $log" >&2
    exit 1
fi
touch "$prefix/.complete"
rm -rf "$work"
echo "Qt $upstream for Windows built in $(($(date +%s) - started)) s into $prefix" >&2
echo "$prefix"
