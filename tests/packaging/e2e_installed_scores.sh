# A whole game in the installed layout, started from / with a home of its own and no option
# or variable naming a file: the game finds the installed data beside its program and, at the
# game over, saves the score table as hiscores.dat in the home's data folder (XDG_DATA_HOME
# unset), where the score reader finds it intact; nothing is written into the working folder.
# The game is a known one (a fixed seed and key script, played by the test driver, which is
# the game built with a scripted clock and keys), so that it ends the same way every run; the
# driver sits in the installed program folder, where it finds the data as the game does.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/packaging.sh"

test_dir=$(mktemp -d) || fail "no temporary folder"
trap '[ -n "$game_pid" ] && kill $game_pid 2>/dev/null; rm -rf "$test_dir"' EXIT
install_build "$test_dir/stage" /usr/local || fail "cmake --install failed"
bin="$test_dir/stage/usr/local/bin"
cp "$scripted_binary" "$bin/zathrowe-scripted"
home="$test_dir/home"
mkdir "$home"
score_file="$home/.local/share/zathrowe/hiscores.dat"
root_before=$(ls -A /)

known_game row
game_log="$test_dir/game.log"
(cd / && exec env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u ZATHROWE_DATA -u ZATHROWE_SCORES \
  HOME="$home" ZATHROWE_TEST_SEED="$known_seed" ZATHROWE_TEST_SCRIPT="$known_script" \
  ZATHROWE_TEST_SPEED="$game_speed" ZATHROWE_TEST_LOG="$game_log" "$bin/zathrowe-scripted" --nosound) &
game_pid=$!
game_window=$(find_game_window "$window_caption") || fail "no game window from the installed layout"
focus_window "$game_window"
finish_known_game
[ "$end_state" = nameEntry ] && [ "$end_row" = 0 ] || fail "the game ended in $end_state, row $end_row"

[ -f "$score_file" ] || fail "no $score_file after the game over"
verdict=$(env -u XDG_DATA_HOME -u ZATHROWE_SCORES HOME="$home" "$scores_tool" 2>&1)
[ "$(echo "$verdict" | head -n 1)" = valid ] || fail "the score reader finds the saved table '$verdict'"
echo "$verdict" | grep -qx "0 $end_score -" || fail "row 0 is not the new nameless $end_score: $verdict"
[ "$(stat -c %a "$home/.local/share/zathrowe")" = 700 ] || fail "the score folder is not private to the user"

# Escape leaves the naming for the list, the list for the title, and the title quits.
keys Escape Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting with Escape ended with $game_status"

[ "$(ls -A /)" = "$root_before" ] || fail "the game wrote into /: $(diff <(echo "$root_before") <(ls -A /) | grep '^>')"
stray=$(cd "$home" && find . -mindepth 1 ! -path './.local*' ! -path './.config*')
[ -z "$stray" ] || fail "the game wrote outside its XDG folders in the home: $stray"
echo "e2e_installed_scores: ok"
