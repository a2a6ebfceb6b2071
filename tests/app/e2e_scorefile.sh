# Score files that cannot be trusted or written: a damaged file counts as an empty table and is
# replaced by a valid one at the next game over; a read-only folder still lets a game be played
# to the score list.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder

# A damaged file: 132 bytes of noise.
head -c 132 /dev/urandom > "$game_dir/hiscores.dat"
scores_valid && fail "the noise happens to be a valid score file"
start_game
play_one_game
scores_valid || fail "the damaged file was not replaced by a valid one"
# What the game started from was an empty table: at most the one row of this game.
[ "$(scores | awk 'NR > 1 && $2 > 0' | wc -l)" -le 1 ] || fail "rows survived from the damaged file"
[ "$(unnamed_rows)" -eq 1 ] && keys Escape # a score that earned a row is in name entry
keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting ended with $game_status"
note "damaged file replaced"

# A read-only folder. Root writes anywhere, so as root the folder is mounted read-only in a
# mount namespace of its own; anyone else just loses the write permission.
rm -f "$game_dir/hiscores.dat"
if [ "$(id -u)" -eq 0 ]; then
  readonly_run() { exec unshare -m sh -c 'mount --bind -o ro "$1" "$1" && cd "$1" && exec "$2"' - "$game_dir" "$game_binary"; }
else
  chmod a-w "$game_dir"
  readonly_run() { cd "$game_dir" && exec "$game_binary"; }
fi
( readonly_run ) &
game_pid=$!
game_window=$(find_game_window "$window_caption") || fail "no game window in the read-only folder"
focus_window "$game_window"
play_one_game no-file
# The table could not be read, so a score that earned a row is row 0: a typed letter shows
# there in name entry, and Enter then goes to the score list. A score of 0 is on the list already.
letter_typed() { shoot "$game_dir/typed.png" && name_slot_used "$game_dir/typed.png" 0 0; }
keys a
if wait_until 3 letter_typed; then
  note "read-only folder: name entry"
  keys Return
fi
sleep 0.5
game_alive || fail "the game ended in the read-only folder"
shoot "$game_dir/list.png"
table_shown "$game_dir/list.png" || fail "no score list in the read-only folder"
[ -e "$game_dir/hiscores.dat" ] && fail "a score file appeared in the read-only folder"
ls "$game_dir" | grep -q 'hiscores.dat.' && fail "a temporary score file was left behind"
keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting in the read-only folder ended with $game_status"
chmod u+w "$game_dir"
echo "e2e_scorefile: ok"
