#!/usr/bin/env bash
# Measures sound files as a player hears them: length, channels, rate, size, integrated loudness
# and true peak (EBU R128, ffmpeg's ebur128 filter), the RMS of the loudest 100 ms (of short
# files, the cues) and the spectrum's upper edge. Usage: scripts/loudness.sh [FILE...]
# (default: data/*.ogg)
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

# The upper edge: the lowest frequency (to 250 Hz) above which everything together lies at least
# 30 dB under the whole file's RMS level (where a listener stops hearing brightness), found by
# halving the range.
upper_edge() {
  local file=$1 whole low=0 high rate
  whole=$(sox "$file" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  rate=$(soxi -r "$file")
  high=$((rate / 2))
  while [ $((high - low)) -gt 250 ]; do
    local middle=$(((low + high) / 2)) above
    above=$(level_above "$file" "$middle")
    if awk -v a="$above" -v w="$whole" 'BEGIN { exit !(a == "-inf" || a < w - 30) }'; then
      high=$middle
    else
      low=$middle
    fi
  done
  echo "$high"
}

# The RMS in dBFS of the loudest 100 ms of the channels' mix, sliding a sample at a time.
loudest_moment() {
  local rate
  rate=$(soxi -r "$1")
  sox "$1" -t raw -e float -b 32 -c 1 - | od -An -v -f -w4 |
    awk -v w=$((rate / 10)) '{ x[NR] = $1; s += $1 * $1; if (NR > w) { s -= x[NR - w] * x[NR - w]; delete x[NR - w] }
         if (s > m) m = s } END { printf "%.2f\n", 10 * log(m / w) / log(10) }'
}

printf '%-11s %8s %3s %6s %9s %8s %8s %12s %9s\n' file seconds ch rate LUFS dBTP "100ms dB" "upper edge" bytes
for file in "$@"; do
  summary=$(ffmpeg -hide_banner -nostats -i "$file" -af ebur128=peak=true -f null - 2>&1 |
    awk '/Integrated loudness:/ { section = "i" } /True peak:/ { section = "p" }
         section == "i" && /I:/ { lufs = $2 } section == "p" && /Peak:/ { peak = $2 }
         END { print lufs, peak }')
  read -r lufs peak <<<"$summary"
  loudest=-
  if awk -v s="$(soxi -D "$file")" 'BEGIN { exit !(s < 10) }'; then
    loudest=$(loudest_moment "$file")
  fi
  printf '%-11s %8.2f %3d %6d %9s %8s %8s %9s Hz %9d\n' "$(basename "$file")" "$(soxi -D "$file")" \
    "$(soxi -c "$file")" "$(soxi -r "$file")" "$lufs" "$peak" "$loudest" "$(upper_edge "$file")" \
    "$(stat -c %s "$file")"
done
