#!/usr/bin/env bash
# Builds the Debian package zathrowe_<version>_<arch>.deb with CPack in Debian's layout (the
# program in /usr/games, its data in /usr/share/games/zathrowe) and prints lintian's verdict on
# it; exits non-zero when lintian finds an error.
# Usage: scripts/package.sh [OUTPUT_FOLDER]   (default: the repository root)
# ZATHROWE_DEB_BUILD_DIR names the build folder (default: build-deb in the repository).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$source_dir}" && cd "${1:-$source_dir}" && pwd)
build=$(mkdir -p "${ZATHROWE_DEB_BUILD_DIR:-$source_dir/build-deb}" && cd "${ZATHROWE_DEB_BUILD_DIR:-$source_dir/build-deb}" && pwd)
# dpkg-buildflags maps the current folder out of the debugging paths: make that the sources.
cd "$source_dir"

for tool in cmake cpack dpkg-shlibdeps dpkg-buildflags lintian gzip; do
  command -v "$tool" >/dev/null || { echo "package: $tool is missing: run scripts/setup.sh" >&2; exit 1; }
done

# Debian's hardening and optimisation flags, as a Debian build would pass them; CMake reads no
# CPPFLAGS of its own, so the preprocessor's (_FORTIFY_SOURCE) ride along with the compilers'.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
CFLAGS="$(dpkg-buildflags --get CFLAGS) $cppflags"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CFLAGS CXXFLAGS LDFLAGS

# Only what the package holds is built: the game and its server, not the tests, benchmarks or
# tools.
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games -DCMAKE_INSTALL_DATADIR=share/games -DZATHROWE_DEBIAN_PACKAGE=ON \
  -DZATHROWE_TESTS=OFF -DZATHROWE_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zathrowe zathrowe-server zathrowe_compressed_docs >/dev/null
rm -f "$build"/zathrowe_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/zathrowe_*.deb)
mv "$deb" "$out/"
deb="$out/$(basename "$deb")"
echo "package: $deb"

echo "package: lintian says:"
status=0
lintian --info --display-info "$deb" || status=$?
[ $status -eq 0 ] && echo "package: lintian found no errors"
exit $status
