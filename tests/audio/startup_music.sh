# The real game, started with OpenAL Soft's wave backend: its start-up plays the music audibly.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
[ -f "$ZATHROWE_SOURCE_DIR/data/jungle.ogg" ] || fail "no data/jungle.ogg in the source tree"
make_game_folder

wave="$game_dir/out.wav"
printf '[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n\n[wave]\nfile = %s\n' \
  "$wave" >"$game_dir/alsoft.conf"
export ALSOFT_CONF="$game_dir/alsoft.conf"
unset ALSOFT_DRIVERS

start_game
sleep 2 # let the title screen's music play for a while
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "the game ended with $game_status"

# The file's header is completed when the game shuts the audio down on its way out.
seconds=$(soxi -D "$wave" 2>/dev/null) || fail "no readable WAV file from the wave backend"
awk -v s="$seconds" 'BEGIN { exit !(s >= 1.0) }' || fail "only $seconds s of sound were written"
rms=$(sox "$wave" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
[ -n "$rms" ] || fail "sox could not measure the sound"
echo "music: ${seconds} s captured, RMS level ${rms} dBFS"
# The quietest music worth the name lies far above -50 dBFS; silence reads as -inf or near -96.
awk -v r="$rms" 'BEGIN { exit !(r != "-inf" && r > -50) }' || fail "the music was not heard (RMS $rms dBFS)"
echo "startup_music: ok"
