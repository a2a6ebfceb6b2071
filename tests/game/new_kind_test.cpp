// A kind of river object the game does not have, added as one row of a copy of the kind table:
// it spawns, meets the crocodile and takes part in grounding by its row alone.
#include <vector>

#include "game/game_fixture.h"
#include "support/leaf_kind.h"

namespace {

struct NewKind : GameTest {
    ScopedLeafKind leafInForce;
};

// Generator values: randomBelow(10000) of 0 sends an obstacle, row 75 is y = 0, and the first
// kind draw past the game's own shares falls to the leaf.
constexpr int32_t SpawnNow = 0;
constexpr int32_t MiddleRowValue = 75 * (RandomMax / 150);
int32_t leafDrawValue()
{
    const int32_t gameShares = gameSharesIn(LeafStream);
    return gameShares * (RandomMax / (gameShares + LeafShare));
}

TEST_F(NewKind, SpawnsByItsShareFromItsSide)
{
    world.game.player.y = 6.0f; // out of the way
    scriptDraws({QuietDraw, SpawnNow, MiddleRowValue, leafDrawValue()});
    simulationTick();
    // One picture and one speed: nothing more is drawn for it.
    EXPECT_EQ(drawsTaken(), 4u);
    const Actor &leaf = world.run.riverObjects[0];
    ASSERT_TRUE(leaf.active);
    EXPECT_EQ(leaf.kind, LeafKind);
    EXPECT_EQ(leaf.x, 15.0f);
    EXPECT_EQ(leaf.y, 0.0f);
    EXPECT_EQ(leaf.vx, -2.0f);
    EXPECT_EQ(leaf.layer, 4);
    EXPECT_EQ(leaf.frameSet, LeafPictures);
    EXPECT_EQ(leaf.drawWidth, 2.0f);
    EXPECT_FALSE(leaf.grounded);

    // The old kinds keep their draws: a kind draw of 0 still sends the attempt's first kind.
    scriptDraws({QuietDraw, SpawnNow, 0, 0, 0});
    world.run.riverObjects[0].active = false;
    simulationTick();
    EXPECT_EQ(world.run.riverObjects[0].kind, firstKindIn(LeafStream));
}

// A standing leaf on the crocodile.
Actor leafOnThePlayer()
{
    Actor leaf = actorOfKind(LeafKind);
    leaf.x = world.game.player.x;
    leaf.y = world.game.player.y;
    leaf.vx = 0.0f;
    return leaf;
}

TEST_F(NewKind, MeetsTheCrocodileByItsContactRule)
{
    putInSlot(0, leafOnThePlayer());
    simulationTick();
    EXPECT_EQ(world.game.lives, MaxLives - 1);
    EXPECT_EQ(heardCues, std::vector<SoundCue>{CueCrash});
    EXPECT_TRUE(world.run.riverObjects[0].active) << "a crash leaves the obstacle where it is";
}

// Under water in the first part of a dive it passes over, as every crash kind does.
TEST_F(NewKind, PassesOverTheDivingCrocodile)
{
    putInSlot(0, leafOnThePlayer());
    world.game.diving = true;
    world.game.diveTimer = 0.5f;
    simulationTick();
    EXPECT_EQ(world.game.lives, MaxLives);
}

// A leaf that paddles with three frames, forth and back, one step per half unit it drifts: at
// its speed of 2 units a second leftward, a step every 0.25 s.
TEST_F(NewKind, AnimatesWhileTravellingLeft)
{
    ActorKindInfo &row = leafInForce.rows[LeafKind];
    row.strokeUnits = 0.5f;
    row.frameCount = 3;
    row.animSequence = piranhaSequence;
    row.animLength = 4;
    world.game.player.y = 6.0f; // out of the way
    scriptDraws({QuietDraw, SpawnNow, MiddleRowValue, leafDrawValue()});
    simulationTick();
    const Actor &leaf = world.run.riverObjects[0];
    ASSERT_TRUE(leaf.active);
    ASSERT_EQ(leaf.kind, LeafKind);
    ASSERT_LT(leaf.vx, 0.0f);
    EXPECT_FLOAT_EQ(leaf.stepDuration, row.strokeUnits / -row.baseSpeed);

    // Every step of its sequence in turn, and round again to the first.
    std::vector<int32_t> steps{leaf.animStep};
    const int ticksPerRound = static_cast<int>(4 * leaf.stepDuration / TickSeconds) + 1;
    for (int tick = 0; tick < ticksPerRound; ++tick) {
        simulationTick();
        if (leaf.animStep != steps.back())
            steps.push_back(leaf.animStep);
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 1, 2, 3, 0}));
}

TEST_F(NewKind, DoesNotRunAgroundWhereItsRowSaysSo)
{
    world.game.player.y = 6.0f;
    Actor leaf = actorOfKind(LeafKind);
    leaf.x = 0.0f;
    putInSlot(0, stoneAt(0.0f, 0.0f));
    putInSlot(1, leaf);
    putInSlot(2, trunkAt(0.0f, 0.0f));
    simulationTick();
    EXPECT_FALSE(world.run.riverObjects[1].grounded);
    EXPECT_EQ(world.run.riverObjects[1].vx, -2.0f);
    EXPECT_TRUE(world.run.riverObjects[2].grounded) << "the trunk's row still runs aground";
}

} // namespace
