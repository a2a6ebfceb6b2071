# Score files that cannot be trusted or written: a damaged file counts as an empty table and is
# replaced by a valid one at the next game over, kept aside first; a read-only folder still lets
# a game be played through the name entry to the score list, with nothing written.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder

# A damaged file: 132 bytes of noise.
head -c 132 /dev/urandom > "$game_dir/hiscores.dat"
cp "$game_dir/hiscores.dat" "$test_dir/noise.dat"
scores_valid && fail "the noise happens to be a valid score file"
empty=$(table_rows)
[ "$(echo "$empty" | awk '$2 > 0' | wc -l)" -eq 0 ] || fail "the damaged file does not read as an empty table"
start_known_game row
finish_known_game
[ "$end_state" = nameEntry ] || fail "$end_score points gave $end_state instead of a name entry"
expect_new_row "$empty"
keys Escape Escape Escape # name entry, score list, title, gone
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting ended with $game_status"
cmp -s "$game_dir/hiscores.dat.damaged" "$test_dir/noise.dat" || fail "the damaged file was not kept aside"
note "damaged file kept aside and replaced"

# A read-only folder. Root writes anywhere, so as root the folder is mounted read-only in a
# mount namespace of its own; anyone else just loses the write permission.
rm -f "$game_dir/hiscores.dat" "$game_dir/hiscores.dat.damaged"
prepare_known_game row
if [ "$(id -u)" -eq 0 ]; then
  launch_game unshare -m sh -c 'mount --bind -o ro "$0" "$0" && cd "$0" && exec "$@"' "$game_dir" "${game_command[@]}"
else
  chmod a-w "$game_dir"
  launch_game "${game_command[@]}"
fi
finish_known_game
# No table could be read, so the score is named in row 0, on the screen only.
[ "$end_state" = nameEntry ] && [ "$end_row" -eq 0 ] ||
  fail "$end_score points in the read-only folder gave $end_state, row $end_row"
letter_in_row_0() { shoot "$test_dir/typed.png" && name_slot_used "$test_dir/typed.png" 0 0; }
keys a
wait_until 5 letter_in_row_0 || fail "the typed letter does not show in row 0"
keys Return
wait_for_state scoreList 10
wait_until 10 screen_shows_table || fail "no score list in the read-only folder"
name_slot_used "$test_dir/now.png" 0 0 || fail "the score list lost the name typed in row 0"
[ -e "$game_dir/hiscores.dat" ] && fail "a score file appeared in the read-only folder"
compgen -G "$game_dir/hiscores.dat.*" >/dev/null && fail "a temporary score file was left behind"
keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting in the read-only folder ended with $game_status"
echo "e2e_scorefile: ok"
