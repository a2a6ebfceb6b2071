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
echo "window: ok"
