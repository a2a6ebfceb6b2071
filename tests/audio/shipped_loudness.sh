# The music as shipped, measured with ffmpeg's EBU R128 meter (scripts/loudness.sh): mastered to
# -16 LUFS within 1.5 LU, true peak at most -1 dBTP, and small enough to ship.
set -u
source_dir="${ZATHROWE_SOURCE_DIR:?}"
fail() { echo "shipped_loudness: $*" >&2; exit 1; }
command -v ffmpeg >/dev/null || fail "ffmpeg is missing (scripts/setup.sh installs it)"

target_lufs=-16
tolerance_lu=1.5
ceiling_dbtp=-1
largest_bytes=$((2500 * 1000))

line=$("$source_dir/scripts/loudness.sh" "$source_dir/data/jungle.ogg" | awk '$1 == "jungle.ogg"')
[ -n "$line" ] || fail "scripts/loudness.sh printed no line for jungle.ogg"
echo "$line"
read -r _ _ _ _ lufs peak _ _ _ bytes <<<"$line"
awk -v l="$lufs" -v t="$target_lufs" -v d="$tolerance_lu" 'BEGIN { exit !(l >= t - d && l <= t + d) }' ||
  fail "integrated loudness $lufs LUFS, wanted $target_lufs ± $tolerance_lu"
awk -v p="$peak" -v c="$ceiling_dbtp" 'BEGIN { exit !(p <= c) }' ||
  fail "true peak $peak dBTP, above $ceiling_dbtp"
[ "$bytes" -lt "$largest_bytes" ] || fail "$bytes bytes, over $largest_bytes"
echo "shipped_loudness: ok"
