// The world drawn between two ticks: what slides, and what is shown where it is.
#include <gtest/gtest.h>

#include "game_fixture.h"

namespace {

// A tick of play with a trunk and a piranha in the river: the world before it and after it.
struct TwoTicks {
    World before;
    World after;
};

TwoTicks tickFrom(const World &start)
{
    world = start;
    TwoTicks ticks{start, start};
    simulationTick();
    ticks.after = world;
    return ticks;
}

World riverAtPlay()
{
    world = worldAtProgramStart();
    startNewGame();
    putInSlot(0, trunkAt(3.0f, 1.0f));
    putInSlot(1, piranhaAt(-4.0f, -2.0f, 4.0f));
    world.run.waterPhaseU = 0.5f;
    world.run.waterPhaseV = 0.5f;
    return world;
}

struct BetweenTest : GameTest {};

TEST_F(BetweenTest, MovingThingsAreDrawnTheirShareOfTheWayAlong)
{
    const TwoTicks ticks = tickFrom(riverAtPlay());
    for (float alpha : {0.0f, 0.25f, 0.5f, 1.0f}) {
        const World shown = worldBetween(ticks.before, ticks.after, alpha);
        for (int slot : {0, 1}) {
            const Actor &from = ticks.before.run.riverObjects[slot];
            const Actor &to = ticks.after.run.riverObjects[slot];
            ASSERT_NE(from.x, to.x) << "slot " << slot << " moved in the tick";
            EXPECT_FLOAT_EQ(shown.run.riverObjects[slot].x, from.x + (to.x - from.x) * alpha)
                << "slot " << slot << " at " << alpha;
        }
        const float u0 = ticks.before.run.waterPhaseU, u1 = ticks.after.run.waterPhaseU;
        EXPECT_FLOAT_EQ(shown.run.waterPhaseU, u0 + (u1 - u0) * alpha);
    }
}

TEST_F(BetweenTest, TheCrocodileSwimsAndDivesSmoothly)
{
    World start = riverAtPlay();
    world = start;
    pressKey(KeyUp, 0);
    pressKey(KeyRightCtrl, 0);
    simulationTick();
    const TwoTicks ticks = tickFrom(world);
    ASSERT_TRUE(ticks.after.game.diving);
    ASSERT_NE(ticks.before.game.player.y, ticks.after.game.player.y);
    const World shown = worldBetween(ticks.before, ticks.after, 0.5f);
    EXPECT_FLOAT_EQ(shown.game.player.y,
                    (ticks.before.game.player.y + ticks.after.game.player.y) / 2.0f);
    EXPECT_FLOAT_EQ(shown.game.diveTimer,
                    (ticks.before.game.diveTimer + ticks.after.game.diveTimer) / 2.0f);
}

// A spawn, a slot reused by another object, the water wrapping: each is shown where it is now.
TEST_F(BetweenTest, WhatAppearsOrJumpsIsShownWhereItIs)
{
    World before = riverAtPlay();
    World after = before;
    after.run.riverObjects[2] = trunkAt(14.0f, 2.0f);  // new in an empty slot
    after.run.riverObjects[0] = stoneAt(14.0f, -1.0f); // the trunk's slot, taken by a stone
    before.run.waterPhaseU = 0.995f;
    after.run.waterPhaseU = 0.005f; // wrapped
    const World shown = worldBetween(before, after, 0.5f);
    EXPECT_EQ(shown.run.riverObjects[2].x, 14.0f);
    EXPECT_EQ(shown.run.riverObjects[0].x, 14.0f);
    EXPECT_EQ(shown.run.riverObjects[0].y, -1.0f);
    EXPECT_EQ(shown.run.waterPhaseU, 0.005f);
}

// What the current tick decides is drawn from it alone: animation frames, the red blink, the
// score and lives, and an object that has gone.
TEST_F(BetweenTest, FramesBlinksScoreAndLivesComeFromTheCurrentTick)
{
    World before = riverAtPlay();
    World after = before;
    after.run.riverObjects[1].animStep = 3;
    after.run.riverObjects[0].active = false;
    after.game.player.frameSet = PicturesCrocoRed;
    after.game.player.x = before.game.player.x + 0.1f;
    after.game.score = 120;
    after.game.lives = before.game.lives - 1;
    const World shown = worldBetween(before, after, 0.5f);
    EXPECT_EQ(shown.run.riverObjects[1].animStep, 3);
    EXPECT_FALSE(shown.run.riverObjects[0].active);
    EXPECT_EQ(shown.game.player.frameSet, PicturesCrocoRed);
    EXPECT_FLOAT_EQ(shown.game.player.x, before.game.player.x + 0.05f) << "it still slides";
    EXPECT_EQ(shown.game.score, 120u);
    EXPECT_EQ(shown.game.lives, after.game.lives);
}

} // namespace
