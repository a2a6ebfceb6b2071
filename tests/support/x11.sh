# Shell helpers for tests that run the real game under X (sourced, not run). Each script that
# sources this runs on an X server of its own, so such tests can run side by side without
# sharing a keyboard focus. Needs Xvfb, xdotool, xwininfo and ImageMagick.

# The server picks its own free display number (-displayfd), which, unlike xvfb-run -a, cannot
# race with other tests starting their servers at the same moment. -noreset: by default the
# server resets when its last client leaves, and a reset drops every connection still in its
# handshake, so a game connecting just as a short-lived xdotool disconnects would find no
# display (and SDL would carry on with no window at all).
if [ -z "${ZATHROWE_OWN_X:-}" ]; then
  export ZATHROWE_OWN_X=1
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" 2>"$display_file.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  [ -s "$display_file" ] || { echo "FAIL: no X server of our own" >&2; exit 1; }
  DISPLAY=":$(head -n 1 "$display_file")" bash "$0" "$@"
  status=$?
  [ $status -eq 0 ] || { echo "X server's messages:"; cat "$display_file.log"; } >&2
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -f "$display_file" "$display_file.log"
  exit $status
fi

game_binary="${ZATHROWE_BINARY_DIR:?}/zathrowe"
scores_tool="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-scores"
window_caption="${ZATHROWE_WINDOW_CAPTION:?}"
game_pid=""

# Fails the test; a screenshot of the game window at that moment is kept in the build folder.
fail() {
  echo "FAIL: $*" >&2
  if [ -n "${game_window:-}" ]; then
    local shot="${ZATHROWE_BINARY_DIR:?}/failed-$(basename "$0" .sh).png"
    timeout 10 import -window "$game_window" "$shot" 2>/dev/null && echo "screenshot: $shot" >&2
  fi
  exit 1
}
note() { echo "$(date +%T) $*"; }

# A fresh working folder that sees the game's data, removed at exit.
make_game_folder() {
  game_dir=$(mktemp -d)
  ln -s "${ZATHROWE_SOURCE_DIR:?}/data" "$game_dir/data"
  trap 'release_all_keys 2>/dev/null; [ -n "$game_pid" ] && kill $game_pid 2>/dev/null; rm -rf "$game_dir"' EXIT
}

# Waits (up to 30 s) for a window of the running game with exactly the given title and prints
# its id; fails when the game ends first or no such window appears.
find_game_window() {
  local title=$1 window=""
  for _ in $(seq 1 300); do
    window=$(xdotool search --all --pid "$game_pid" --name "^${title}\$" 2>/dev/null | head -n 1)
    [ -n "$window" ] && { echo "$window"; return 0; }
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Gives a window the pointer and the keyboard, so typed keys reach it.
focus_window() {
  xdotool mousemove --window "$1" 10 10 windowfocus --sync "$1" 2>/dev/null || true
}

# Starts the game in the game folder and waits for its window; sets game_pid, game_window.
start_game() {
  (cd "$game_dir" && exec "$game_binary") &
  game_pid=$!
  game_window=$(find_game_window "$window_caption") || fail "no window captioned '$window_caption'"
  focus_window "$game_window"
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

game_alive() { kill -0 "$game_pid" 2>/dev/null; }

keys() { xdotool key --delay 80 "$@"; }

# Exact key presses and close requests (tests/support/xsend.c).
xsend() { "${ZATHROWE_BINARY_DIR:?}/tests/xsend" "$@"; }

held_keys=""
hold_key() { xsend down "$1"; held_keys="$held_keys $1"; }
release_key() { xsend up "$1"; held_keys=$(echo "$held_keys" | sed "s/ $1\b//"); }
release_all_keys() {
  for key in $held_keys; do xsend up "$key"; done
  held_keys=""
}

# ---- looking at the window ---------------------------------------------------------------

# Takes a screenshot of the game window into the given file.
shoot() { timeout 20 import -window "$game_window" "$1" 2>/dev/null || fail "cannot take a screenshot"; }

# Share (0..1) of the pixels in a window region W H X Y that pass an ImageMagick -fx test.
region_share() {
  local shot=$1 w=$2 h=$3 x=$4 y=$5 test=$6
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -fx "$test" -format '%[fx:mean]' info:
}

yellow='(r>0.75 && g>0.75 && b<0.35) ? 1 : 0'
red='(r>0.75 && g<0.35 && b<0.35) ? 1 : 0'
bright='(r+g+b>1.5) ? 1 : 0'

at_least() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v >= t) }'; }

