# Left Alt+F4 in name entry quits at once with status 0, leaving the new row nameless in the
# score file: a letter typed but not confirmed stays out of it.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
before=$(table_rows)
start_known_game row
finish_known_game
[ "$end_state" = nameEntry ] || fail "$end_score points gave $end_state instead of a name entry"
keys a
xsend down Alt_L down F4 up F4 up Alt_L
wait_for_exit
[ "$game_status" -eq 0 ] || fail "left Alt+F4 in name entry ended with $game_status"
expect_new_row "$before"
echo "e2e_name_quit: ok"
