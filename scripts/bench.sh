#!/usr/bin/env bash
# Measures the game's figures side by side on this machine, in one run, and prints them as the
# Markdown table the README shows, a row as soon as it is measured: start-up and running cost
# against a bare SDL + OpenGL + OpenAL program, what a paused or iconified game costs, the cost
# of a frame and of play against the game drawing its water in two passes at 50 frames a
# second, one simulation tick, and the PNG reader against libpng's own decoder. Progress goes to standard error, the table alone to standard output.
# Usage: scripts/bench.sh [runs]   (start-up runs per program, default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
root=$PWD
scripts/setup.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZATHROWE_BENCH=ON -DZATHROWE_TESTS=ON \
  -DZATHROWE_SANITIZE=OFF -DZATHROWE_FUZZ=OFF -DZATHROWE_WERROR=ON >/dev/null
cmake --build build -j "$(nproc)" --target zathrowe bench_bare_window bench_first_frame bench_two_pass_game bench_tick \
  bench_png_reader >/dev/null

if [ -z "${ZATHROWE_OWN_X:-}" ]; then
  export ZATHROWE_OWN_X=1
  exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1

caption=$(sed -n 's/^ZATHROWE_WINDOW_CAPTION:INTERNAL=//p' build/CMakeCache.txt)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The game played here keeps its scores and settings in the run's own folder, not the user's.
export HOME="$work"
unset XDG_DATA_HOME XDG_CONFIG_HOME
ln -s "$PWD/data" "$work/data"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "| figure | Zathrowe | bare SDL + OpenGL + OpenAL program | ratio | aim |"
echo "|---|---|---|---|---|"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Milliseconds from launch to the first drawn frame of a command that prints that moment (ns).
launch_to_frame_ms() {
  local started ended
  started=$(date +%s%N)
  ended=$(cd "$work" && "$@" | tail -n 1)
  echo $(( (ended - started) / 1000 ))" " | awk '{ printf "%.1f\n", $1 / 1000 }'
}

echo "bench: start-up, $runs runs each, alternating" >&2
: > "$work/bare.txt"; : > "$work/game.txt"
for _ in $(seq 1 "$runs"); do
  launch_to_frame_ms "$PWD/build/bench/bench_bare_window" first-frame >> "$work/bare.txt"
  launch_to_frame_ms "$PWD/build/bench/bench_first_frame" >> "$work/game.txt"
done
bare_start=$(median < "$work/bare.txt")
game_start=$(median < "$work/game.txt")
echo "| launch to first drawn frame (median of $runs) | $game_start ms | $bare_start ms | $(ratio "$game_start" "$bare_start") | at most 1.2 |"

# CPU seconds (user + system, all threads) that a process uses over the given seconds.
cpu_seconds_over() {
  local pid=$1 seconds=$2 before after ticks
  ticks=$(getconf CLK_TCK)
  before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  sleep "$seconds"
  after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
  awk -v a="$after" -v b="$before" -v t="$ticks" 'BEGIN { printf "%.2f\n", (a - b) / t }'
}

echo "bench: running cost over 30 s each" >&2
(cd "$work" && exec "$root/build/bench/bench_bare_window" loop 35) &
bare_pid=$!
sleep 3
bare_cpu=$(cpu_seconds_over "$bare_pid" 30)
wait "$bare_pid"

# Starts a game program with the given arguments, waits for its window and starts a game: sets
# game_pid and window.
start_playing() {
  (cd "$work" && exec "$@" > "$work/fps.txt") &
  game_pid=$!
  window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --all --pid "$game_pid" --name "^$caption\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.1
  done
  xdotool mousemove --window "$window" 400 300 windowfocus --sync "$window" 2>/dev/null || true
  xdotool key Return
  sleep 3
}
stop_playing() {
  xdotool key --window "$window" Escape Escape 2>/dev/null || true
  sleep 1
  kill "$game_pid" 2>/dev/null || true
  wait "$game_pid" 2>/dev/null || true
}
# CPU seconds over 30 s of the running game, and the frames it drew meanwhile by its --fps
# reports (frames a second, once a second): sets cpu and frames.
cpu_and_frames_over_30s() {
  local first
  first=$(($(wc -l < "$work/fps.txt") + 1))
  cpu=$(cpu_seconds_over "$game_pid" 30)
  frames=$(tail -n "+$first" "$work/fps.txt" | awk '{ frames += $1 } END { printf "%.0f\n", frames }')
}