# Lives shown in play: the red squares at the bottom left, 16 pixels wide and 18 apart. The
# strip is cut into one cell per square and each cell's red share measured in one pass.
lives_shown() {
  convert "$1" -crop 144x8+52+568 +repage -fx "$red" -scale '8x1!' -depth 8 txt:- |
    awk -F'[(,)]' 'NR > 1 && $4 + 0 > 200 { count++ } END { print count + 0 }'
}

# The score table (score list and name entry): the last digit of row 0 is always drawn, yellow
# or, while that row is being named, blinking blue.
table_shown() {
  at_least "$(region_share "$1" 18 24 206 156 '((r>0.75 && g>0.75 && b<0.35) || (r<0.2 && g<0.2 && b>0.75)) ? 1 : 0')" 0.08
}

# Whether slot J of the name in table row R shows a letter (yellow or blue pixels).
name_slot_used() {
  local shot=$1 row=$2 slot=$3
  at_least "$(region_share "$shot" 16 22 $((281 + 18 * slot)) $((157 + 28 * row)) \
    '((r>0.75 && g>0.75 && b<0.35) || (r<0.2 && g<0.2 && b>0.75)) ? 1 : 0')" 0.05
}

# ---- the score file ------------------------------------------------------------------------

scores() { (cd "$game_dir" && "$scores_tool"); }
scores_valid() { [ "$(scores 2>/dev/null | head -n 1)" = valid ]; }
score_file_stamp() { stat -c '%Y.%s.%i' "$game_dir/hiscores.dat" 2>/dev/null || echo none; }

# ---- playing --------------------------------------------------------------------------------

# Steers at random until the given command succeeds, checking it about once a second; fails
# after the given number of seconds. One dive early in the game, then sweeps up and down the
# river, turning after a random two to five seconds: a crocodile that keeps diving or turns
# often rarely eats a piranha, and only a game with an eaten piranha earns a row in the table.
play_until() {
  local limit=$1; shift
  local started=$SECONDS vertical=Up steps_left=0
  sleep 0.5
  xsend down Control_R up Control_R
  hold_key "$vertical"
  while ! "$@"; do
    game_alive || fail "the game ended while playing"
    [ $((SECONDS - started)) -lt "$limit" ] || fail "no game over within $limit s"
    if [ "$steps_left" -le 0 ]; then
      release_key "$vertical"
      vertical=$([ "$vertical" = Up ] && echo Down || echo Up)
      hold_key "$vertical"
      steps_left=$((4 + RANDOM % 7)) # half seconds
    fi
    sleep 0.5
    steps_left=$((steps_left - 1))
  done
  release_all_keys
}

# Waits up to the given seconds for a command to succeed, checking five times a second.
wait_until() {
  local limit=$1; shift
  local tries=$((limit * 5))
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.2
  done
}

score_file_changed_since() { [ "$(score_file_stamp)" != "$1" ]; }
screen_shows_table() { shoot "$game_dir/now.png" && table_shown "$game_dir/now.png"; }
screen_shows_play() { shoot "$game_dir/now.png" && [ "$(lives_shown "$game_dir/now.png")" -ge 1 ]; }

# Starts a game with Enter and plays it to its end, when the score file is written (or, where
# it cannot be, the table appears); returns once the table is on the screen.
play_one_game() {
  local stamp
  stamp=$(score_file_stamp)
  keys Return
  wait_until 10 screen_shows_play || fail "Enter did not start a game"
  if [ "${1:-}" = no-file ]; then
    play_until 180 screen_shows_table
  else
    play_until 180 score_file_changed_since "$stamp"
  fi
  wait_until 10 screen_shows_table || fail "the score table did not appear after the game"
}

# Rows of the score file that hold a score but no name yet.
unnamed_rows() { scores 2>/dev/null | awk 'NR > 1 && $2 > 0 && $3 == "-"' | wc -l; }

# Plays games until one earns a row; fails after ten.
play_to_name_entry() {
  local game before
  for game in 1 2 3 4 5 6 7 8 9 10; do
    before=$(unnamed_rows)
    play_one_game
    scores_valid || fail "game $game wrote an invalid score file"
    if [ "$(unnamed_rows)" -gt "$before" ]; then
      note "game $game: name entry"
      return 0
    fi
    note "game $game: no row earned, score list"
  done
  fail "no name entry in 10 games"
}
