# Pause during play: only the word PAUSED on black and a world that stands still; a held Pause
# key toggles once; Pause again resumes.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
# A known game at its real speed: the stills below are taken real seconds apart.
game_speed=1
start_known_game no_eats
wait_for_state playing 10
wait_until 10 screen_shows_play || fail "no play screen after Enter"

# Holds Pause for two seconds (the X server repeats the key, the game must not), then takes two
# screenshots the given seconds apart.
hold_pause_and_shoot() {
  local first=$1 second=$2 apart=$3
  xsend down Pause
  sleep 2
  xsend up Pause
  sleep 0.3
  shoot "$test_dir/$first"
  sleep "$apart"
  shoot "$test_dir/$second"
}
pixels_changed() { compare -metric AE "$test_dir/$1" "$test_dir/$2" null: 2>&1; }

hold_pause_and_shoot a.png b.png 0.8
changed=$(pixels_changed a.png b.png)
[ "${changed%% *}" -eq 0 ] || fail "the paused game still changes ($changed pixels)"
lit=$(bright_share "$test_dir/a.png" 800 600 0 0)
word=$(bright_share "$test_dir/a.png" 108 24 337 276)
awk -v lit="$lit" 'BEGIN { exit !(lit < 0.02) }' || fail "the paused screen is not black ($lit lit)"
at_least "$word" 0.15 || fail "no PAUSED word in the middle ($word lit)"

# Held again: one toggle back to play, and the river flows on.
hold_pause_and_shoot c.png d.png 0.5
changed=$(pixels_changed c.png d.png)
[ "${changed%% *}" -gt 1000 ] || fail "the game did not resume ($changed pixels changed)"
[ "$(lives_shown "$test_dir/d.png")" -ge 1 ] || fail "no play screen after resuming"

keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting after the pause ended with $game_status"
echo "e2e_pause: ok"
