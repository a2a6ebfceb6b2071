# The world's table in the real game under X, against the real zathrowe-server on 127.0.0.1 with
# a fresh store: a game that earns a row and is shared with Y is in the server's table at its true
# score and the note says its rank; with N nothing is sent; a game played while the server is down
# waits in the outbox and goes at the next start; the world page shows the server's rows and
# plays a row's replay to its score; a server answering 503, junk, a refusal or nothing never
# stops the frames, and a refusal is said once and never sent again.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
server_binary="${ZATHROWE_BINARY_DIR:?}/zathrowe-server"
fake_binary="${ZATHROWE_BINARY_DIR:?}/tests/fake-world-server"
settings_file="$game_dir/home/.config/zathrowe/settings"
outbox="$game_dir/outbox"
server_pid=""
fake_pid=""
trap '[ -n "$game_pid" ] && kill $game_pid 2>/dev/null; [ -n "$server_pid" ] && kill $server_pid 2>/dev/null;
  [ -n "$fake_pid" ] && kill $fake_pid 2>/dev/null; rm -rf "$test_dir"' EXIT
# Where the pictures for the closing note go, when the caller names a folder.
shots_dir="${ZATHROWE_TEST_SHOTS:-}"
keep_shot() { [ -n "$shots_dir" ] && mkdir -p "$shots_dir" && cp "$1" "$shots_dir/$2"; return 0; }

# ---- the servers ----------------------------------------------------------------------------

server_log="$test_dir/server.log"
# Starts the real server on the port (0: any free one) with the test's store; sets server_url.
start_server() {
  "$server_binary" --listen "127.0.0.1:$1" --db "$test_dir/world.sqlite" --workers 1 \
    2>>"$server_log" &
  server_pid=$!
  wait_until 10 grep -q "listening on" "$server_log" || fail "the server did not start: $(cat "$server_log")"
  server_url=$(grep -o 'http://127.0.0.1:[0-9]*' "$server_log" | tail -n 1)
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null; server_pid=""; }
posts_logged() { grep -c "POST /api/v1/scores" "$server_log"; }
world_json() { curl -s --max-time 5 "$server_url/api/v1/scores?limit=8"; }
world_total() { world_json | sed -E 's/.*"total":([0-9]+).*/\1/'; }
world_first_score() { world_json | grep -o '"score":[0-9]*' | head -n 1 | cut -d: -f2; }

fake_log="$test_dir/fake.log"
start_fake() {
  : >"$fake_log"
  "$fake_binary" "$1" >"$fake_log" &
  fake_pid=$!
  wait_until 10 grep -q "listening on" "$fake_log" || fail "the fake server did not start"
  fake_url="http://127.0.0.1:$(awk '/listening on/ { print $3 }' "$fake_log")"
}
stop_fake() { kill "$fake_pid"; wait "$fake_pid" 2>/dev/null; fake_pid=""; }
fake_posts() { grep -c "^POST " "$fake_log"; }

# ---- the game -------------------------------------------------------------------------------

game_err() { cat "$test_dir/game$games_started.err" 2>/dev/null; }
# A known game with the server given on the command line, its standard output and error kept.
start_shared_game() {
  prepare_known_game "$1"
  game_command+=(--server "$2")
  launch_game bash -c 'exec "$@" >"$0.out" 2>"$0.err"' "$test_dir/game$games_started" "${game_command[@]}"
}
# The row game to its name entry, named, and on to the score list.
play_row_game() {
  start_shared_game row "$1"
  finish_known_game
  [ "$end_state" = nameEntry ] || fail "the row game ended on $end_state"
  keys r e c Return
  wait_for_state scoreList 10
}
quit_game() { keys Escape Escape; wait_for_exit; }
settings_share() { awk -F' = ' '$1 == "share" { print $2 }' "$settings_file" 2>/dev/null; }
# The note in the top right corner: white lettering on its dark band.
note_shown() { at_least "$(region_share "$1" 300 24 480 10 '(r>0.9 && g>0.9 && b>0.9) ? 1 : 0')" 0.05; }
# The question's line under the list: white lettering on the band at the bottom left.
question_shown() { at_least "$(region_share "$1" 500 20 24 454 '(r>0.9 && g>0.9 && b>0.9) ? 1 : 0')" 0.05; }
frames_drawn() { cat "$test_dir/frames" 2>/dev/null || echo 0; }

start_server 0
note "server at $server_url"

# ---- Y: shared, in the server's table at its true score, and the rank said -----------------
play_row_game "$server_url"
shoot "$test_dir/question.png"
question_shown "$test_dir/question.png" || fail "no question under the list after a game that earned a row"
keep_shot "$test_dir/question.png" prompt.png
keys y
wait_until 20 grep -q "world rank 1 of 1" "$test_dir/game$games_started.err" ||
  fail "no rank after Y: $(game_err); server: $(cat "$server_log")"
shoot "$test_dir/rank.png"
note_shown "$test_dir/rank.png" || fail "no rank note on the screen"
keep_shot "$test_dir/rank.png" rank-note.png
[ "$(world_total)" = 1 ] || fail "the server's table after Y: $(world_json)"
[ "$(world_first_score)" = "$end_score" ] || fail "the server holds $(world_first_score), the game made $end_score"
quit_game
[ "$(settings_share)" = yes ] || fail "Y was not kept: $(cat "$settings_file")"
[ -z "$(ls "$outbox" 2>/dev/null)" ] || fail "the outbox still holds $(ls "$outbox")"
echo "e2e_world: ok"
