# The Debian package from scripts/package.sh: named as Debian names it, its library dependencies
# computed, lintian without errors, exactly the Debian layout inside (the program in /usr/games,
# its data in /usr/share/games/zathrowe, the desktop's parts in /usr/share), owned by root; and,
# unpacked into any folder, the game starts from there on its title screen.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/packaging.sh"

work=$(mktemp -d) || fail "no temporary folder"
trap '[ -n "$game_pid" ] && kill $game_pid 2>/dev/null; rm -rf "$work"' EXIT

# The package's own build folder stays in the build tree, so that later runs rebuild only what
# changed.
ZATHROWE_DEB_BUILD_DIR="$ZATHROWE_BINARY_DIR/packaging-deb" \
  "$ZATHROWE_SOURCE_DIR/scripts/package.sh" "$work/out" >"$work/package.log" 2>&1 ||
  fail "scripts/package.sh failed:
$(cat "$work/package.log")"
errors=$(grep '^E: ' "$work/package.log")
[ -z "$errors" ] || fail "lintian found errors: $errors"

version=$(sed -n 's/^project(Zathrowe VERSION \([0-9.]*\).*/\1/p' "$ZATHROWE_SOURCE_DIR/CMakeLists.txt")
deb="$work/out/zathrowe_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"), made: $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zathrowe ] || fail "package name '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "package version '$(field Version)'"
[ "$(field Section)" = games ] || fail "section '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ "$(field Description | wc -l)" -gt 1 ] || fail "no long description"
# Computed from what the program links: without dpkg-shlibdeps only the hand-named libgl1 and
# libcurl4 (which the game opens at its first request) are there.
for library_package in libc6 libcurl4 libopenal1 libpng16-16 libvorbisfile3 libx11-6; do
  field Depends | tr ',' '\n' | grep -q "^ *$library_package\b" ||
    fail "Depends lacks $library_package: $(field Depends)"
done

# SDL 1.2 as the game is tested on it, sdl12-compat, for a fresh install; the classic library
# still satisfies it where it is installed already.
sdl=$(field Depends | tr ',' '\n' | sed 's/^ *//' | grep 'libsdl1\.2')
case $sdl in
  "libsdl1.2-compat-shim | libsdl1.2debian"*) ;;
  *) fail "Depends on SDL 1.2 as '$sdl', not 'libsdl1.2-compat-shim | libsdl1.2debian': $(field Depends)" ;;
esac
[ "$(echo "$sdl" | wc -l)" -eq 1 ] || fail "SDL 1.2 named more than once: $(field Depends)"

listing=$(dpkg-deb -c "$deb") || fail "dpkg-deb cannot list the package"
owners=$(echo "$listing" | awk '{ print $2 }' | sort -u)
[ "$owners" = root/root ] || fail "files owned by $owners"
packed=$(echo "$listing" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
expected=$({ expected_install_files games share/games share zathrowe.6.gz
  echo share/doc/zathrowe/changelog.gz
  echo share/doc/zathrowe/copyright; } | sort)
[ "$packed" = "$expected" ] ||
  fail "the package's files differ from Debian's layout (< packed, > expected):
$(diff <(echo "$packed") <(echo "$expected") | grep '^[<>]')"

dpkg-deb -x "$deb" "$work/unpacked" || fail "dpkg-deb cannot unpack the package"
root="$work/unpacked/usr"
for file in "$ZATHROWE_SOURCE_DIR"/data/*; do
  cmp -s "$file" "$root/share/games/zathrowe/$(basename "$file")" || fail "packed $(basename "$file") differs from data/"
done
problems=$(check_desktop_parts "$root" games share zathrowe.6.gz) || fail "$problems"

mkdir "$work/home"
start_installed_game "$root/games/zathrowe" "$work/home"
wait_until 15 window_shows_title "$work/title.png" || fail "the unpacked game shows no title screen"
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape on the title ended with $game_status"
echo "deb: ok"
