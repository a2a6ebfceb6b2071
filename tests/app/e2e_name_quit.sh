# Left Alt+F4 in name entry quits at once with status 0, leaving the new row nameless in the
# score file.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
start_game

play_to_name_entry
xsend down Alt_L down F4 up F4 up Alt_L
wait_for_exit
[ "$game_status" -eq 0 ] || fail "left Alt+F4 in name entry ended with $game_status"
scores_valid || fail "the score file is not valid after Alt+F4"
[ "$(unnamed_rows)" -eq 1 ] || fail "the nameless entry is not in the file"
echo "e2e_name_quit: ok"
