# Shell helpers for tests that run the real game under an X server (sourced, not run).
# Needs DISPLAY (ctest runs under xvfb-run), xdotool and xwininfo.

game_binary="${ZATHROWE_BINARY_DIR:?}/zathrowe"
window_caption="Zathrowe 0.9 beta"

fail() { echo "FAIL: $*" >&2; exit 1; }

# A fresh working folder that sees the game's data, removed at exit.
make_game_folder() {
  game_dir=$(mktemp -d)
  ln -s "${ZATHROWE_SOURCE_DIR:?}/data" "$game_dir/data"
  trap 'kill $game_pid 2>/dev/null; rm -rf "$game_dir"' EXIT
}

# Starts the game in the game folder and waits (up to 30 s) for its window; sets game_pid, game_window.
start_game() {
  (cd "$game_dir" && exec "$game_binary") &
  game_pid=$!
  game_window=""
  for _ in $(seq 1 300); do
    game_window=$(xdotool search --pid "$game_pid" --name "^${window_caption}\$" 2>/dev/null | head -n 1)
    [ -n "$game_window" ] && break
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before its window appeared"
    sleep 0.1
  done
  [ -n "$game_window" ] || fail "no window captioned '$window_caption' within 30 s"
  # Give the window the pointer and the keyboard, so typed keys reach it.
  xdotool mousemove --window "$game_window" 400 300 windowfocus --sync "$game_window" 2>/dev/null || true
}

# Waits (up to 20 s) for the game to end; sets game_status.
wait_for_exit() {
  for _ in $(seq 1 200); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "the game did not end within 20 s"
  wait "$game_pid"
  game_status=$?
  game_pid=""
}

keys() { xdotool key --delay 60 "$@"; }
xsend() { "${ZATHROWE_BINARY_DIR:?}/tests/xsend" "$@"; }
