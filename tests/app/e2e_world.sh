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
# The line under the list (the question, then the rank): white lettering on its band.
line_white() { region_share "$1" 500 20 24 454 '(r>0.9 && g>0.9 && b>0.9) ? 1 : 0'; }
question_shown() { at_least "$(line_white "$1")" 0.05; }
outbox_games() { ls "$outbox"/*.zrp 2>/dev/null; } # the games waiting, not the own best row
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
# The note along the top passes in a moment of the game's fast clock; the line under the list,
# where the question stood, stays: the rank's line, shorter than the question's, has fewer white
# pixels.
asked_white=$(line_white "$test_dir/question.png")
rank_line_shown() {
  shoot "$test_dir/rank.png" && question_shown "$test_dir/rank.png" &&
    ! at_least "$(line_white "$test_dir/rank.png")" "$(awk -v q="$asked_white" 'BEGIN { print q * 0.85 }')"
}
wait_until 5 rank_line_shown || fail "no rank under the list where the question was"
keep_shot "$test_dir/rank.png" rank-note.png
[ "$(world_total)" = 1 ] || fail "the server's table after Y: $(world_json)"
[ "$(world_first_score)" = "$end_score" ] || fail "the server holds $(world_first_score), the game made $end_score"
quit_game
[ "$(settings_share)" = yes ] || fail "Y was not kept: $(cat "$settings_file")"
[ -z "$(outbox_games)" ] || fail "the outbox still holds $(outbox_games)"

# ---- N: nothing sent, and the server hears nothing ------------------------------------------
rm -f "$settings_file"
requests_before=$(grep -c " /api/" "$server_log")
play_row_game "$server_url"
keys n
sleep 1 # as long as a share takes on this machine: a request would be in the log by then
quit_game
[ "$(settings_share)" = no ] || fail "N was not kept: $(cat "$settings_file")"
[ "$(grep -c " /api/" "$server_log")" = "$requests_before" ] ||
  fail "the server heard from a game the player did not share: $(tail -n 3 "$server_log")"
[ "$(world_total)" = 1 ] || fail "the server's table after N: $(world_json)"

# ---- the server down: the game waits in the outbox and goes when the server is back ----------
printf '[online]\nshare = yes\n' >"$settings_file"
port=${server_url##*:}
stop_server
play_row_game "$server_url"
wait_until 10 grep -q "cannot reach" "$test_dir/game$games_started.err" ||
  fail "nothing said of the missing server: $(game_err)"
[ "$(outbox_games | wc -l)" = 1 ] || fail "the outbox holds $(ls "$outbox") while the server is down"
start_server "$port"
wait_until 30 grep -q "world rank 2 of 2" "$test_dir/game$games_started.err" ||
  fail "the game was not sent once the server was back: $(game_err)"
quit_game
[ -z "$(outbox_games)" ] || fail "the outbox still holds $(outbox_games)"
# ... and one left in the outbox when the game closed goes at the next start.
stop_server
play_row_game "$server_url"
wait_until 10 grep -q "cannot reach" "$test_dir/game$games_started.err" || fail "nothing said: $(game_err)"
quit_game
cp "$outbox"/*.zrp "$test_dir/kept.zrp" || fail "no game in the outbox after a game offline"
start_server "$port"
set_game_command "$game_binary" --server "$server_url"
launch_game bash -c 'exec "$@" 2>"$0"' "$test_dir/restart.err" "${game_command[@]}"
wait_until 20 grep -q "world rank 3 of 3" "$test_dir/restart.err" ||
  fail "the outbox was not sent at the next start: $(cat "$test_dir/restart.err")"
[ -z "$(outbox_games)" ] || fail "the outbox still holds $(outbox_games)"

# ---- the world page: the server's rows, and a row's replay played to its score --------------
keys w
wait_until 10 grep -q "the world page shows 3 of 3 rows" "$test_dir/restart.err" ||
  fail "the world page did not show the server's rows: $(cat "$test_dir/restart.err")"
sleep 0.3
shoot "$test_dir/world.png"
keep_shot "$test_dir/world.png" world-page.png
at_least "$(region_share "$test_dir/world.png" 300 80 100 150 "$yellow")" 0.02 ||
  fail "no rows on the world page"
quit_game
# Watched on the game's fast clock: the replay's thousand ticks take a moment.
set_game_command ZATHROWE_TEST_SPEED="$game_speed" "$scripted_binary" --server "$server_url"
launch_game bash -c 'exec "$@" >"$0" 2>"$0.err"' "$test_dir/watched.out" "${game_command[@]}"
keys w
wait_until 10 grep -q "the world page shows" "$test_dir/watched.out.err" || fail "no world page"
# A run that shared nothing still shows the player's best row, kept beside the outbox: in green,
# under the best eight.
own_row_shown() {
  shoot "$test_dir/own.png" &&
    at_least "$(region_share "$test_dir/own.png" 300 20 20 372 '(r<0.6 && g>0.85 && b>0.3 && b<0.7) ? 1 : 0')" 0.02
}
wait_until 5 own_row_shown || fail "the player's own best row was not kept for the next run"
keys 1
wait_until 30 grep -q "watched to its end" "$test_dir/watched.out" ||
  fail "row 1's replay did not play to its end: $(cat "$test_dir/watched.out")"
grep -q ": watched to its end: score $(world_first_score) in " "$test_dir/watched.out" ||
  fail "row 1's replay ended otherwise than its row: $(cat "$test_dir/watched.out")"
# Its end goes back to the world page, whose rows stand as they were.
wait_until 5 eval 'shoot "$test_dir/back.png" && at_least "$(region_share "$test_dir/back.png" 300 80 100 150 "$yellow")" 0.02' ||
  fail "the replay's end did not go back to the world page"
quit_game
stop_server

# ---- a server that is busy, hangs or sends junk never stops the frames ----------------------
# The game's own frame counter (zathrowe-scripted's) must move on while the request is out.
frames_move() {
  local before
  before=$(frames_drawn)
  sleep 1
  [ "$(frames_drawn)" -ge $((before + 5)) ] # five frames in a second at the very least
}
# Starts the plain game, its frames counted, with the game kept earlier in the outbox.
start_with_outbox() {
  rm -rf "$outbox" && mkdir -p "$outbox" && cp "$test_dir/kept.zrp" "$outbox/"
  set_game_command ZATHROWE_TEST_FRAMES="$test_dir/frames" "$scripted_binary" --server "$1"
  launch_game bash -c 'exec "$@" 2>"$0"' "$test_dir/$2.err" "${game_command[@]}"
}
for mode in 503 hang junk; do
  start_fake "$mode"
  start_with_outbox "$fake_url" "$mode"
  wait_until 10 grep -q "^POST " "$fake_log" || fail "$mode: the outbox was not sent"
  frames_move || fail "$mode: the frames stopped while the game was being sent"
  keys w
  wait_until 10 grep -q "^GET /api/v1/scores" "$fake_log" || fail "$mode: the world page asked nothing"
  frames_move || fail "$mode: the frames stopped while the world page loads"
  shoot "$test_dir/world-$mode.png"
  case $mode in
  503)
    wait_until 10 eval '[ "$(fake_posts)" -ge 2 ]' || fail "503: the game was not tried again"
    [ -n "$(ls "$outbox"/*.zrp 2>/dev/null)" ] || fail "503: the game left the outbox"
    ;;
  hang) keep_shot "$test_dir/world-hang.png" world-page-loading.png ;;
  junk)
    wait_until 10 grep -q "could not be read" "$test_dir/junk.err" || fail "junk: nothing said: $(cat "$test_dir/junk.err")"
    keep_shot "$test_dir/world-junk.png" world-page-unreachable.png
    ;;
  esac
  quit_game # while a request hangs too: the end of the run waits for no server
  stop_fake
done

# ---- a refusal is said once, kept aside, and never sent again -------------------------------
start_fake 422
start_with_outbox "$fake_url" refused
wait_until 10 grep -q "refused a game for good" "$test_dir/refused.err" || fail "422: nothing said"
frames_move || fail "422: the frames stopped"
quit_game
[ "$(grep -c "refused a game for good" "$test_dir/refused.err")" = 1 ] ||
  fail "422: said otherwise than once: $(cat "$test_dir/refused.err")"
[ -f "$outbox/refused/$(basename "$(ls "$test_dir"/kept.zrp)")" ] || [ -n "$(ls "$outbox/refused" 2>/dev/null)" ] ||
  fail "422: the refused game was not kept aside: $(ls -R "$outbox")"
[ -z "$(ls "$outbox"/*.zrp 2>/dev/null)" ] || fail "422: the refused game is still to be sent"
set_game_command "$game_binary" --server "$fake_url"
launch_game "${game_command[@]}"
sleep 1 # the outbox is looked at and sent at once at the start: long enough for a request
quit_game
[ "$(fake_posts)" = 1 ] || fail "422: the refused game was sent again: $(cat "$fake_log")"
stop_fake

echo "e2e_world: ok"
