# The release game on the classic SDL 1.2 library (Debian's libsdl1.2debian), which the package
# also accepts in place of sdl12-compat: taken from Debian's package into a private folder (no
# system library is replaced) and put first with LD_LIBRARY_PATH. The title screen, a known game
# to its end as zathrowe-sim plays it, F11 to fullscreen with the picture letterboxed, and the
# pause when the focus goes elsewhere. Without the package (offline, no apt) the test is skipped.
set -u
x_screen=1280x720x24
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/packaging.sh"
make_game_folder
screen_width=1280
screen_height=720

# The classic library and those of its dependencies this system lacks, downloaded once into the
# build folder and unpacked there.
classic="$ZATHROWE_BINARY_DIR/classic-sdl"
skip() { echo "SKIPPED: $*"; exit 77; }
fetch_classic() {
  local packages
  mkdir -p "$classic/debs" "$classic/root"
  packages=$(apt-get -s -qq install libsdl1.2debian 2>/dev/null | awk '$1 == "Inst" { print $2 }')
  [ -n "$packages" ] || return 1
  # shellcheck disable=SC2086
  (cd "$classic/debs" && apt-get download -qq $packages >/dev/null 2>&1) || return 1
  for deb in "$classic/debs"/*.deb; do dpkg-deb -x "$deb" "$classic/root" || return 1; done
}
library=$(find "$classic/root" -name 'libSDL-1.2.so.0' 2>/dev/null | head -n 1)
if [ -z "$library" ]; then
  rm -rf "$classic"
  fetch_classic || skip "cannot download libsdl1.2debian with apt-get download (offline, or no package lists)"
  library=$(find "$classic/root" -name 'libSDL-1.2.so.0' | head -n 1)
fi
[ -n "$library" ] || fail "the libsdl1.2debian package holds no libSDL-1.2.so.0"
library_dir=$(dirname "$library")

# The game and the known-game runner, each started through a wrapper that puts the classic
# library first; the wrapper execs, so the window still belongs to the process started.
for program in game_binary scripted_binary; do
  wrapper="$test_dir/$(basename "${!program}")-classic"
  printf '#!/bin/sh\nLD_LIBRARY_PATH=%s exec %s "$@"\n' "$library_dir" "${!program}" >"$wrapper"
  chmod +x "$wrapper"
  printf -v "$program" '%s' "$wrapper"
done
# The classic library makes a second window with the caption, for fullscreen, unmapped while the
# game is in a window: the test looks at the one that is shown.
visible_window() {
  local window
  window=$(xdotool search --all --onlyvisible --pid "$game_pid" --name "^${window_caption}\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] && game_window=$window
}
expect_classic_library() {
  wait_until 10 visible_window || fail "no visible window captioned '$window_caption'"
  focus_window "$game_window"
  grep -q "$library_dir/libSDL-1.2" "/proc/$game_pid/maps" ||
    fail "the game did not load the classic library: $(grep -o '/[^ ]*libSDL[^ ]*' "/proc/$game_pid/maps" | sort -u)"
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
wait_until 10 wm_running || fail "openbox did not start"

# The title, then F11: the whole screen, the 4:3 picture in the middle between black bars.
start_game
expect_classic_library
wait_until 15 window_shows_title "$test_dir/title.png" || fail "no title screen on the classic library"
window_geometry() { xwininfo -id "$game_window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
covers_screen() { [ "$(window_geometry)" = "${screen_width}x${screen_height}" ]; }
region_max() { convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -format '%[max]' info:; }
picture_width=$((screen_height * 4 / 3))
bar=$(((screen_width - picture_width) / 2))
letterboxed() {
  timeout 20 import -quality 10 -window root "$test_dir/full.png" 2>/dev/null || return 1
  [ "$(region_max "$test_dir/full.png" $((bar - 1)) $screen_height 0 0)" = 0 ] &&
    [ "$(region_max "$test_dir/full.png" $((bar - 1)) $screen_height $((bar + picture_width + 1)) 0)" = 0 ] &&
    at_least "$(bright_share "$test_dir/full.png" $((picture_width - 2)) $screen_height $((bar + 1)) 0)" 0.05
}
keys F11
wait_until 10 covers_screen || fail "after F11 the window is $(window_geometry), not the whole screen"
wait_until 10 letterboxed || fail "fullscreen is not the picture between two black bars of $bar pixels"
keys F11
in_start_window() { [ "$(window_geometry)" = 800x600 ]; }
wait_until 10 in_start_window || fail "a second F11 left the window at $(window_geometry)"
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape on the title ended with $game_status"

# A known game to its end, tick for tick as zathrowe-sim plays it.
start_known_game no_eats
expect_classic_library
finish_known_game
keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "the known game ended with $game_status"

# The focus elsewhere pauses a game in progress: the black pause frame with its word.
game_speed=1
start_known_game no_eats
expect_classic_library
wait_for_state playing 10
wait_until 10 screen_shows_play || fail "no play screen after Enter"
xmessage -geometry +830+650 "elsewhere" 2>/dev/null &
other_pid=$!
other_window=$(timeout 10 xdotool search --sync --name '^xmessage$' 2>/dev/null | head -n 1)
[ -n "$other_window" ] || fail "no other window"
timeout 10 xdotool windowactivate --sync "$other_window" 2>/dev/null
paused_frame() {
  shoot "$test_dir/away.png" &&
    awk -v lit="$(bright_share "$test_dir/away.png" 800 600 0 0)" 'BEGIN { exit !(lit < 0.02) }' &&
    at_least "$(bright_share "$test_dir/away.png" 108 24 337 276)" 0.15
}
wait_until 10 paused_frame || fail "the focus went elsewhere and the game did not pause"
kill "$other_pid" 2>/dev/null
kill "$game_pid" 2>/dev/null
wait "$game_pid" 2>/dev/null
game_pid=""
kill "$wm_pid" 2>/dev/null
echo "classic_sdl: ok"
