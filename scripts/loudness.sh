#!/usr/bin/env bash
# Measures sound files as a player hears them: length, channels, rate, size, integrated loudness
# and true peak (EBU R128, ffmpeg's ebur128 filter), the loudest 100 ms (RMS, sox) and the
# spectrum's upper edge. Usage: scripts/loudness.sh [FILE...]   (default: data/*.ogg)
# Needs ffmpeg and sox (scripts/setup.sh installs them).
set -euo pipefail

cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- data/*.ogg
for tool in ffmpeg sox soxi; do
  command -v "$tool" >/dev/null || { echo "loudness: $tool is missing (scripts/setup.sh)" >&2; exit 1; }
done

# Level in dBFS of what lies above a frequency: a steep high-pass, then the RMS.
level_above() {
  sox "$1" -n sinc "$2" stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'
}

# The upper edge: the lowest frequency (to 250 Hz) above which everything is at least 60 dB under
# the whole file's RMS level, found by halving the range.
upper_edge() {
  local file=$1 whole low=0 high rate
  whole=$(sox "$file" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  rate=$(soxi -r "$file")
  high=$((rate / 2))
  while [ $((high - low)) -gt 250 ]; do
    local middle=$(((low + high) / 2)) above
    above=$(level_above "$file" "$middle")
    if awk -v a="$above" -v w="$whole" 'BEGIN { exit !(a == "-inf" || a < w - 60) }'; then
      high=$middle
    else
      low=$middle
    fi
  done
  echo "$high"
}

printf '%-11s %8s %3s %6s %9s %8s %8s %12s %9s\n' file seconds ch rate LUFS dBTP "100ms dB" "upper edge" bytes
for file in "$@"; do
  summary=$(ffmpeg -hide_banner -nostats -i "$file" -af ebur128=peak=true -f null - 2>&1 |
    awk '/Integrated loudness:/ { section = "i" } /True peak:/ { section = "p" }
         section == "i" && /I:/ { lufs = $2 } section == "p" && /Peak:/ { peak = $2 }
         END { print lufs, peak }')
  read -r lufs peak <<<"$summary"
  loudest=$(sox "$file" -n remix - stats -w 0.1 2>&1 | awk '/^RMS Pk dB/ { print $4 }')
  printf '%-11s %8.2f %3d %6d %9s %8s %8s %9s Hz %9d\n' "$(basename "$file")" "$(soxi -D "$file")" \
    "$(soxi -c "$file")" "$(soxi -r "$file")" "$lufs" "$peak" "$loudest" "$(upper_edge "$file")" \
    "$(stat -c %s "$file")"
done
