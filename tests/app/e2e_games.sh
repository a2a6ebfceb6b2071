# Whole known games, each in a fresh run of the game on the same score file: two that earn a
# row, named by typing in the window (the first with a letter held for two seconds, which must
# type it once), each in the row its score earns among those already there; then one that eats
# nothing, which ends on the score list and leaves the table as it was.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder

# Plays a known game to its name entry and checks the new row in the file.
play_to_name_entry() {
  local before
  before=$(table_rows)
  start_known_game "$1"
  finish_known_game
  [ "$end_state" = nameEntry ] || fail "$1: $end_score points, $end_state instead of a name entry"
  expect_new_row "$before"
}

# Types letters into the row being named and confirms them; checks that the file and the list
# then hold the name in the row being named, and the rest of the table as it was.
enter_name() {
  local name=$1 typed=$2 before slot
  before=$(table_rows)
  for letter in $(echo "$typed" | fold -w 1); do keys "$letter"; done
  keys Return
  wait_for_state scoreList 10
  scores_valid || fail "the score file is not valid after naming $name"
  [ "$(table_rows)" = "$(echo "$before" | sed "s/^$end_row $end_score -\$/$end_row $end_score $name/")" ] ||
    fail "after naming row $end_row $name the file holds
$(table_rows)"
  wait_until 10 screen_shows_table || fail "no score list after naming $name"
  for slot in $(seq 0 $((${#name} - 1))); do
    name_slot_used "$test_dir/now.png" "$end_row" "$slot" || fail "the list shows no letter $slot of $name"
  done
  name_slot_used "$test_dir/now.png" "$end_row" "${#name}" && fail "the list shows more than $name"
  note "named row $end_row $name"
}

quit_from_score_list() {
  keys Escape Escape
  wait_for_exit
  [ "$game_status" -eq 0 ] || fail "quitting ended with $game_status"
}

play_to_name_entry row
# The X server repeats a held key; the game must see one press.
xsend down b
sleep 2
xsend up b
enter_name bob ob
quit_from_score_list

play_to_name_entry higher_row
enter_name ann ann
quit_from_score_list
for name in bob ann; do
  table_rows | grep -q " $name\$" || fail "$name is missing from the table"
done
[ "$(table_rows | awk '{ print $2 }')" = "$(table_rows | awk '{ print $2 }' | sort -rn)" ] ||
  fail "the table is out of order:
$(table_rows)"

before=$(table_rows)
start_known_game no_eats
finish_known_game
[ "$end_state" = scoreList ] || fail "a game without points ended in $end_state"
scores_valid || fail "the score file is not valid after a game without a row"
[ "$(table_rows)" = "$before" ] || fail "a game without a row changed the table to
$(table_rows)"
quit_from_score_list
echo "e2e_games: ok"
