#!/usr/bin/env bash
# Records the reference replays again, on purpose: only after a change to the rules that bumped
# RulesVersion (src/game/game.h), when the old ones no longer verify; scripts/find-known-games.sh
# calls it then, once the known games are found again. Needs a build in build/ (or the build
# folder as its argument).
#   row.zrp     the known game "row": sweeps up and down, eats one piranha, earns a row
#   no_row.zrp  the known game "no_eats": waits where it starts, eats nothing, earns no row
#   long.zrp    seed 8, played by the look-ahead bot for minutes, left with Escape if alive
# Writes expected.txt: the line --verify-replay must print for each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
here="$root/tests/replays"
build="${1:-$root/build}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZATHROWE_SOURCE_DIR="$root"
source "$root/tests/support/known_games.sh"

record() { # NAME SEED SCRIPT TICKS
  (cd "$work" && "$build/tools/zathrowe-sim" --ticks "$4" --every "$4" --seed "$2" \
    --script "$3" --record "$here/$1.zrp" >/dev/null)
}

"$build/tests/zathrowe-replay-bot" 8 30005 >"$work/long.keys"
record row "$(known_game_field row 2)" "$known_games/row.keys" 3000
record no_row "$(known_game_field no_eats 2)" "$known_games/no_eats.keys" 3000
record long 8 "$work/long.keys" 30010

cd "$here"
for name in row no_row long; do "$build/zathrowe" --verify-replay "$name.zrp"; done >expected.txt
cat expected.txt
