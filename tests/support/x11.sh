# Shell helpers for tests that run the real game under X (sourced, not run). Each script that
# sources this runs on an X server of its own, so such tests can run side by side without
# sharing a keyboard focus. Needs Xvfb, xdotool, xwininfo and ImageMagick, and in the build
# folder the game, tests/zathrowe-scripted, tests/xsend, tools/zathrowe-sim and
# tools/zathrowe-scores.

# A script may choose the screen's size and depth in x_screen before sourcing this.
# The server picks its own free display number (-displayfd), which, unlike xvfb-run -a, cannot
# race with other tests starting their servers at the same moment. -noreset: by default the
# server resets when its last client leaves, and a reset drops every connection still in its
# handshake, so a game connecting just as a short-lived xdotool disconnects would find no
# display (and SDL would carry on with no window at all).
if [ -z "${ZATHROWE_OWN_X:-}" ]; then
  export ZATHROWE_OWN_X=1
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${x_screen:-1024x768x24}" -nolisten tcp -noreset 3>"$display_file" 2>"$display_file.log" &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  [ -s "$display_file" ] || { echo "FAIL: no X server of our own" >&2; exit 1; }
  DISPLAY=":$(head -n 1 "$display_file")" bash "$0" "$@"
  status=$?
  # 77: the test was skipped, which it has said.
  [ $status -eq 0 ] || [ $status -eq 77 ] || { echo "X server's messages:"; cat "$display_file.log"; } >&2
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  rm -f "$display_file" "$display_file.log"
  exit $status
fi

source "${ZATHROWE_SOURCE_DIR:?}/tests/support/keyscripts.sh"
source "${ZATHROWE_SOURCE_DIR:?}/tests/support/known_games.sh"

game_binary="${ZATHROWE_BINARY_DIR:?}/zathrowe"
scripted_binary="${ZATHROWE_BINARY_DIR:?}/tests/zathrowe-scripted"
sim_tool="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-sim"
scores_tool="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-scores"
window_caption="${ZATHROWE_WINDOW_CAPTION:?}"
game_pid=""
# Sound goes nowhere unless a test asks for a backend of its own.
export ALSOFT_DRIVERS="${ALSOFT_DRIVERS-null}"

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

# A fresh test folder, removed at exit: $game_dir is where the game keeps its files (the score
# file, and a home of its own, so that nothing of the tester's is read or touched) and sees its
# data; $test_dir, around it, holds what the test itself writes (screenshots, logs), so that the
# game folder can be made read-only.
make_game_folder() {
  test_dir=$(mktemp -d)
  game_dir="$test_dir/game"
  mkdir -p "$game_dir/home"
  ln -s "${ZATHROWE_SOURCE_DIR:?}/data" "$game_dir/data"
  trap '[ -n "$game_pid" ] && kill $game_pid 2>/dev/null; chmod -R u+w "$test_dir" 2>/dev/null; rm -rf "$test_dir"' EXIT
}

