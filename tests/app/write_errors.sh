# Standard output that cannot be written (/dev/full) is a failure, as in coreutils: the game's
# --help and --version and the tools say "write error" once and exit 1 where they would
# otherwise succeed; every tool answers --help on standard output, as the game does.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
build="${ZATHROWE_BINARY_DIR:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -w /dev/full ] || fail "no /dev/full to write to"

# A lost game (the known idle_row game, "z" for the name) writes a valid score file for
# zathrowe-scores to read.
source "${ZATHROWE_SOURCE_DIR:?}/tests/support/known_games.sh"
named=$(($(known_game_field idle_row 3) + 10))
{
  cat "$known_games/idle_row.keys"
  printf '%d down z\n%d up z\n%d down return\n' "$named" "$named" "$((named + 2))"
} >"$work/lose.script"
ticks=$((named + 10))
sim_game=(--ticks $ticks --every $ticks --seed "$(known_game_field idle_row 2)"
  --script "$work/lose.script")
export HOME="$work" ZATHROWE_SCORES="$work/hiscores.dat"

# Runs a program with standard output on $1 (a file or /dev/full) and no display; sets status, err.
run_to() {
  local out=$1; shift
  (cd "$work" && env -u DISPLAY "$@" >"$out" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
}

# what | program | arguments | the start of the output's first line when it can be written
while IFS='|' read -r what program args first; do
  # shellcheck disable=SC2086
  run_to "$work/out" "$build/$program" $args
  [ "$status" -eq 0 ] && [ -z "$err" ] || fail "$what to a file: status $status, said '$err'"
  [[ "$(head -n 1 "$work/out")" == "$first"* ]] || fail "$what to a file printed '$(head -n 1 "$work/out")'"
  # shellcheck disable=SC2086
  run_to /dev/full "$build/$program" $args
  tool=$(basename "$program")
  [ "$status" -eq 1 ] || fail "$what to /dev/full: status $status, expected 1"
  # The reason, when the failing write was the last one; a single line either way.
  [[ "$err" =~ ^$tool:\ write\ error(: No space left on device)?$ ]] || fail "$what to /dev/full said '$err'"
done <<TABLE
the game's --version|zathrowe|--version|zathrowe 0.9
the game's --help|zathrowe|--help|Usage: zathrowe [OPTION]...
the game's --help after another option|zathrowe|--nosound --help|Usage: zathrowe [OPTION]...
zathrowe-sim's --help|tools/zathrowe-sim|--help|usage: zathrowe-sim --ticks N [--every K] [--seed S | --random FILE] [--script FILE] [--record FILE] | zathrowe-sim --help
zathrowe-sim playing a game|tools/zathrowe-sim|${sim_game[*]}|{"tick":$ticks,"gameState":2,
zathrowe-scores's --help|tools/zathrowe-scores|--help|usage: zathrowe-scores [--scores FILE]
zathrowe-scores reading the game's file|tools/zathrowe-scores|--scores $work/hiscores.dat|valid
zathrowe-png's --help|tools/zathrowe-png|--help|usage: zathrowe-png MODE IN.png OUT.png   (MODE: 0, 1, 3, 4 or 9)
TABLE
echo "write_errors: ok"