start_playing "$root/build/zathrowe"
game_cpu=$(cpu_seconds_over "$game_pid" 30)
stop_playing
echo "| CPU time over 30 s of play | $game_cpu s | $bare_cpu s (empty 50 fps loop) | $(ratio "$game_cpu" "$bare_cpu") | |"

echo "bench: paused and iconified, 10 s each" >&2
start_playing "$root/build/zathrowe"
xdotool key p
sleep 1
paused_cpu=$(cpu_seconds_over "$game_pid" 10)
# Without a window manager nothing iconifies a window: one is started for this row.
openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 1
xdotool windowminimize --sync "$window" 2>/dev/null || xdotool windowunmap --sync "$window"
sleep 1
iconified_cpu=$(cpu_seconds_over "$game_pid" 10)
stop_playing
kill "$wm_pid" 2>/dev/null || true
wait "$wm_pid" 2>/dev/null || true
share() { awk -v c="$1" -v s="$2" 'BEGIN { printf "%.2f %%", 100 * c / s }'; }
echo "| CPU of one core while paused, over 10 s | $(share "$paused_cpu" 10) | | | under 1 % |"
echo "| CPU of one core while paused and iconified, over 10 s | $(share "$iconified_cpu" 10) | | | under 1 % |"

echo "bench: frames against the water in two passes, 30 s each" >&2
start_playing "$root/build/bench/bench_two_pass_game" --no-interpolation --fps
cpu_and_frames_over_30s
two_pass_cpu=$cpu two_pass_frames=$frames
stop_playing
start_playing "$root/build/zathrowe" --no-interpolation --fps
cpu_and_frames_over_30s
one_pass_cpu=$cpu one_pass_frames=$frames
stop_playing
start_playing "$root/build/zathrowe" --fps
cpu_and_frames_over_30s
blended_cpu=$cpu blended_frames=$frames
stop_playing
per_frame() { awk -v c="$1" -v f="$2" 'BEGIN { printf "%.2f", 1000 * c / f }'; }
one_ms=$(per_frame "$one_pass_cpu" "$one_pass_frames")
two_ms=$(per_frame "$two_pass_cpu" "$two_pass_frames")
echo "| CPU per drawn frame, water in one pass against two | $one_ms ms | $two_ms ms | $(ratio "$one_ms" "$two_ms") | at most 0.75 |"
echo "| CPU over 30 s of play, blended frames ($blended_frames) against 50 two-pass frames a second ($two_pass_frames) | $blended_cpu s | $two_pass_cpu s | $(ratio "$blended_cpu" "$two_pass_cpu") | at most 0.9 |"

echo "bench: one simulation tick" >&2
tick_ns=$(build/bench/bench_tick --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_format=csv 2>/dev/null | awk -F, '/_median/ { printf "%.2f", $4 / 1000 }')
echo "| one simulationTick, full pools | $tick_ns µs | | | |"

echo "bench: PNG reader against libpng" >&2
build/bench/bench_png_reader --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null > "$work/png.csv"
png_ratio() { # $1: a word that picks the pair of benchmarks
  awk -F, -v pick="$1" '
    $1 ~ /_median/ && $1 ~ pick { name = $1; gsub(/"/, "", name); t[name ~ /[Ll]ib[Pp]ng|Simplified/ ? "lib" : "ours"] = $4 }
    END { if (t["lib"] > 0) printf "%.2f", t["ours"] / t["lib"]; else print "n/a" }' "$work/png.csv"
}

echo "| PNG reader vs libpng simplified API, PngSuite basics | | | $(png_ratio Suite) | at most 1.1 |"
echo "| PNG reader vs libpng simplified API, large RGBA | | | $(png_ratio Large) | at most 1.1 |"

echo "bench: the browser version in headless Chromium" >&2
scripts/web.sh >&2
node --no-warnings bench/web_bench.mjs "$root/build-web/site"
