# Fuzzes the replay reader for a minute under AddressSanitizer and UndefinedBehaviorSanitizer.
# Seeded with the reference replays; any crash, leak, sanitizer report or replay that does not
# encode back to its own bytes fails.
set -eu

source_dir="${ZATHROWE_SOURCE_DIR:?}"
binary="${ZATHROWE_BINARY_DIR:?}/fuzz_replay_reader"
seconds="${ZATHROWE_FUZZ_SECONDS:-60}"
sources=("$source_dir/src/game/replayformat.cpp" "$source_dir"/src/store/*.cpp
  "$source_dir/tests/game/fuzz_replay.cc")

command -v clang++ >/dev/null || { echo "FAIL: clang++ is missing (scripts/setup.sh installs it)" >&2; exit 1; }

# Rebuilt only when a source or one of the headers is newer than the fuzzer.
stale=0
for file in "${sources[@]}" "$source_dir/src/game/game.h" "$source_dir/src/game/game_local.h" \
  "$source_dir/src/store/store.h" "$source_dir/src/store/store_local.h"; do
  [ "$binary" -nt "$file" ] || stale=1
done
if [ "$stale" -eq 1 ]; then
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DZATHROWE_VERSION='"fuzz"' -I"$source_dir/src" "${sources[@]}" -pthread -o "$binary.new"
  mv "$binary.new" "$binary"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
cp "$source_dir"/tests/replays/*.zrp "$work/corpus/"

status=0
"$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/log" 2>&1 || status=$?
tail -n 25 "$work/log"

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
  kept="${ZATHROWE_BINARY_DIR}/fuzz_replay_reader-artifacts"
  mkdir -p "$kept"
  cp "$work/artifacts/"* "$kept/" 2>/dev/null || true
  echo "FAIL: the fuzzer stopped with status $status; inputs kept in $kept" >&2
  exit 1
fi
grep -q "^Done [0-9]* runs" "$work/log" || { echo "FAIL: the fuzzer did not finish its run" >&2; exit 1; }
echo "fuzz_replay: no failure in $seconds seconds"
