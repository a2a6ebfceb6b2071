#!/usr/bin/env bash
# Measures the game's figures side by side on this machine, in one run, and prints them as the
# Markdown table the README shows, a row as soon as it is measured: start-up and running cost
# against a bare SDL + OpenGL + OpenAL program, one simulation tick, and the PNG reader against
# libpng's own decoder. Progress goes to standard error, the table alone to standard output.
# Usage: scripts/bench.sh [runs]   (start-up runs per program, default 15)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-15}
root=$PWD
scripts/setup.sh test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target zathrowe bench_bare_window bench_first_frame bench_tick bench_png_reader >/dev/null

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
echo "| launch to first drawn frame (median of $runs) | $game_start ms | $bare_start ms | $(ratio "$game_start" "$bare_start") | at most 1.5 |"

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

(cd "$work" && exec "$root/build/zathrowe") &
game_pid=$!
for _ in $(seq 1 100); do
  window=$(xdotool search --all --pid "$game_pid" --name "^$caption\$" 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
xdotool mousemove --window "$window" 400 300 windowfocus --sync "$window" 2>/dev/null || true
xdotool key Return
sleep 3
game_cpu=$(cpu_seconds_over "$game_pid" 30)
xdotool key Escape Escape
wait "$game_pid" || true
echo "| CPU time over 30 s of play | $game_cpu s | $bare_cpu s (empty 50 fps loop) | $(ratio "$game_cpu" "$bare_cpu") | |"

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
