# Replays in the real game under X: a game played with real keys on a fixed seed is recorded,
# --verify-replay reproduces its score and tick count, which are the row it wrote into the table;
# watching it in the window at 4x ends on the same score, pausing freezes it under its REPLAY
# mark; key 1 on the score list plays the first row's replay and Escape goes back to the list;
# a file that cannot be played is refused before any window opens.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
replays="$game_dir/replays" # beside the score file

# The REPLAY mark along the top edge, in the game's reddish lettering.
replay_mark_shown() {
  at_least "$(region_share "$1" 108 24 337 16 '(r>0.5 && g<0.45 && b<0.45) ? 1 : 0')" 0.05
}

# ---- a game with real keys, recorded ----
# The known bottom_row game's seed from the first tick, Enter on tick 5, then Down held from
# whenever xdotool gets to it: the crocodile waits at the bottom and eats its way to a row,
# however late it got there.
printf '5 down return\n6 up return\n' >"$test_dir/enter.keys"
game_log="$test_dir/played.log"
set_game_command ZATHROWE_TEST_SEED="$(known_game_field bottom_row 2)" \
  ZATHROWE_TEST_SCRIPT="$test_dir/enter.keys" \
  ZATHROWE_TEST_SPEED=4 ZATHROWE_TEST_LOG="$game_log" "$scripted_binary"
launch_game "${game_command[@]}"
wait_for_state playing 10
xdotool keydown Down
wait_until 60 game_over_or_gone || fail "no game over within 60 s"
xdotool keyup Down
read -r _ end_state end_score end_row <<<"$(game_end_line)"
[ "$end_state" = nameEntry ] || fail "the game ended with $end_score points on $end_state, not a name entry"
# The entry drops the keys of its first half second, taken for play's: a name typed waits it out.
wait_until 10 screen_shows_table || fail "the score table did not appear after the game"
sleep 0.5
keys r e c Return
wait_for_state scoreList 10
keys Escape Escape
wait_for_exit
note "played: $end_score points, $end_state, row $end_row"

[ -f "$replays/last.zrp" ] || fail "no last.zrp in $replays: $(ls -la "$replays" 2>&1)"
verified=$("$game_binary" --verify-replay "$replays/last.zrp") || fail "--verify-replay failed: $verified"
echo "$verified" | grep -Eq "^$replays/last.zrp: score $end_score in [0-9]+ ticks, as recorded\$" ||
  fail "--verify-replay said '$verified' after a game of $end_score points"
if [ "$end_row" -ge 0 ]; then
  table_rows | grep -qx "$end_row $end_score rec" || fail "row $end_row is not $end_score rec: $(table_rows)"
  ls "$replays" | grep -qx "row-$(printf %010d "$end_score")-rec-[0-9a-f]\{16\}.zrp" ||
    fail "no replay for the named row: $(ls "$replays")"
fi

# ---- watching it at 4x, with a pause on the way ----
watched="$test_dir/watched.out"
set_game_command "$game_binary" --replay "$replays/last.zrp"
launch_game bash -c 'exec "$@" >"$0"' "$watched" "${game_command[@]}"
keys p
# A replay that runs moves its water in every frame: once the pause has reached the game, two
# pictures 0.8 s apart are the same. A loaded machine may take a while to get there.
changed=unknown
for attempt in 1 2 3 4 5 6 7 8 9 10; do
  shoot "$test_dir/paused1.png"
  sleep 0.8
  shoot "$test_dir/paused2.png"
  changed=$(compare -metric AE "$test_dir/paused1.png" "$test_dir/paused2.png" null: 2>&1)
  [ "${changed%% *}" -eq 0 ] && break
done
[ "${changed%% *}" -eq 0 ] || fail "the paused replay still changes ($changed pixels)"
replay_mark_shown "$test_dir/paused1.png" || fail "no REPLAY mark on the paused replay"
keys p Right Right
shoot "$test_dir/playing.png"
replay_mark_shown "$test_dir/playing.png" || fail "no REPLAY mark while the replay plays"
wait_until 60 grep -q "watched to its end" "$watched" || fail "the replay did not end: $(cat "$watched")"
grep -q ": watched to its end: score $end_score in " "$watched" ||
  fail "the replay ended otherwise than the game: $(cat "$watched")"
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting after the replay ended with $game_status"

# ---- from the score list: key 1 plays row 1, Escape comes back ----
if [ "$end_row" -ge 0 ]; then
  start_known_game no_eats
  finish_known_game
  keys 1
  wait_until 10 eval 'shoot "$test_dir/row.png" && replay_mark_shown "$test_dir/row.png"' ||
    fail "key 1 on the score list played no replay"
  table_shown "$test_dir/row.png" && fail "the score list still shows during the replay"
  keys Escape
  wait_until 10 screen_shows_table || fail "Escape did not go back to the score list"
  keys Escape Escape
  wait_for_exit
fi

# ---- the reference replays, watched at 4x in the real game, end as they verify ----
for name in row no_row; do
  expected=$(grep "^$name.zrp: " "$ZATHROWE_SOURCE_DIR/tests/replays/expected.txt" |
    sed -E 's/^[^:]*: (score [0-9]+ in [0-9]+ ticks).*/\1/')
  watched="$test_dir/$name.out"
  set_game_command "$game_binary" --replay "$ZATHROWE_SOURCE_DIR/tests/replays/$name.zrp"
  launch_game bash -c 'exec "$@" >"$0"' "$watched" "${game_command[@]}"
  keys Right Right
  wait_until 60 grep -q "watched to its end" "$watched" || fail "$name.zrp did not end: $(cat "$watched")"
  grep -q ": watched to its end: $expected\$" "$watched" ||
    fail "$name.zrp ended otherwise than it verifies ($expected): $(cat "$watched")"
  keys Escape
  wait_for_exit
done

# ---- a file that cannot be played: one line, status 1, no window ----
head -c 100 "$replays/last.zrp" >"$test_dir/short.zrp"
said=$("$game_binary" --replay "$test_dir/short.zrp" --data-dir "$game_dir/data" 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "--replay of a truncated file ended with $status"
[ "$said" = "zathrowe: $test_dir/short.zrp: truncated: 100 of $(stat -c %s "$replays/last.zrp") bytes" ] ||
  fail "--replay of a truncated file said: $said"
echo "e2e_replay: ok"
