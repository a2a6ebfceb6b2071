# A paused game draws its picture once and then only when the picture may have gone: a few
# seconds of pause draw no frame at all, and the pause is shown again after the window is
# covered and shown (an expose), resized, and switched to fullscreen and back with F11.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
game_speed=1
known_game no_eats
game_log="$test_dir/game.log"
frames_file="$test_dir/frames"
set_game_command ZATHROWE_TEST_SEED="$known_seed" ZATHROWE_TEST_SCRIPT="$known_script" \
  ZATHROWE_TEST_SPEED=1 ZATHROWE_TEST_LOG="$game_log" ZATHROWE_TEST_FRAMES="$frames_file" \
  "$scripted_binary"
launch_game "${game_command[@]}"
wait_for_state playing 10
wait_until 10 screen_shows_play || fail "no play screen after Enter"

frames() { cat "$frames_file"; }
more_frames_than() { [ "$(frames)" -gt "$1" ]; }
# The word PAUSED lights a little of the window, and nothing else is lit.
pause_shown() {
  shoot "$test_dir/now.png"
  local lit
  lit=$(bright_share "$test_dir/now.png" "$(window_width)" "$(window_height)" 0 0)
  awk -v lit="$lit" 'BEGIN { exit !(lit > 0.001 && lit < 0.02) }'
}
window_width() { xwininfo -id "$game_window" | awk '/Width:/ { print $2 }'; }
window_height() { xwininfo -id "$game_window" | awk '/Height:/ { print $2 }'; }
# Frames drawn over the given seconds.
frames_over() {
  local before
  before=$(frames)
  sleep "$1"
  echo $(($(frames) - before))
}

xsend down Pause
xsend up Pause
sleep 0.5
wait_until 5 pause_shown || fail "no pause on the screen"
drawn=$(frames_over 3)
[ "$drawn" -le 2 ] || fail "$drawn frames drawn over 3 s of pause"

# Covered and shown again: the window server asks for the picture back.
before=$(frames)
xdotool windowunmap --sync "$game_window"
xdotool windowmap --sync "$game_window"
focus_window "$game_window"
wait_until 5 more_frames_than "$before" || fail "no frame after the window was shown again"
wait_until 5 pause_shown || fail "no pause after the window was shown again"

before=$(frames)
xdotool windowsize --sync "$game_window" 640 480
wait_until 5 more_frames_than "$before" || fail "no frame after a resize"
wait_until 5 pause_shown || fail "no pause after a resize"

for screen in fullscreen window; do
  before=$(frames)
  keys F11
  wait_until 5 more_frames_than "$before" || fail "no frame after F11 to $screen"
  wait_until 5 pause_shown || fail "no pause after F11 to $screen"
done
drawn=$(frames_over 2)
[ "$drawn" -le 2 ] || fail "$drawn frames drawn over 2 s of pause after the changes"

keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting the paused game ended with $game_status"
echo "e2e_paused_frames: ok"
