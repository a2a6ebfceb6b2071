# The real game and its sound level: M, - and + reach the settings file in the player's config
# folder, a game started muted makes no sound, and a FIFO where the settings belong neither hangs
# nor stops the game.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
config="$game_dir/home/.config/zathrowe"
settings="$config/settings"

# Keys pressed before the sound is loaded wait in the queue, and Escape on the title quits after them.
run_game_with_keys() {
  start_game 2>"$test_dir/stderr.txt"
  keys "$@" Escape
  wait_for_exit
  [ "$game_status" -eq 0 ] || fail "the game ended with $game_status: $(cat "$test_dir/stderr.txt")"
}

setting() { awk -F' *= *' -v key="$1" '$1 == key { value = $2 } END { print value }' "$settings"; }

# No settings yet: the keys make the private folder and remember the level and the mute.
run_game_with_keys m minus minus minus KP_Add
[ "$(stat -c %a "$config")" = 700 ] || fail "the config folder is $(stat -c %a "$config"), not 700"
[ "$(setting volume)" = 8 ] && [ "$(setting muted)" = yes ] || fail "remembered: $(cat "$settings")"
[ ! -s "$test_dir/stderr.txt" ] || fail "the game complained: $(cat "$test_dir/stderr.txt")"

# Started muted from that file, into a WAV file: not a sound, music nor anything else.
wave="$test_dir/out.wav"
printf '[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n\n[wave]\nfile = %s\n' \
  "$wave" >"$test_dir/alsoft.conf"
export ALSOFT_CONF="$test_dir/alsoft.conf" ALSOFT_DRIVERS=wave
start_game 2>"$test_dir/stderr.txt"
sleep 2 # the title screen's music plays, unheard
keys Escape
wait_for_exit
export ALSOFT_DRIVERS=null
unset ALSOFT_CONF
[ "$game_status" -eq 0 ] || fail "the muted game ended with $game_status"
seconds=$(soxi -D "$wave" 2>/dev/null) || fail "no readable WAV file from the wave backend"
awk -v s="$seconds" 'BEGIN { exit !(s >= 1.0) }' || fail "only $seconds s of sound were written"
peak=$(sox "$wave" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
echo "muted start: ${seconds} s captured, peak ${peak} dBFS"
# A 16-bit silence reads as -inf, or dithering's last bit at most (-84 dBFS).
awk -v p="$peak" 'BEGIN { exit !(p == "-inf" || p < -80) }' || fail "the muted game was heard (peak $peak dBFS)"

# The next run unmutes; the level stays as it was.
run_game_with_keys m
[ "$(setting volume)" = 8 ] && [ "$(setting muted)" = no ] || fail "remembered: $(cat "$settings")"

# A FIFO in place of the file: the game starts, says so in one line, and leaves it alone.
rm "$settings"
mkfifo "$settings"
run_game_with_keys m minus
[ -p "$settings" ] || fail "the FIFO was replaced"
[ "$(wc -l <"$test_dir/stderr.txt")" -eq 1 ] && grep -q '^zathrowe: settings: .*a FIFO' "$test_dir/stderr.txt" ||
  fail "expected one line about the FIFO, got: $(cat "$test_dir/stderr.txt")"
echo "level_keys: ok"
