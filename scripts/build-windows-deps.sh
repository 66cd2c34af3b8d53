#!/usr/bin/env bash
# Builds static libpng and libjpeg for 64-bit Windows from Debian's own source packages, for
# JUCE's image loaders in the cross-built modules (Debian's JUCE links the system libraries
# only on Linux, and Debian ships neither for MinGW; zlib comes from libz-mingw-w64-dev).
#
# Usage: scripts/build-windows-deps.sh <cache folder> <toolchain file>
#   Installs into <cache folder>/prefix (include/, lib/libpng16.a, lib/libjpeg.a). The
#   sources are those of the libpng-dev and libjpeg-dev installed here, so both platforms
#   decode with the same code; a library is fetched and rebuilt only when that version
#   changes. When a version cannot be fetched (the newest security upload can be missing
#   from the source index while the main suite has its predecessor), the other versions
#   the index lists are tried, newest first.
#
# 'apt-get source' runs with a private APT configuration inside the cache that adds the
# source index of the machine's Debian archives; the machine's own apt setup is untouched.
set -euo pipefail

cache="$(mkdir -p "$1" && cd "$1" && pwd)"
toolchain="$(cd "$(dirname "$2")" && pwd)/$(basename "$2")"
prefix="$cache/prefix"
jobs="${BRASK_JOBS:-2}"
mingw_root=/usr/x86_64-w64-mingw32

installed_source_version() {
    dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true
}

# The private APT configuration: the machine's Debian archives (deb822 .sources and
# one-line .list entries whose address names Debian) as source indexes, with lists and
# caches under the cache folder.
apt_ready=0
prepare_apt() {
    [ "$apt_ready" -eq 1 ] && return 0
    local apt="$cache/apt" file
    mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/archives/partial"
    : >"$apt/sources.list.d/debian-src.sources"
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -e "$file" ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ {
                 gsub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print
             }' "$file" >>"$apt/sources.list.d/debian-src.sources"
    done
    : >"$apt/sources.list.d/debian-src.list"
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$file" ] || continue
        sed -n 's/^deb\(\s.*debian.*\)$/deb-src\1/p' "$file" >>"$apt/sources.list.d/debian-src.list"
    done
    cat >"$apt/apt.conf" <<CONF
Dir::Etc::SourceList "$apt/sources.list.d/debian-src.list";
Dir::Etc::SourceParts "$apt/sources.list.d";
Dir::State::Lists "$apt/lists";
Dir::Cache "$apt/cache";
Dir::Cache::Archives "$apt/archives";
APT::Sandbox::User "root";
CONF
    export APT_CONFIG="$apt/apt.conf"
    echo "Reading Debian's source index (private APT configuration in $apt)" >&2
    apt-get update -qq >&2
    apt_ready=1
}

# Unpacks source package $1 into folder $2, preferring version $3.
fetch_source() {
    local package="$1" into="$2" preferred="$3" version
    prepare_apt
    local versions
    versions="$( (echo "$preferred"
                  apt-cache showsrc --only-source "$package" 2>/dev/null | sed -n 's/^Version: //p' |
                      sort -r -V) | awk 'NF && !seen[$0]++')"
    for version in $versions; do
        rm -rf "$into" && mkdir -p "$into"
        if (cd "$into" && apt-get source -qq --only-source "$package=$version" >/dev/null 2>&1); then
            echo "$version"
            return 0
        fi
        echo "$package $version is not available; trying the next version" >&2
    done
    echo "no version of the source package $package could be fetched" >&2
    return 1
}

# Runs a command with its output in the library's log, shown only when it fails.
logged() {
    local log="$1"
    shift
    if ! "$@" >>"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "failed: $* (log: $log)" >&2
        return 1
    fi
}

cmake_cross() {
    logged "$1" cmake -G Ninja -Wno-dev -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        "${@:2}"
}

# Empties the work folder of library $1 and unpacks source package $2 (preferring version
# $3) into it; sets the caller's work, version and source (the unpacked folder).
unpack_library() {
    work="$cache/$1"
    rm -rf "$work" && mkdir -p "$work"
    # Read the index here, not inside the command substitution below, so that its setting
    # outlives this call and the index is read once for both libraries.
    prepare_apt
    version="$(fetch_source "$2" "$work/src" "$3")"
    source="$(find "$work/src" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
}

# Records that library $1 was built from source package $2 at the caller's version.
record_built() {
    echo "$version" >"$cache/$1.version"
    echo "Built $1 for Windows from Debian's $2 $version"
}

build_libpng() {
    local work version source
    unpack_library libpng libpng1.6 "$1"
    cmake_cross "$work/build.log" -S "$source" -B "$work/build" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_EXECUTABLES=ON -DSKIP_INSTALL_PROGRAMS=ON \
        -DSKIP_INSTALL_FILES=ON -DZLIB_INCLUDE_DIR="$mingw_root/include" -DZLIB_LIBRARY="$mingw_root/lib/libz.a"
    logged "$work/build.log" cmake --build "$work/build" --parallel "$jobs" --target png_static
    mkdir -p "$prefix/include" "$prefix/lib"
    cp "$source/png.h" "$source/pngconf.h" "$work/build/pnglibconf.h" "$prefix/include/"
    cp "$work/build/libpng16.a" "$prefix/lib/"
    record_built libpng libpng1.6
}

build_libjpeg() {
    local work version source
    unpack_library libjpeg libjpeg-turbo "$1"
    cmake_cross "$work/build.log" -S "$source" -B "$work/build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
    logged "$work/build.log" cmake --build "$work/build" --parallel "$jobs" --target jpeg-static
    mkdir -p "$prefix/include" "$prefix/lib"
    # JUCE's loader defines JPEG_INTERNALS, which also wants the internal header jpegint.h.
    cp "$source/jpeglib.h" "$source/jmorecfg.h" "$source/jerror.h" "$source/jpegint.h" "$prefix/include/"
    cp "$work/build/libjpeg.a" "$prefix/lib/"
    # JUCE reads jpeglib.h inside a namespace of its own, after windows.h has declared
    # 'boolean' globally; the header's guard then leaves the namespace without it. The
    # installed jconfig.h declares it unconditionally (the same type, unsigned char).
    sed 's|^#ifndef __RPCNDR_H__ .*$|#if 1|' "$work/build/jconfig.h" >"$prefix/include/jconfig.h"
    grep -q '^#if 1$' "$prefix/include/jconfig.h"
    record_built libjpeg libjpeg-turbo
}

# A change of this script rebuilds both libraries, as a change of version does.
recipe="$(sha1sum "$0" | cut -c1-12)"
for library in libpng libjpeg; do
    version="$(installed_source_version "$library-dev")"
    wanted="$version (recipe $recipe)"
    if [ -z "$version" ]; then
        echo "$library-dev is not installed; scripts/install-deps.sh windows installs it" >&2
        exit 3
    fi
    stamp="$cache/$library.wanted"
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ] && [ -f "$cache/$library.version" ]; then
        continue
    fi
    echo "Building $library for Windows (installed $library-dev: $version)"
    "build_$library" "$version"
    echo "$wanted" >"$stamp"
done
