# The asset generator makes, byte for byte, the data files that the game ships and checks:
# run twice into fresh folders, both runs must equal data/.
set -u
generator="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-assets"
data="${ZATHROWE_SOURCE_DIR:?}/data"
fail() { echo "data_regenerates: $*" >&2; exit 1; }

[ -x "$generator" ] || fail "no generator at $generator (build the zathrowe-assets target)"
work=$(mktemp -d) || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT

for run in first second; do
  mkdir "$work/$run"
  "$generator" "$work/$run" >/dev/null || fail "the $run run failed"
done

made=$(ls "$work/first" | sort | tr '\n' ' ')
shipped=$(ls "$data" | sort | tr '\n' ' ')
[ "$made" = "$shipped" ] || fail "made [$made] but data/ holds [$shipped]"
[ -n "$shipped" ] || fail "data/ is empty"

for file in "$work"/first/*; do
  name=$(basename "$file")
  cmp -s "$file" "$work/second/$name" || fail "$name differs between two runs"
  cmp -s "$file" "$data/$name" || fail "$name differs from data/$name: regenerate data/ and its CRC table"
done
echo "data_regenerates: ok"
