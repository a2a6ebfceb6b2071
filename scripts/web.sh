#!/usr/bin/env bash
# Builds the browser version of the game into build-web/site/: installs Emscripten and (for the
# tests) Chromium from Debian and the tests' driver from npm when they are missing, fetches the
# sources of zlib, libpng, libogg and libvorbis from Debian's registry and builds them once for
# the browser into build-web/cache/, then builds the game from the same sources as the desktop
# with the web platform part. The site is static: any server of files can serve it.
# Usage: scripts/web.sh          (run from the repository root)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
cache=$out/cache
libs=$cache/libs # headers and static libraries built for the browser

install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "web: installing ${missing[*]}" >&2
  local sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Emscripten's own tools are node programs that find their modules only here on Debian.
export NODE_PATH=/usr/share/nodejs

# ---- the libraries' sources, from Debian's registry, through a private list of sources ----------
# The private list mirrors the machine's own: every "deb" line and deb822 stanza that apt already
# uses, turned into its "deb-src" twin, so that a local mirror or proxy serves the sources as it
# serves the packages. Files apt ignores (other endings, such as a ".disabled" one) stay ignored.
source_lines_from_machine() {
  local etc=${APT_ETC:-/etc/apt} file
  rm -rf "$cache/apt/sources.list.d"
  mkdir -p "$cache/apt/sources.list.d"
  : >"$cache/apt/sources.list"
  for file in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$file" >>"$cache/apt/sources.list"
  done
  for file in "$etc"/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    # A stanza is kept when its Types name "deb"; its Types become "deb-src", the rest stays.
    awk 'function flush() { if (keep) printf "%s\n", stanza; stanza = ""; keep = 0 }
      /^[[:space:]]*$/ { flush(); next }
      /^[[:space:]]*#/ { next }
      tolower($1) == "types:" { keep = 0; for (i = 2; i <= NF; i++) if ($i == "deb") keep = 1
        stanza = stanza "Types: deb-src\n"; next }
      { stanza = stanza $0 "\n" }
      END { flush() }' "$file" >"$cache/apt/sources.list.d/$(basename "$file")"
  done
  if ! grep -qs . "$cache/apt/sources.list" "$cache"/apt/sources.list.d/*.sources; then
    echo "web: the machine's apt sources name no Debian archive to fetch sources from" >&2
    exit 1
  fi
}

fetch_sources() {
  [ -f "$cache/src/.fetched" ] && return 0
  mkdir -p "$cache/apt/lists/partial" "$cache/apt/archives/partial" "$cache/src"
  source_lines_from_machine
  local apt_options=(-o "Dir::Etc::SourceList=$cache/apt/sources.list"
    -o "Dir::Etc::SourceParts=$cache/apt/sources.list.d"
    -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt"
    -o "Dir::Cache::archives=$cache/apt/archives" -o APT::Sandbox::User=root)
  echo "web: fetching the sources of zlib, libpng, libogg and libvorbis" >&2
  apt-get "${apt_options[@]}" update -qq
  # The versions of the release itself, not of its updates: the same sources on every machine of
  # the release, and ones that every mirror of it serves.
  local release
  release=$(. /etc/os-release && echo "$VERSION_CODENAME")
  (cd "$cache/src" && apt-get "${apt_options[@]}" source -qq --download-only \
    zlib/"$release" libpng1.6/"$release" libogg/"$release" libvorbis/"$release")
  local dsc
  for dsc in "$cache"/src/*.dsc; do
    (cd "$cache/src" && dpkg-source --no-check -x "$dsc" >/dev/null)
  done
  touch "$cache/src/.fetched"
}

# One static library from a list of C files, with plain emcc calls.
build_library() {
  local name=$1 objects=() source object
  shift
  local flags=() files=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  files=("$@")
  mkdir -p "$cache/obj/$name"
  for source in "${files[@]}"; do
    object=$cache/obj/$name/$(basename "${source%.c}").o
    emcc -O2 "${flags[@]}" -c "$source" -o "$object"
    objects+=("$object")
  done
  emar rcs "$libs/lib/lib$name.a" "${objects[@]}"
}

build_libraries() {
  [ -f "$libs/.built" ] && return 0
  fetch_sources
  echo "web: building zlib, libpng, libogg and libvorbis for the browser" >&2
  rm -rf "$libs" "$cache/obj"
  mkdir -p "$libs/include/ogg" "$libs/include/vorbis" "$libs/lib"
  local z png ogg vorbis
  z=$(echo "$cache"/src/zlib-*/) png=$(echo "$cache"/src/libpng1.6-*/)
  ogg=$(echo "$cache"/src/libogg-*/) vorbis=$(echo "$cache"/src/libvorbis-*/)

  # The gz* files (gzip files on disk) are left out: the game reads PNG data only.
  build_library z -- "$z"{adler32,compress,crc32,deflate,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
  cp "$z"zlib.h "$z"zconf.h "$libs/include/"

  cp "$png"scripts/pnglibconf.h.prebuilt "$libs/include/pnglibconf.h"
  build_library png -I"$libs/include" -- "$png"{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
  cp "$png"png.h "$png"pngconf.h "$libs/include/"

  sed -e 's/@INCLUDE_INTTYPES_H@/0/; s/@INCLUDE_STDINT_H@/1/; s/@INCLUDE_SYS_TYPES_H@/0/' \
    -e 's/@SIZE16@/int16_t/; s/@USIZE16@/uint16_t/; s/@SIZE32@/int32_t/; s/@USIZE32@/uint32_t/' \
    -e 's/@SIZE64@/int64_t/; s/@USIZE64@/uint64_t/' "$ogg"include/ogg/config_types.h.in >"$libs/include/ogg/config_types.h"
  cp "$ogg"include/ogg/ogg.h "$ogg"include/ogg/os_types.h "$libs/include/ogg/"
  build_library ogg -I"$libs/include" -- "$ogg"src/{bitwise,framing}.c

  cp "$vorbis"include/vorbis/*.h "$libs/include/vorbis/"
  build_library vorbis -I"$libs/include" -I"$vorbis"lib -- "$vorbis"lib/{analysis,bitrate,block,codebook,envelope,floor0,floor1,info,lookup,lpc,lsp,mapping0,mdct,psy,registry,res0,sharedbook,smallft,synthesis,window}.c
  build_library vorbisfile -I"$libs/include" -- "$vorbis"lib/vorbisfile.c
  touch "$libs/.built"
}

# Chromium runs the browser tests; node drives it through puppeteer-core, which
# tests/web/package.json pins with pngjs; npm installs them as the lock file says, again only
# when the lock file changed.
install_missing emscripten dpkg-dev cmake chromium
command -v node >/dev/null || install_missing nodejs
command -v npm >/dev/null || install_missing npm
if [ ! -f tests/web/node_modules/.package-lock.json ] ||
  [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  echo "web: installing the browser tests' driver" >&2
  (cd tests/web && npm ci --no-audit --no-fund >&2)
fi
build_libraries

# ---- the game, from the same sources, with the web platform part --------------------------------
echo "web: building the game for the browser" >&2
emcmake cmake -S . -B "$out/game" -DCMAKE_BUILD_TYPE=Release -DZATHROWE_PLATFORM=web \
  -DZATHROWE_WEB_LIBS="$libs" -DZATHROWE_WERROR=ON >/dev/null
cmake --build "$out/game" -j "$(nproc)" --target zathrowe
rm -rf "$out/site"
cp -r "$out/game/site" "$out/site"
echo "web: the site is in build-web/site/ ($(du -sh "$out/site" | cut -f1)); serve it with any static server" >&2
