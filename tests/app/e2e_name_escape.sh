# Leaving the name entry with Escape keeps the new row with an empty name: the letters typed
# are dropped, and the score list shows the row as the game over saved it.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
start_game

play_to_name_entry
row=$(scores | awk 'NR > 1 && $2 > 0 && $3 == "-" { print $1; exit }')
stamp=$(score_file_stamp)
keys z z
keys Escape
sleep 0.5
[ "$(score_file_stamp)" = "$stamp" ] || fail "Escape in name entry wrote the score file"
[ "$(unnamed_rows)" -ge 1 ] || fail "the new row lost its place after Escape"
shoot "$game_dir/list.png"
table_shown "$game_dir/list.png" || fail "Escape in name entry did not show the score list"
name_slot_used "$game_dir/list.png" "$row" 0 && fail "the list shows the letters dropped by Escape"
note "Escape kept row $row nameless"

keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting ended with $game_status"
echo "e2e_name_escape: ok"
