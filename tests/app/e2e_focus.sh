# Looking away pauses a game: another window taking the focus, or the game iconified, leaves the
# pause frame standing until the player resumes (with Pause, or with P), even once the focus is
# back. The title carries on without the focus. Runs openbox, which iconifies and refocuses.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
wait_until 10 wm_running || fail "openbox did not start"

# A known game at its real speed: the stills below are taken real seconds apart.
game_speed=1
start_known_game no_eats
wait_for_state playing 10
wait_until 10 screen_shows_play || fail "no play screen after Enter"

# Another window to look at, in the corner the game's window leaves free (a window over the
# game's would show in its screenshots).
xmessage -geometry +830+650 "elsewhere" 2>/dev/null &
other_pid=$!
# xmessage does not give its process id to the window, so it is found by its name: on this
# test's own X server there is no other.
other_window=$(timeout 10 xdotool search --sync --name '^xmessage$' 2>/dev/null | head -n 1)
[ -n "$other_window" ] || fail "no other window"
look_away() { timeout 10 xdotool windowactivate --sync "$other_window" 2>/dev/null; sleep 0.3; }
look_back() { timeout 10 xdotool windowactivate --sync "$game_window" 2>/dev/null; sleep 0.3; }

pixels_changed() { compare -metric AE "$test_dir/$1" "$test_dir/$2" null: 2>&1; }
expect_pause_frame() {
  local lit word
  lit=$(bright_share "$test_dir/$1" 800 600 0 0)
  word=$(bright_share "$test_dir/$1" 108 24 337 276)
  awk -v lit="$lit" 'BEGIN { exit !(lit < 0.02) }' || fail "$2: the screen is not black ($lit lit)"
  at_least "$word" 0.15 || fail "$2: no PAUSED word in the middle ($word lit)"
}
expect_same() {
  local changed
  changed=$(pixels_changed "$1" "$2")
  [ "${changed%% *}" -eq 0 ] || fail "$3 ($changed pixels changed)"
}
expect_running() {
  local changed
  shoot "$test_dir/run1.png"
  sleep 0.5
  shoot "$test_dir/run2.png"
  changed=$(pixels_changed run1.png run2.png)
  [ "${changed%% *}" -gt 1000 ] || fail "$1: the game does not run ($changed pixels changed)"
  [ "$(lives_shown "$test_dir/run2.png")" -ge 1 ] || fail "$1: no play screen"
}

# Another window takes the focus: the pause frame, standing still.
look_away
shoot "$test_dir/away1.png"
sleep 2
shoot "$test_dir/away2.png"
expect_pause_frame away1.png "focus elsewhere"
expect_same away1.png away2.png "focus elsewhere: the paused game still changes"

# The focus back does not resume; Pause does.
look_back
sleep 1
shoot "$test_dir/back.png"
expect_same away1.png back.png "focus back: the pause frame is gone"
keys Pause
expect_running "Pause after the focus came back"

# Iconified: paused as well; shown again, still paused; P resumes.
timeout 10 xdotool windowminimize --sync "$game_window" 2>/dev/null || fail "cannot iconify the game"
sleep 1
look_back
sleep 1
shoot "$test_dir/shown.png"
expect_same away1.png shown.png "iconified and shown again: no pause frame"
keys p
expect_running "P after iconifying"
[ "$(game_state)" = playing ] || fail "the game is in state '$(game_state)', not playing"

# On the title nothing waits for the player: the river flows on without the focus.
keys Escape
wait_for_state title 10
look_away
shoot "$test_dir/title1.png"
sleep 0.6
shoot "$test_dir/title2.png"
for shot in title1 title2; do
  at_least "$(region_share "$test_dir/$shot.png" 400 60 200 100 "$yellow")" 0.1 ||
    fail "no title lettering with the focus elsewhere"
done
river=$(compare -metric AE -extract 140x600+0+0 "$test_dir/title1.png" "$test_dir/title2.png" null: 2>&1)
[ "${river%% *}" -gt 5000 ] || fail "the title stands still without the focus ($river pixels changed)"

look_back
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape on the title ended the game with $game_status"
kill "$other_pid" "$wm_pid" 2>/dev/null
echo "e2e_focus: ok"
