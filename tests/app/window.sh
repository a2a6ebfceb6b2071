# The real game under X: its window, and the keys that quit it (or must not).
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder

start_game
geometry=$(xwininfo -id "$game_window" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
[ "$geometry" = "800x600" ] || fail "window is $geometry, not 800x600"
[ "$(xdotool getwindowname "$game_window")" = "$window_caption" ] || fail "wrong caption"
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape on the title ended with $game_status"

start_game
keys alt+F4
wait_for_exit
[ "$game_status" -eq 0 ] || fail "left Alt+F4 ended with $game_status"

start_game
xsend down Alt_R down F4 up F4 up Alt_R
sleep 1 # the game handles keys within a few milliseconds; a second is ample to see it stay
kill -0 "$game_pid" 2>/dev/null || fail "right Alt+F4 quit the game"
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape after right Alt+F4 ended with $game_status"
start_game
xsend close "$game_window"
wait_for_exit
[ "$game_status" -eq 0 ] || fail "the close button ended the game with $game_status"

# With no display to show the window on, the game says so and ends instead of running unseen.
errors=$(cd "$game_dir" && env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER DISPLAY=:65432 \
  timeout 30 "$game_binary" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "without a display the game ended with $status"
echo "$errors" | grep -qx "Unable to init SDL: .*" || fail "without a display the game said: $errors"
echo "window: ok"
