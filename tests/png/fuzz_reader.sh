# Fuzzes the PNG reader for a minute under AddressSanitizer and UndefinedBehaviorSanitizer.
# Seeded with the PngSuite pictures; any crash, leak, sanitizer report or broken record fails.
set -eu

source_dir="${ZATHROWE_SOURCE_DIR:?}"
binary="${ZATHROWE_BINARY_DIR:?}/fuzz_png_reader"
seconds="${ZATHROWE_FUZZ_SECONDS:-60}"
sources=("$source_dir/src/png/pngread.cpp" "$source_dir/src/png/pngwrite.cpp"
  "$source_dir/tests/png/fuzz_reader.cc")

command -v clang++ >/dev/null || { echo "FAIL: clang++ is missing (scripts/setup.sh installs it)" >&2; exit 1; }

# Rebuilt only when a source or one of the codec's headers is newer than the fuzzer.
stale=0
for file in "${sources[@]}" "$source_dir/src/png/pngcodec.h" "$source_dir/src/png/png_local.h"; do
  [ "$binary" -nt "$file" ] || stale=1
done
if [ "$stale" -eq 1 ]; then
  # shellcheck disable=SC2046
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$source_dir/src" "${sources[@]}" $(pkg-config --cflags --libs libpng zlib) -o "$binary.new"
  mv "$binary.new" "$binary"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
cp "$source_dir"/tests/png/pngsuite/basic/*.png "$work/corpus/"
cp "$source_dir"/tests/png/pngsuite/crashers/*.png "$work/corpus/"

status=0
"$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?
tail -n 25 "$work/log"

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
  kept="${ZATHROWE_BINARY_DIR}/fuzz_png_reader-artifacts"
  mkdir -p "$kept"
  cp "$work/artifacts/"* "$kept/" 2>/dev/null || true
  echo "FAIL: the fuzzer stopped with status $status; inputs kept in $kept" >&2
  exit 1
fi
grep -q "^Done [0-9]* runs" "$work/log" || { echo "FAIL: the fuzzer did not finish its run" >&2; exit 1; }
echo "fuzz_reader: no failure in $seconds seconds"
