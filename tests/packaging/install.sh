# cmake --install with DESTDIR into a temporary folder: exactly the program, the data files
# and the desktop's parts land where the layout says, the installed data are the shipped bytes,
# the desktop entry, metainfo and manual page pass their validators, and the program carries no
# path of the build or of the prefix, so that the installation can be moved.
set -u
source "${ZATHROWE_SOURCE_DIR:?}/tests/support/packaging.sh"
fail() { echo "install: $*" >&2; exit 1; }

work=$(mktemp -d) || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT
prefix=/usr/local
install_build "$work/stage" "$prefix" || fail "cmake --install failed"
root="$work/stage$prefix"
[ -d "$root" ] || fail "nothing was installed below DESTDIR$prefix"

installed=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
expected=$(expected_install_files bin share share zathrowe.6)
[ "$installed" = "$expected" ] ||
  fail "installed files differ from the layout (< installed, > expected):
$(diff <(echo "$installed") <(echo "$expected") | grep '^[<>]')"
shipped=$(ls "$ZATHROWE_SOURCE_DIR/data" | wc -l)
[ "$(ls "$root/share/zathrowe" | wc -l)" -eq "$shipped" ] ||
  fail "share/zathrowe holds $(ls "$root/share/zathrowe" | wc -l) files, not the $shipped of data/"
for file in "$ZATHROWE_SOURCE_DIR"/data/*; do
  cmp -s "$file" "$root/share/zathrowe/$(basename "$file")" || fail "installed $(basename "$file") differs from data/"
done
cmp -s "$ZATHROWE_SOURCE_DIR/packaging/icons/48x48/zathrowe.png" "$root/share/icons/hicolor/48x48/apps/zathrowe.png" ||
  fail "the installed 48x48 icon differs from packaging/icons"

problems=$(check_desktop_parts "$root" bin share zathrowe.6) || fail "$problems"

# The metainfo's screenshots are pictures of the real game kept in packaging/screenshots, which
# its addresses point at, at the size it states.
shots=$(sed -n 's|.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">\(.*\)</image>.*|\1 \2 \3|p' \
  "$root/share/metainfo/$app_id.metainfo.xml")
[ "$(echo "$shots" | grep -c .)" -ge 2 ] || fail "the metainfo shows fewer than two screenshots"
while read -r width height url; do
  shot="$ZATHROWE_SOURCE_DIR/packaging/screenshots/$(basename "$url")"
  [ -f "$shot" ] || fail "the metainfo shows $url, which packaging/screenshots lacks"
  [ "$(identify -format '%wx%h' "$shot")" = "${width}x${height}" ] ||
    fail "$(basename "$shot") is $(identify -format '%wx%h' "$shot"), the metainfo says ${width}x${height}"
done <<<"$shots"

# Moved installations work only if nothing absolute is baked in: neither the build's folders
# nor the prefix may be among the program's constants (its debugging notes may name them).
objcopy -O binary --only-section=.rodata "$root/bin/zathrowe" "$work/constants" || fail "cannot read the program's constants"
[ -s "$work/constants" ] || fail "the program has no constants to look at"
for path in "$ZATHROWE_BINARY_DIR" "$ZATHROWE_SOURCE_DIR" "$prefix"; do
  ! grep -qF "$path" "$work/constants" || fail "the installed program holds the path $path"
done
# What it holds instead: the data folder's place relative to its own (bin to share/zathrowe).
grep -qF "../share/zathrowe" "$work/constants" || fail "the program does not know its data as ../share/zathrowe"
version=$("$root/bin/zathrowe" --version 2>&1) || fail "the installed program's --version failed: $version"
project_version=$(sed -n 's/^project(Zathrowe VERSION \([0-9.]*\).*/\1/p' "$ZATHROWE_SOURCE_DIR/CMakeLists.txt")
[ "$version" = "zathrowe $project_version" ] || fail "the installed program says '$version' to --version"
grep -q "<release version=\"$project_version\"" "$root/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo has no release $project_version"
echo "install: ok"
