# A closed terminal (SIGHUP) ends the game as SIGTERM and SIGINT do: status 0, with the settings
# changed less than a second before (M, not yet saved by the game on its own) and the replay of
# the game under way both on disk.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
for signal in HUP TERM INT; do
  make_game_folder
  start_game
  keys Return m
  sleep 0.5 # the keys handled, well within the second a change waits before its save
  settings="$game_dir/home/.config/zathrowe/settings"
  [ -e "$settings" ] && fail "SIG$signal: the settings were saved before the signal"
  kill -s "$signal" "$game_pid"
  wait_for_exit
  [ "$game_status" -eq 0 ] || fail "SIG$signal ended the game with status $game_status"
  grep -qx 'muted = yes' "$settings" 2>/dev/null || fail "SIG$signal lost the mute"
  "$game_binary" --verify-replay "$game_dir/replays/last.zrp" >/dev/null ||
    fail "SIG$signal lost the replay of the game under way"
  note "SIG$signal: saved and ended"
  rm -rf "$test_dir"
done
echo "signals: ok"
