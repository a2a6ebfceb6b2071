# Leaving the name entry: Escape keeps the new row with an empty name (the letters typed are
# dropped), and left Alt+F4 quits at once with status 0, leaving the row nameless in the file.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
start_game

# Plays games until one earns a row; fails after ten.
play_to_name_entry() {
  local game before
  for game in 1 2 3 4 5 6 7 8 9 10; do
    before=$(unnamed_rows)
    play_one_game
    scores_valid || fail "game $game wrote an invalid score file"
    if [ "$(unnamed_rows)" -gt "$before" ]; then
      note "game $game: name entry"
      return 0
    fi
    note "game $game: no row earned, score list"
  done
  fail "no name entry in 10 games"
}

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

unnamed=$(unnamed_rows)
play_to_name_entry
[ "$(unnamed_rows)" -eq $((unnamed + 1)) ] || fail "the second entry is missing"
xsend down Alt_L down F4 up F4 up Alt_L
wait_for_exit
[ "$game_status" -eq 0 ] || fail "left Alt+F4 in name entry ended with $game_status"
scores_valid || fail "the score file is not valid after Alt+F4"
[ "$(unnamed_rows)" -eq $((unnamed + 1)) ] || fail "the nameless entry is not in the file"
echo "e2e_names: ok"
