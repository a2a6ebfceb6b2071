# A whole game with the installed program, started from / with a home of its own: Enter starts
# it, the idle crocodile loses its lives to the trunks and stones, and at the end the score
# table is saved as hiscores.dat in the home's data folder (XDG_DATA_HOME unset), where the
# score reader finds it intact; nothing is written into the working folder.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/packaging.sh"

work=$(mktemp -d) || fail "no temporary folder"
trap '[ -n "$game_pid" ] && kill $game_pid 2>/dev/null; rm -rf "$work"' EXIT
install_build "$work/stage" /usr/local || fail "cmake --install failed"
mkdir "$work/home"
score_file="$work/home/.local/share/zathrowe/hiscores.dat"
root_before=$(ls -A /)

start_installed_game "$work/stage/usr/local/bin/zathrowe" "$work/home"
wait_until 15 window_shows_title "$work/now.png" || fail "no title screen"
keys Return
in_play() { shoot "$work/now.png" && [ "$(lives_shown "$work/now.png")" -ge 1 ]; }
wait_until 10 in_play || fail "Enter did not start a game"
note "playing; the crocodile stays where it is"

# Eight lives, each lost at the latest when a trunk or stone drifts into the crocodile's lane:
# a few minutes at most.
game_over_limit=240 # seconds
started=$SECONDS
until [ -f "$score_file" ]; do
  game_alive || fail "the game ended during play"
  [ $((SECONDS - started)) -lt $game_over_limit ] || fail "no $score_file after $game_over_limit s"
  sleep 1
done
note "score file written after $((SECONDS - started)) s"

table_on_screen() { shoot "$work/now.png" && table_shown "$work/now.png"; }
wait_until 10 table_on_screen || fail "the score table did not appear after the game"
verdict=$(env -u XDG_DATA_HOME -u ZATHROWE_SCORES HOME="$work/home" "$scores_tool" 2>&1 | head -n 1)
[ "$verdict" = valid ] || fail "the score reader finds the saved table '$verdict'"

# Escape leaves the table (or the naming) for the title screen, and the title screen quits.
for _ in 1 2 3; do
  game_alive || break
  keys Escape
  sleep 1
done
wait_for_exit
[ "$game_status" -eq 0 ] || fail "quitting with Escape ended with $game_status"

[ "$(ls -A /)" = "$root_before" ] || fail "the game wrote into /: $(diff <(echo "$root_before") <(ls -A /) | grep '^>')"
stray=$(cd "$work/home" && find . -mindepth 1 ! -path './.local*' ! -path './.config*')
[ -z "$stray" ] || fail "the game wrote outside its XDG folders in the home: $stray"
echo "e2e_installed_scores: ok"
