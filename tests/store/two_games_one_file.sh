#!/usr/bin/env bash
# Two headless games on one score file, the first still naming its row while the second ends
# and names its own: both rows and both names end up in the file.
set -u
sim="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-sim"
tool="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-scores"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
fail() {
  echo "two_games_one_file: $*" >&2
  exit 1
}

source "${ZATHROWE_SOURCE_DIR:?}/tests/support/keyscripts.sh"

# A sweeping game, then the name typed and confirmed from the given tick on.
sweep_and_name() {
  local leg=$1 key=$2 name=$3 at=$4
  sweep_script "$leg" "$key"
  printf '%d down %s\n%d up %s\n%d down return\n%d up return\n' "$at" "$name" "$at" "$name" \
    "$((at + 1))" "$((at + 1))"
}
# Seed 474 loses with 10 points and names itself late; seed 414 loses with 30 and names itself
# soon after.
sweep_and_name 100 down a 2900 >"$work/first.keys"
sweep_and_name 100 up b 1400 >"$work/second.keys"

# The first game writes a line every tick into a pipe that is read only up to its game over:
# with the pipe full it can go no further, so it is in name entry for as long as the second game
# takes, however fast either runs.
mkfifo "$work/first.out"
(cd "$work" && exec "$sim" --ticks 3000 --seed 474 --script first.keys >first.out 2>first.err) &
first=$!
exec 3<"$work/first.out"
grep -m 1 -q '"gameState":3,' <&3 || fail "the first game reached no name entry"
(cd "$work" && "$sim" --ticks 1500 --every 1500 --seed 414 --script second.keys >second.out 2>second.err) ||
  fail "the second game failed: $(cat "$work/second.err")"
grep -q '"gameState":2,' "$work/second.out" || fail "the second game did not go on to the list"
cat <&3 >/dev/null
exec 3<&-
wait "$first" || fail "the first game failed: $(cat "$work/first.err")"
[ -s "$work/first.err" ] || [ -s "$work/second.err" ] && fail "a game said: $(cat "$work/first.err" "$work/second.err")"

"$tool" --scores "$work/hiscores.dat" >"$work/table" || fail "no valid file: $(cat "$work/table")"
expected="valid
0 30 b
1 10 a"
[ "$(head -n 3 "$work/table")" = "$expected" ] || fail "the file holds
$(cat "$work/table")"
[ "$(awk 'NR > 3 && $2 != 0' "$work/table" | wc -l)" = 0 ] || fail "more rows: $(cat "$work/table")"
echo "two_games_one_file: ok"
