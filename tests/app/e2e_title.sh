# The title screen: the title picture stands still over the moving river; Escape quits.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
start_game

# The name in yellow letters across the top of the picture, in the same place in two shots,
# while the river around the picture flows. The first frame comes once the pictures are
# loaded, which takes a busy machine a while.
lettering_in() { at_least "$(region_share "$test_dir/$1.png" 400 60 200 100 "$yellow")" 0.1; }
first_frame_shown() { shoot "$test_dir/a.png" && lettering_in a; }
wait_until 20 first_frame_shown || fail "no title lettering"
sleep 0.6
shoot "$test_dir/b.png"
lettering_in b || fail "the title lettering went away"
lettering=$(compare -fuzz 25% -metric AE -extract 400x60+200+100 "$test_dir/a.png" "$test_dir/b.png" null: 2>&1)
river=$(compare -metric AE -extract 140x600+0+0 "$test_dir/a.png" "$test_dir/b.png" null: 2>&1)
[ "${lettering%% *}" -lt 600 ] || fail "the title lettering changed ($lettering pixels)"
[ "${river%% *}" -gt 5000 ] || fail "the river does not move ($river pixels changed)"

keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape on the title ended with $game_status"
echo "e2e_title: ok"
