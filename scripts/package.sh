#!/usr/bin/env bash
# Builds the Debian packages blax, blax-window and blax-export in the folder given as $1 (default
# build-deb/): a release build with Debian's hardening flags, the programs in /usr/games where
# Debian keeps games, and the package's dependencies read from the programs and the window
# module.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build-deb"}
# The dates in the manual pages and the changelog are the last commit's, so that the same
# sources make the same package.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null ||
  date +%s)}
export DEB_BUILD_MAINT_OPTIONS=${DEB_BUILD_MAINT_OPTIONS:-hardening=+all}
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: the fortify flags go with the compiler flags.
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"
# The window module goes into the package's private folder under the multiarch library
# folder, /usr/lib/<triplet>/blax/, which is no folder of ldconfig's.
cmake --fresh -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBLAX_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DBLAX_BENCH=OFF -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_INSTALL_LIBDIR="lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)" >/dev/null
cmake --build "$dir" -j "${BLAX_JOBS:-$(nproc)}"
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
ls "$dir"/*.deb