# Sets game_command: the given program (after any VARIABLE=VALUE words for it) with the test's
# own home, score file and data folder.
set_game_command() {
  game_command=(env HOME="$game_dir/home" XDG_DATA_HOME="$game_dir/home/.local/share"
    XDG_CONFIG_HOME="$game_dir/home/.config" "$@"
    --scores "$game_dir/hiscores.dat" --data-dir "$game_dir/data")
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

# Runs the given command in the game folder and waits for its window; sets game_pid, game_window.
launch_game() {
  (cd "$game_dir" && exec "$@") &
  game_pid=$!
  game_window=$(find_game_window "$window_caption") || fail "no window captioned '$window_caption'"
  focus_window "$game_window"
}

# Starts the real game program and waits for its window; sets game_pid, game_window.
start_game() {
  set_game_command "$game_binary"
  launch_game "${game_command[@]}"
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

# ---- looking at the window ---------------------------------------------------------------

# Takes a screenshot of the game window into the given file. The fastest PNG compression
# (-quality 10): at the default level writing the file takes longer than everything else.
shoot() { timeout 20 import -quality 10 -window "$game_window" "$1" 2>/dev/null || fail "cannot take a screenshot"; }

# Share (0..1) of the pixels in a window region W H X Y that pass an ImageMagick -fx test.
region_share() {
  local shot=$1 w=$2 h=$3 x=$4 y=$5 test=$6
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -fx "$test" -format '%[fx:mean]' info:
}

yellow='(r>0.75 && g>0.75 && b<0.35) ? 1 : 0'
red='(r>0.75 && g<0.35 && b<0.35) ? 1 : 0'

# Share of the pixels in a window region W H X Y brighter than middle grey (the mean of their
# channels above one half): the same as an -fx test, but fast enough for the whole window.
bright_share() {
  local shot=$1 w=$2 h=$3 x=$4 y=$5
  convert "$shot" -crop "${w}x${h}+${x}+${y}" +repage -grayscale Average -threshold 50% -format '%[fx:mean]' info:
}

at_least() { awk -v v="$1" -v t="$2" 'BEGIN { exit !(v >= t) }'; }

# Lives shown in play: the red squares at the bottom left, 16 pixels wide and 18 apart. The
# strip is cut into one cell per square and each cell's red share measured in one pass.
lives_shown() {
  convert "$1" -crop 144x8+52+568 +repage -fx "$red" -scale '8x1!' -depth 8 txt:- |
    awk -F'[(,)]' 'NR > 1 && $4 + 0 > 200 { count++ } END { print count + 0 }'
}

# The score table (score list and name entry): its white heading, which stands over the table
# whatever its rows hold (an empty row shows a dash and no digits).
table_shown() {
  at_least "$(region_share "$1" 200 24 80 106 '(r>0.85 && g>0.85 && b>0.85) ? 1 : 0')" 0.08
}

# Whether slot J of the name in table row R shows a letter (yellow or blue pixels).
name_slot_used() {
  local shot=$1 row=$2 slot=$3
  at_least "$(region_share "$shot" 16 22 $((281 + 18 * slot)) $((157 + 28 * row)) \
    '((r>0.75 && g>0.75 && b<0.35) || (r<0.2 && g<0.2 && b>0.75)) ? 1 : 0')" 0.05
}

# ---- the score file ------------------------------------------------------------------------

scores() { "$scores_tool" --scores "$game_dir/hiscores.dat"; }
scores_valid() { [ "$(scores 2>/dev/null | head -n 1)" = valid ]; }
score_file_stamp() { stat -c '%Y.%s.%i' "$game_dir/hiscores.dat" 2>/dev/null || echo none; }

# The table the game plays with, one "ROW SCORE NAME" line per row: a missing file is an
# empty table, as is a damaged one.
table_rows() {
  local rows
  rows=$(scores 2>/dev/null | tail -n +2)
  [ -n "$rows" ] || rows=$(for row in 0 1 2 3 4 5 6 7; do echo "$row 0 -"; done)
  echo "$rows"
}

# Checks the score file after a game that earned a row, against the table before it (from
# table_rows): the game's score, still nameless, in the row the log gave, which is the row
# below every score at least as high; the rows from there on one lower, the last one gone.
expect_new_row() {
  local before=$1 place expected
  scores_valid || fail "the score file is not valid after the game"
  place=$(echo "$before" | awk -v s="$end_score" '$2 >= s' | wc -l)
  [ "$end_row" -eq "$place" ] || fail "$end_score points took row $end_row, not row $place"
  expected=$({
    echo "$before" | awk -v p="$place" '$1 < p { print $2, $3 }'
    echo "$end_score -"
    echo "$before" | awk -v p="$place" '$1 >= p { print $2, $3 }'
  } | head -n 8 | awk '{ print NR - 1, $0 }')
  [ "$(table_rows)" = "$expected" ] || fail "the score file holds
$(table_rows)
instead of
$expected"
}

# ---- known games ----------------------------------------------------------------------------
# Games found with zathrowe-sim, which plays the same rules without a window: with the same
# seed and key script, the game in the window (tests/support/scripted_game.cpp) is the same
# game, tick for tick, and every test checks that it ended as in zathrowe-sim. Each presses
# Enter at tick 5 of the title screen; the keys of a game in progress come from the script
# only, so nothing but the seed and the script decides how it goes.

# How many times the real speed known games are played at; the pause test needs real time.
game_speed=16


# Sets known_seed and known_script for a known game of tests/known_games (games.txt says how
# each ends; scripts/find-known-games.sh finds them):
#   row         sweeps down and up, eats one piranha and earns a row
#   higher_row  sweeps up and down, eats two in one combo and earns a row above row's
#   no_eats     waits where it starts, eats nothing and never earns a row
known_game() {
  known_seed=$(known_game_field "$1" 2)
  [ -n "$known_seed" ] || fail "no known game $1"
  known_script="$test_dir/$1.keys"
  cp "$known_games/$1.keys" "$known_script"
}

games_started=0

# Sets game_command for a known game, its states logged to game_log.
prepare_known_game() {
  known_game "$1"
  games_started=$((games_started + 1))
  game_log="$test_dir/game$games_started.log"
  set_game_command ZATHROWE_TEST_SEED="$known_seed" ZATHROWE_TEST_SCRIPT="$known_script" \
    ZATHROWE_TEST_SPEED="$game_speed" ZATHROWE_TEST_LOG="$game_log" "$scripted_binary"
}

# Starts a known game and waits for its window; sets game_pid, game_window, game_log.
start_known_game() {
  prepare_known_game "$1"
  launch_game "${game_command[@]}"
}

# The state the running known game is in now, from its log.
game_state() { tail -n 1 "$game_log" 2>/dev/null | awk '{ print $2 }'; }
in_state_or_gone() { [ "$(game_state)" = "$1" ] || ! game_alive; }
wait_for_state() {
  wait_until "$2" in_state_or_gone "$1"
  [ "$(game_state)" = "$1" ] || fail "the game is in state '$(game_state)', not $1"
}

# The log line of the tick that ended the game: "TICK STATE SCORE ROW".
game_end_line() { awk '$2 == "nameEntry" || $2 == "scoreList" { print; exit }' "$game_log" 2>/dev/null; }
game_over_or_gone() { [ -n "$(game_end_line)" ] || ! game_alive; }

# How the known game ends in zathrowe-sim: "TICK SCORE". The runner works in a folder of its
# own, so that whatever it does with a score file touches nothing of the test's.
sim_game_end() {
  local dir="$test_dir/sim"
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && env HOME="$dir" XDG_DATA_HOME="$dir" ZATHROWE_SCORES="$dir/hiscores.dat" \
    "$sim_tool" --ticks 30000 --seed "$known_seed" --script "$known_script") |
    grep -m 1 -E '"gameState":(2|3),' | sed -E 's/^\{"tick":([0-9]+),.*"score":([0-9]+),.*/\1 \2/'
}

# Waits for the started known game to end and checks that it ended on the tick and with the
# score zathrowe-sim gives; returns once the score table is on the screen. Sets end_state
# (nameEntry or scoreList), end_score and end_row (-1 for none).
finish_known_game() {
  local expected end_tick
  wait_until 60 game_over_or_gone || fail "no game over within 60 s"
  [ -n "$(game_end_line)" ] || fail "the game ended while playing"
  read -r end_tick end_state end_score end_row <<<"$(game_end_line)"
  expected=$(sim_game_end)
  [ "$end_tick $end_score" = "$expected" ] ||
    fail "the game ended on tick $end_tick with $end_score points; in zathrowe-sim: '$expected'"
  wait_until 10 screen_shows_table || fail "the score table did not appear after the game"
  note "game over on tick $end_tick with $end_score points: $end_state, row $end_row"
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

screen_shows_table() { shoot "$test_dir/now.png" && table_shown "$test_dir/now.png"; }
screen_shows_play() { shoot "$test_dir/now.png" && [ "$(lives_shown "$test_dir/now.png")" -ge 1 ]; }
