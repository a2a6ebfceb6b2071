#!/usr/bin/env bash
# Finds the known games the whole-game tests play, with zathrowe-sim, and writes them where the
# tests read them: tests/known_games/games.txt (one line per game: name, seed, the tick and the
# state its game over reaches, its score) and tests/known_games/NAME.keys (its key script).
# A game keeps its seed while that seed still plays what the game stands for; only when a change
# to the rules breaks it is the next fitting seed searched, from 1 up. When the rules' version
# (RulesVersion, src/game/game.h) is not the one the table was made with, the reference replays
# are recorded again too (scripts/record-replays.sh).
# Usage: scripts/find-known-games.sh [BUILD]   (default: build/, which must hold zathrowe-sim)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$root/build}"
sim="$build/tools/zathrowe-sim"
here="$root/tests/known_games"
table="$here/games.txt"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
source "$root/tests/support/keyscripts.sh"
[ -x "$sim" ] || { echo "find-known-games: no $sim (build first)" >&2; exit 1; }

# The longest search for one game; every game so far has been found within a few hundred.
last_seed=20000

# ---- what each game stands for ----------------------------------------------------------------
# Each game is a key script and a test of how a seed plays it. The test reads one line for the
# game played ("TICK STATE SCORES": the tick and state of the game over, the scores the game went
# through, "0,10,30") and answers by its exit status.

# A sweep down and up, that eats one piranha (10 points) and earns a row.
row_keys() { sweep_script 100 down; }
row_fits() { [ "$state" = nameEntry ] && [ "$scores" = 0,10 ]; }
# A sweep up and down, that eats two piranhas in one combo (10 + 20) and earns a row above the
# first game's, soon enough that a test can name it at tick 1400.
higher_row_keys() { sweep_script 100 up; }
higher_row_fits() { [ "$state" = nameEntry ] && [ "$scores" = 0,10,30 ] && [ "$tick" -lt 1300 ]; }
# Enter only, then waits where it starts: eats nothing and earns no row.
no_eats_keys() { printf '5 down return\n6 up return\n'; }
no_eats_fits() { [ "$state" = scoreList ] && [ "$scores" = 0 ]; }
# Enter at once, then idle: a piranha swims into its mouth, 10 points, and the game is over in
# time for a name typed at tick 3000.
idle_row_keys() { printf '1 down return\n'; }
idle_row_fits() { [ "$state" = nameEntry ] && [ "$scores" = 0,10 ] && [ "$tick" -lt 3000 ]; }
# Enter, then Down held from tick 20 or from whenever a test's real key gets there: at the
# bottom it eats its way to a row, however late it arrived.
bottom_row_keys() { printf '5 down return\n6 up return\n20 down down\n'; }
bottom_row_fits() {
  local start
  [ "$state" = nameEntry ] || return 1
  for start in 100 200 300 400; do
    printf '5 down return\n6 up return\n%d down down\n' "$start" >"$work/late.keys"
    read -r tick state scores <<<"$(play_once "$seed" "$work/late.keys")"
    [ "$state" = nameEntry ] || return 1
  done
}
games=(row higher_row no_eats idle_row bottom_row)

# ---- playing --------------------------------------------------------------------------------

# Plays a seed and a script in a folder of its own up to the game over: "TICK STATE SCORES".
play_once() {
  local dir="$work/run"
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && env HOME="$dir" XDG_DATA_HOME="$dir" ZATHROWE_SCORES="$dir/hiscores.dat" \
    "$sim" --ticks 30000 --every 1 --seed "$1" --script "$2" 2>/dev/null) |
    awk -F'[:,]' '
      { for (i = 1; i < NF; ++i) { if ($i == "{\"tick\"") tick = $(i + 1)
          if ($i == "\"gameState\"") state = $(i + 1); if ($i == "\"score\"") score = $(i + 1) } }
      NR == 1 { scores = score } NR > 1 && score != last { scores = scores "," score }
      { last = score }
      state == 2 || state == 3 { print tick, (state == 3 ? "nameEntry" : "scoreList"), scores; exit }'
}

fits() { # GAME SEED: sets tick, state, scores
  seed=$2
  read -r tick state scores <<<"$(play_once "$2" "$here/$1.keys")"
  [ -n "$state" ] && "$1_fits"
}

rules_version() { sed -n 's/^constexpr uint16_t RulesVersion = \([0-9]*\);.*/\1/p' "$root/src/game/game.h"; }

mkdir -p "$here"
old_rules=$(awk '$1 == "rules" { print $2 }' "$table" 2>/dev/null || true)
{
  echo "# Made by scripts/find-known-games.sh: NAME SEED TICK STATE SCORE, of each game over."
  echo "rules $(rules_version)"
} >"$work/games.txt"
for game in "${games[@]}"; do
  "${game}_keys" >"$here/$game.keys"
  kept=$(awk -v g="$game" '$1 == g { print $2 }' "$table" 2>/dev/null || true)
  found=
  if [ -n "$kept" ] && fits "$game" "$kept"; then
    found=$kept
  else
    for ((candidate = 1; candidate <= last_seed; ++candidate)); do
      if fits "$game" "$candidate"; then found=$candidate && break; fi
    done
  fi
  [ -n "$found" ] || { echo "find-known-games: no seed up to $last_seed plays $game" >&2; exit 1; }
  # The outcome of its own script: a test may have played others after it.
  read -r tick state scores <<<"$(play_once "$found" "$here/$game.keys")"
  score=${scores##*,}
  echo "$game $found $tick $state $score" | tee -a "$work/games.txt"
done
cp "$work/games.txt" "$table"

if [ "$old_rules" != "$(rules_version)" ]; then
  echo "find-known-games: the rules' version is now $(rules_version): recording the reference replays"
  "$root/scripts/record-replays.sh" "$build"
fi
