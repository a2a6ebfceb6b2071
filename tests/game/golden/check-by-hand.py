#!/usr/bin/env python3
"""Key values of the golden runs worked out from the rules with single-precision arithmetic
done by hand (each stored value rounded to a 32-bit float), independently of the game's code.
Usage: check-by-hand.py FOLDER (holding spawn.jsonl, game.jsonl and gameover.jsonl)."""
import json
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


TICK = f32(0.02)


def summed(step, count, start=0.0):
    """start plus count single-precision additions of step."""
    value = f32(start)
    for _ in range(count):
        value = f32(value + f32(step))
    return value


def run_down(start, count):
    value = f32(start)
    for _ in range(count):
        value = f32(value - TICK)
    return value


def lines(path):
    with open(path) as f:
        return {d["tick"]: d for d in map(json.loads, f)}


failures = []


def as_stored(value):
    """The printed %.9g text names one single-precision value exactly; read it back as that."""
    if isinstance(value, float):
        return f32(value)
    if isinstance(value, (list, tuple)):
        return type(value)(as_stored(v) for v in value)
    return value


def expect(what, got, want):
    got = as_stored(got)
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


folder = sys.argv[1]

# Spawn run, title screen: tick 1 draws 0 (piranha), speed index 4, row 147, 0 (obstacle),
# row 3, kind 2 (a trunk), variant 2. Speed 3.4 and rows 147 and 3 are values where rounding
# once from double differs from computing in single precision. Tick 2 starts with a rejected
# draw (30000 is past the last whole bucket of 10000).
spawn = lines(folder + "/spawn.jsonl")
first = spawn[1]
fish, trunk = first["objects"]
expect("piranha slot", fish["slot"], 0)
expect("piranha y", fish["y"], f32(0.1 * 72))
expect("piranha speed", fish["vx"], f32(3.0 + 0.1 * 4))
expect("piranha pace", fish["stepDuration"], f32(0.6 / f32(3.4)))
expect("piranha x at birth", fish["x"], -15.0)
expect("trunk slot", trunk["slot"], 1)
expect("trunk frames", (trunk["frames"], trunk["variant"]), ("trunk", 2))
expect("trunk y", trunk["y"], f32(0.1 * -72))
expect("player pace at rest", first["player"]["stepDuration"], f32(0.15))
second = spawn[2]
expect("piranha x after a move", second["objects"][0]["x"], f32(-15.0 + f32(f32(3.4) * TICK)))
expect("trunk x after a move", second["objects"][1]["x"], f32(15.0 + f32(-5.0 * TICK)))
expect("water u after 3", spawn[3]["waterPhaseU"], summed(0.01, 3))
expect("second timer after 3", spawn[3]["secondTimer"], summed(0.02, 3))

# A game: Enter before tick 1; a piranha at row 85 (y 1.0) from tick 1 and one at row 91
# (y 1.6) from tick 2, both at 3 units per second; up held from tick 190 to 207.
game = lines(folder + "/game.jsonl")
# The first eat, in tick 197: the crocodile has risen 8 x 0.06 (its top above 0.85) and the
# piranha, moved in ticks 2 to 197, is more than one unit right of the centre.
at200 = game[200]
expect("score after one eat", at200["score"], 10)
pop = at200["effects"][0]
expect("pop-up x: the eaten piranha's x", pop["x"], summed(f32(3.0) * TICK, 196, -15.0))
expect("pop-up points", (pop["points"], pop["startScale"], pop["endScale"]), (10, f32(0.4), f32(0.8)))
expect("pop-up lifetime", pop["lifetime"], 1.0)
expect("pop-up age", pop["age"], summed(0.02, 3))
expect("combo timer 3 ticks after", at200["comboTimer"], run_down(1.0, 3))
# The second eat in tick 207: 0.8 left plus the 1.0 window is capped at 1.7, points doubled.
at225 = game[225]
expect("score after the combo", (at225["score"], at225["comboPoints"]), (30, 20))
expect("combo window capped", at225["comboWindow"], f32(1.7))
expect("combo timer 18 ticks after", at225["comboTimer"], run_down(1.7, 18))
# The third piranha bites the tail in tick 238; the stone crashes in 430, a dive starts at 440.
at250 = game[250]
expect("lives after the bite", at250["lives"], 7)
expect("protection 12 ticks after", at250["invulnerableTimer"], run_down(2.0, 12))
at450 = game[450]
expect("cues since the line of 425", at450["cues"], ["crash", "dive"])
expect("lives after the crash", at450["lives"], 6)
expect("dive timer after 11 ticks", (at450["diving"], at450["diveTimer"]), (True, summed(0.02, 11)))
expect("seconds played by 500", game[500]["secondsPlayed"], 9)  # ticks 51, 101, ... 451

# Game over: one eat (10 points), then eight bites 110 ticks apart; the last in tick 1088.
over = lines(folder + "/gameover.jsonl")
at1100 = over[1100]
expect("dead", (at1100["playerAlive"], at1100["lives"], at1100["gameState"]), (False, 0, 1))
expect("dying clock", at1100["gameOverTimer"], summed(0.02, 12))
expect("not yet handed off", at1100["gameOverHandled"], False)
at1200 = over[1200]  # handed off in tick 1189, the 101st after the death; "b" typed
expect("name entry", (at1200["gameState"], at1200["newEntryIndex"], at1200["nameLength"]), (3, 0, 1))
expect("row being named", at1200["highScores"][0], [10, "b"])
last = over[1219]  # o, b, Enter, then Escape to the title; left Alt with F4 before tick 1220
expect("named and back at the title", (last["gameState"], last["highScores"][0]), (0, [10, "bob"]))
expect("pause went to the name editor", last["paused"], False)

for failure in failures:
    print("check-by-hand:", failure)
sys.exit(1 if failures else 0)
