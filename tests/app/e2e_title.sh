# The title screen: the title picture stands still over the moving river; Escape quits.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
start_game

sleep 1
shoot "$game_dir/a.png"
sleep 0.6
shoot "$game_dir/b.png"
# The name in yellow letters across the top of the picture, in the same place in both shots,
# while the river around the picture flows.
for shot in a b; do
  at_least "$(region_share "$game_dir/$shot.png" 400 60 200 100 "$yellow")" 0.1 || fail "no title lettering"
done
lettering=$(compare -fuzz 25% -metric AE -extract 400x60+200+100 "$game_dir/a.png" "$game_dir/b.png" null: 2>&1)
river=$(compare -metric AE -extract 140x600+0+0 "$game_dir/a.png" "$game_dir/b.png" null: 2>&1)
[ "${lettering%% *}" -lt 600 ] || fail "the title lettering changed ($lettering pixels)"
[ "${river%% *}" -gt 5000 ] || fail "the river does not move ($river pixels changed)"

keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape on the title ended with $game_status"
echo "e2e_title: ok"
