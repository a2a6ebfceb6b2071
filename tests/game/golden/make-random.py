#!/usr/bin/env python3
"""Writes the scripted generator values of the golden runs: two quiet draws a tick, except in
the ticks where a run sends in a chosen object."""
import sys

QUIET = 29999  # randomBelow(10000) = 9999: nothing spawns


def attempt(r):  # randomBelow(10000) = r
    return r * 3


def speed(k):  # randomBelow(20) = k: 3.0 + 0.1 k units per second
    return k * 1638


def row(r):  # randomBelow(150) = r: y = 0.1 (r - 75)
    return r * 218


def kind(k):  # randomBelow(10) = k: 0 to 2 a trunk, else a stone
    return k * 3276


def variant(v):  # randomBelow(3) = v
    return v * 10922


def piranha(k, r):
    return [attempt(0), speed(k), row(r)], [QUIET]


def obstacle(r, k, v):
    return [QUIET], [attempt(0), row(r), kind(k), variant(v)]


RUNS = {
    # An eat, a second eat doubling the combo, a bite, a crash and a dive.
    "game": (600, {1: piranha(0, 85), 2: piranha(0, 91), 120: piranha(0, 87),
                   150: obstacle(87, 5, 1)}),
    # One eat, then eight bites at the tail 2.2 s apart: death, hand-off and a named entry.
    "gameover": (1300, dict([(1, piranha(0, 85))] +
                            [(200 + 110 * i, piranha(0, 80)) for i in range(8)])),
}


def values(ticks, spawns):
    out = []
    for tick in range(1, ticks + 1):
        first, second = spawns.get(tick, ([QUIET], [QUIET]))
        out += first + second
    return out


for name in sys.argv[1:]:
    ticks, spawns = RUNS[name]
    drawn = values(ticks, spawns)
    with open(name + ".random", "w") as f:
        for i in range(0, len(drawn), 10):
            f.write(" ".join(map(str, drawn[i:i + 10])) + "\n")
