#!/usr/bin/env bash
# Golden traces of the headless runner against its committed outputs and the values worked
# out by hand, and its error exits: one draw too many, bad script lines, bad random values.
set -euo pipefail
sim="$ZATHROWE_BINARY_DIR/tools/zathrowe-sim"
golden="$ZATHROWE_SOURCE_DIR/tests/game/golden"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0

fail() {
    echo "golden: $*" >&2
    status=1
}

# Runs the runner in a fresh folder of its own; the high-score file lands there.
run_fresh() {
    local name=$1
    shift
    rm -rf "$work/$name" && mkdir "$work/$name"
    (cd "$work/$name" && "$sim" "$@")
}

compare() {
    local name=$1
    shift
    run_fresh "$name" "$@" >"$work/$name.jsonl" || fail "$name: runner exited $?"
    diff -q "$golden/$name.jsonl" "$work/$name.jsonl" >/dev/null ||
        fail "$name: output differs from $golden/$name.jsonl"
}

compare spawn --ticks 3 --random "$golden/spawn.random"
compare game --ticks 600 --every 25 --random "$golden/game.random" --script "$golden/game.script"
compare gameover --ticks 1300 --every 100 --random "$golden/gameover.random" \
    --script "$golden/gameover.script"
[ "$(stat -c %s "$work/gameover/hiscores.dat" 2>/dev/null)" = 132 ] ||
    fail "gameover: no 132-byte hiscores.dat written"
python3 "$golden/check-by-hand.py" "$work" || fail "values worked out by hand differ"

# The spawn run's values last exactly three ticks: a fourth tick draws once too often.
expect_exit() {
    local want=$1 pattern=$2
    shift 2
    local got=0
    run_fresh errors "$@" >"$work/out.txt" 2>"$work/err.txt" || got=$?
    [ "$got" = "$want" ] || fail "$*: exit $got, want $want"
    [ -z "$pattern" ] || grep -q -- "$pattern" "$work/err.txt" ||
        fail "$*: no '$pattern' on standard error"
}
expect_exit 0 "" --ticks 3 --random "$golden/spawn.random"
expect_exit 2 "ran out" --ticks 4 --random "$golden/spawn.random"
[ "$(wc -l <"$work/out.txt")" = 3 ] || fail "the three ticks before running out were not printed"
expect_exit 2 "ran out" --ticks 601 --random "$golden/game.random"

printf '1 down up\n\n2 down sideways\n' >bad1.script
printf '1 down up\n0 down up\n' >bad2.script
printf '1 jump up\n' >bad3.script
printf '1 down up extra\n' >bad4.script
printf '1 quit now\n' >bad5.script
expect_exit 2 "bad1.script:3" --ticks 5 --script "$work/bad1.script"
expect_exit 2 "bad2.script:2" --ticks 5 --script "$work/bad2.script"
expect_exit 2 "bad3.script:1" --ticks 5 --script "$work/bad3.script"
expect_exit 2 "bad4.script:1" --ticks 5 --script "$work/bad4.script"
expect_exit 2 "bad5.script:1" --ticks 5 --script "$work/bad5.script"
printf '5 32768\n' >bad.random
expect_exit 2 "32768" --ticks 1 --random "$work/bad.random"
printf '5 -1\n' >bad.random
expect_exit 2 "\-1" --ticks 1 --random "$work/bad.random"
expect_exit 2 "exclude" --ticks 1 --seed 3 --random "$golden/spawn.random"
expect_exit 2 "usage" --every 2

# Quit ends the run before the tick of its events; the last line counts the ticks run.
printf '3 down f4+ralt\n4 up f4+ralt\n7 quit\n7 down return\n' >quit.script
run_fresh quit --ticks 50 --every 5 --seed 1 --script "$work/quit.script" >quit.jsonl ||
    fail "quit run exited $?"
python3 - "$work/quit.jsonl" <<'PY' || fail "quit: wrong lines"
import json, sys
ticks = [json.loads(line)["tick"] for line in open(sys.argv[1])]
last = json.loads(open(sys.argv[1]).read().splitlines()[-1])
# Lines after tick 5 and the last line at 6; Enter after the quit in tick 7 still started a game.
sys.exit(0 if ticks == [5, 6] and last["gameState"] == 1 else 1)
PY

# A seed gives the same river every time.
run_fresh seeded --ticks 3000 --every 1000 --seed 77 >seed1.jsonl
run_fresh seeded --ticks 3000 --every 1000 --seed 77 >seed2.jsonl
cmp -s seed1.jsonl seed2.jsonl || fail "the same seed gave different runs"
grep -q '"slot":0' seed1.jsonl || fail "a seeded river of 60 s stayed empty"

exit $status
