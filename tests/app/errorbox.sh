# A damaged data file: the game refuses to start with its Error dialog, which every usual way
# of dismissing it closes, ending the process with status 1. Without a display: one line on stderr.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"

game_dir=$(mktemp -d)
trap 'kill $game_pid 2>/dev/null; rm -rf "$game_dir"' EXIT
cp -r "$ZATHROWE_SOURCE_DIR/data" "$game_dir/data"
# Change one byte in the middle of the water picture.
offset=100
old=$(od -An -tu1 -j $offset -N1 "$game_dir/data/water.png" | tr -d ' ')
printf "$(printf '\\%03o' $(( (old + 1) % 256 )))" |
  dd of="$game_dir/data/water.png" bs=1 seek=$offset conv=notrunc status=none

errors=$(cd "$game_dir" && env -u DISPLAY "$game_binary" 2>&1 >/dev/null)
status=$?
[ "$status" -eq 1 ] || fail "without a display the game ended with $status"
expected="Game data corrupted
./data/water.png: wrong contents"
[ "$errors" = "$expected" ] || fail "without a display it said '$errors'"

# Starts the game and waits for its dialog; sets game_pid and dialog.
open_dialog() {
  (cd "$game_dir" && exec "$game_binary") &
  game_pid=$!
  dialog=$(find_game_window Error) || fail "no Error dialog"
  xdotool search --all --pid "$game_pid" --name "$window_caption" >/dev/null 2>&1 &&
    fail "the game window opened despite the damaged data"
  focus_window "$dialog"
}

expect_status_1() {
  wait_for_exit
  [ "$game_status" -eq 1 ] || fail "$1: the game ended with $game_status, not 1"
}

open_dialog
shot="$game_dir/dialog.png"
timeout 20 import -window "$dialog" "$shot" || fail "cannot take a screenshot of the dialog"
# Both lines of the message: the verdict, then the file and its trouble.
for line_top in 25 43; do
  dark=$(convert "$shot" -crop 300x16+0+$line_top -threshold 50% -negate -format '%[fx:mean]' info:)
  awk "BEGIN{exit !($dark > 0.01)}" || fail "the dialog shows no text at y $line_top (dark share $dark)"
done
keys Return
expect_status_1 "Enter"

open_dialog
keys Escape
expect_status_1 "Escape"

open_dialog
xsend close "$dialog"
expect_status_1 "close button"

open_dialog
# The OK button sits centred, its middle 27 pixels above the dialog's bottom edge.
size=$(xwininfo -id "$dialog" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
xdotool mousemove --window "$dialog" $(( ${size% *} / 2 )) $(( ${size#* } - 27 )) click 1
expect_status_1 "OK button"
echo "errorbox: ok"
