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

source "${ZATHROWE_SOURCE_DIR:?}/tests/support/known_games.sh"

# A known game's keys, then the name typed and confirmed from the given tick on.
known_and_name() {
  local game=$1 name=$2 at=$3
  cat "$known_games/$game.keys"
  printf '%d down %s\n%d up %s\n%d down return\n%d up return\n' "$at" "$name" "$at" "$name" \
    "$((at + 1))" "$((at + 1))"
}
# The row game loses with fewer points than the higher_row game, and names itself late; the
# higher_row game names itself soon after its game over.
first_seed=$(known_game_field row 2)
first_score=$(known_game_field row 5)
second_seed=$(known_game_field higher_row 2)
second_score=$(known_game_field higher_row 5)
second_named=$(($(known_game_field higher_row 3) + 100))
first_named=$((second_named + 1500))
known_and_name row a "$first_named" >"$work/first.keys"
known_and_name higher_row b "$second_named" >"$work/second.keys"

# The first game writes a line every tick into a pipe that is read only up to its game over:
# with the pipe full it can go no further, so it is in name entry for as long as the second game
# takes, however fast either runs.
mkfifo "$work/first.out"
(cd "$work" && exec "$sim" --ticks "$((first_named + 100))" --seed "$first_seed" \
  --script first.keys >first.out 2>first.err) &
first=$!
exec 3<"$work/first.out"
grep -m 1 -q '"gameState":3,' <&3 || fail "the first game reached no name entry"
second_ticks=$((second_named + 100))
(cd "$work" && "$sim" --ticks "$second_ticks" --every "$second_ticks" --seed "$second_seed" \
  --script second.keys >second.out 2>second.err) ||
  fail "the second game failed: $(cat "$work/second.err")"
grep -q '"gameState":2,' "$work/second.out" || fail "the second game did not go on to the list"
cat <&3 >/dev/null
exec 3<&-
wait "$first" || fail "the first game failed: $(cat "$work/first.err")"
[ -s "$work/first.err" ] || [ -s "$work/second.err" ] && fail "a game said: $(cat "$work/first.err" "$work/second.err")"

"$tool" --scores "$work/hiscores.dat" >"$work/table" || fail "no valid file: $(cat "$work/table")"
expected="valid
0 $second_score b
1 $first_score a"
[ "$(head -n 3 "$work/table")" = "$expected" ] || fail "the file holds
$(cat "$work/table")"
[ "$(awk 'NR > 3 && $2 != 0' "$work/table" | wc -l)" = 0 ] || fail "more rows: $(cat "$work/table")"
echo "two_games_one_file: ok"
