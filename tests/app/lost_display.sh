# The X server dies under a running game, on the title screen and in play: the game must end
# within seconds with status 1 rather than spin for ever on the dead connection.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
game="${ZATHROWE_BINARY_DIR:?}/zathrowe"
work=$(mktemp -d)
xvfb_pid=""
game_pid=""
trap '[ -n "$game_pid" ] && kill -9 $game_pid 2>/dev/null; [ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT

start_server() {
  : > "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "no X server"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

for moment in title play; do
  start_server
  (cd "$work" && exec env HOME="$work" "$game" --data-dir "${ZATHROWE_SOURCE_DIR:?}/data" --nosound) &
  game_pid=$!
  window=""
  for _ in $(seq 1 300); do
    window=$(xdotool search --all --pid "$game_pid" --name "^${ZATHROWE_WINDOW_CAPTION:?}\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "$moment: no game window"
  if [ "$moment" = play ]; then
    xdotool windowfocus --sync "$window" key Return 2>/dev/null
    sleep 1
  fi
  kill -9 "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
  for _ in $(seq 1 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "$moment: the game still runs 5 s after its display died"
  wait "$game_pid"
  status=$?
  game_pid=""
  [ "$status" -eq 1 ] || fail "$moment: the game ended with status $status, expected 1"
done
echo "lost_display: ok"
