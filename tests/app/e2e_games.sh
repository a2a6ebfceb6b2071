# Whole games as a player plays them: random steering and dives until the last life is gone,
# then the name entry (when the score earned a row) or the score list. Two names typed, the
# first with a letter held for two seconds, which must type it once; both end up in the list
# and in a valid score file.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
start_game

# Types letters into the row being named and confirms them; checks that the file and the list
# then hold the expected name.
enter_name() {
  local name=$1 typed=$2 stamp row slot
  stamp=$(score_file_stamp)
  for letter in $(echo "$typed" | fold -w 1); do keys "$letter"; done
  keys Return
  wait_until 10 score_file_changed_since "$stamp" || fail "Enter did not save the name $name"
  scores_valid || fail "the score file is not valid after naming $name"
  row=$(scores | awk -v n="$name" 'NR > 1 && $3 == n { print $1; exit }')
  [ -n "$row" ] || fail "the score file has no row named $name"
  sleep 0.5
  shoot "$game_dir/list.png"
  table_shown "$game_dir/list.png" || fail "no score list after naming $name"
  for slot in $(seq 0 $((${#name} - 1))); do
    name_slot_used "$game_dir/list.png" "$row" "$slot" || fail "the list shows no letter $slot of $name"
  done
  name_slot_used "$game_dir/list.png" "$row" "${#name}" && fail "the list shows more than $name"
  note "named row $row $name"
}

play_to_name_entry
# The X server repeats a held key; the game must see one press.
xsend down b
sleep 2
xsend up b
enter_name bob ob

play_to_name_entry
enter_name ann ann

keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting ended with $game_status"
scores_valid || fail "the score file is not valid after the game ended"
scores | grep -q ' bob$' || fail "bob is missing from the final table"
scores | grep -q ' ann$' || fail "ann is missing from the final table"
echo "e2e_games: ok"
