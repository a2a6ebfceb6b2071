# The real game with no audio device at all: it plays on in silence and says nothing about it.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
export ALSOFT_DRIVERS=no-such-backend
unset ALSOFT_CONF

start_game 2>"$game_dir/stderr.txt"
keys Return # a game, so that the rules and their cues run for a moment
sleep 1
keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "the game ended with $game_status"
[ ! -s "$game_dir/stderr.txt" ] || fail "the game complained: $(cat "$game_dir/stderr.txt")"
echo "no_device: ok"
