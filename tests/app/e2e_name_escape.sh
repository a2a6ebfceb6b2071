# Leaving the name entry with Escape keeps the new row with an empty name: the letters typed
# are dropped, and the score list shows the row as the game over saved it.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
before=$(table_rows)
start_known_game row
finish_known_game
[ "$end_state" = nameEntry ] || fail "$end_score points gave $end_state instead of a name entry"
expect_new_row "$before"
saved=$(table_rows)
stamp=$(score_file_stamp)
keys z z
keys Escape
wait_for_state scoreList 10
[ "$(score_file_stamp)" = "$stamp" ] || fail "Escape in name entry wrote the score file"
[ "$(table_rows)" = "$saved" ] || fail "Escape in name entry changed the table"
wait_until 10 screen_shows_table || fail "Escape in name entry did not show the score list"
name_slot_used "$test_dir/now.png" "$end_row" 0 && fail "the list shows the letters dropped by Escape"
note "Escape kept row $end_row nameless"

keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting ended with $game_status"
echo "e2e_name_escape: ok"
