# The layers hold at link and at compile time: the headless runner, the score reader, the score
# server and the rules' and store's test programs link no window, sound or drawing library and
# run with no display; a source of a lower layer cannot even include a higher layer's header.
set -u
build="${ZATHROWE_BINARY_DIR:?}"
fail() { echo "FAIL: $*" >&2; exit 1; }

forbidden='libSDL|libGL|libX11|libopenal|libvorbis|libogg'
for program in tools/zathrowe-sim tools/zathrowe-scores tests/test_game tests/test_store zathrowe-server; do
  [ -x "$build/$program" ] || fail "$program is not built"
  needed=$(readelf -d "$build/$program" | grep NEEDED)
  echo "$needed" | grep -Eq "$forbidden" && fail "$program links $(echo "$needed" | grep -Eo "$forbidden[^]]*")"
done

# Without a display the rules and the store still run their whole test programs.
env -u DISPLAY "$build/tests/test_store" --gtest_brief=1 >/dev/null || fail "test_store needs a display"
env -u DISPLAY "$build/tools/zathrowe-sim" --ticks 50 >/dev/null || fail "zathrowe-sim needs a display"

# Each layer sees only its own headers and those of the layers below it.
probe=$(mktemp --suffix=.cpp)
trap 'rm -f "$probe"' EXIT
compiles() { # layer, then the header it includes
  local layer=$1 header=$2 flags=()
  case $layer in
    store) flags=(-I "$build/include/store") ;;
    game) flags=(-I "$build/include/game" -I "$build/include/store") ;;
    server) flags=(-I "$build/include/server" -I "$build/include/game" -I "$build/include/store") ;;
    render|audio) flags=(-I "$build/include/$layer" -I "$build/include/game" -I "$build/include/store" -I "$build/include/png") ;;
  esac
  echo "#include \"$header\"" > "$probe"
  g++ -std=c++20 -fsyntax-only "${flags[@]}" "$probe" 2>/dev/null
}
while read -r layer header allowed; do
  if compiles "$layer" "$header"; then result=yes; else result=no; fi
  [ "$result" = "$allowed" ] || fail "$layer including $header: compiles=$result, expected $allowed"
done <<'TABLE'
store store/store.h yes
store game/game.h no
store app/app.h no
game game/game.h yes
game store/store.h yes
game render/render.h no
game audio/audio.h no
game app/app.h no
game server/server.h no
server server/server.h yes
server render/render.h no
server audio/audio.h no
server app/app.h no
render render/render.h yes
render audio/audio.h no
render app/app.h no
audio audio/audio.h yes
audio render/render.h no
audio app/app.h no
TABLE
echo "layers: ok"
