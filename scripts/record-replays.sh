#!/usr/bin/env bash
# Records the reference replays again, on purpose: only after a change to the rules that bumped
# RulesVersion (src/game/game.h), when the old ones no longer verify. Needs a build in build/ (or the build folder as its argument).
#   row.zrp     seed 474, swims up and down: eats one piranha, 10 points, earns a row
#   no_row.zrp  seed 61, waits where it starts: eats nothing, 0 points, earns no row
#   long.zrp    seed 8, played by the look-ahead bot for minutes, left with Escape if alive
# Writes expected.txt: the line --verify-replay must print for each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here="$root/tests/replays"
build="${1:-$root/build}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sweep() {
  printf '5 down return\n6 up return\n'
  for ((tick = 7; tick < 3000; tick += 200)); do
    printf '%d down down\n%d up down\n%d down up\n%d up up\n' "$tick" "$((tick + 100))" \
      "$((tick + 100))" "$((tick + 200))"
  done
}

record() { # NAME SEED SCRIPT TICKS
  (cd "$work" && "$build/tools/zathrowe-sim" --ticks "$4" --every "$4" --seed "$2" \
    --script "$3" --record "$here/$1.zrp" >/dev/null)
}

sweep >"$work/row.keys"
printf '5 down return\n6 up return\n' >"$work/no_row.keys"
"$build/tests/zathrowe-replay-bot" 8 30005 >"$work/long.keys"
record row 474 "$work/row.keys" 3000
record no_row 61 "$work/no_row.keys" 3000
record long 8 "$work/long.keys" 30010

cd "$here"
for name in row no_row long; do "$build/zathrowe" --verify-replay "$name.zrp"; done >expected.txt
cat expected.txt
