// The death, the two dying seconds and the single hand-off to the high-score table.
#include "game/game_fixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

using GameOverTest = GameTest;

static bool fileExists(const char *path) { return std::ifstream(path).good(); }

// The last life goes to a piranha bite in the next tick.
static void loseLastLife()
{
    lives = 1;
    putInSlot(0, piranhaAt(-7.0f, 0.0f, 0.0f));
    simulationTick();
}

TEST_F(GameOverTest, HandOffRunsInTheHundredAndFirstTickAfterTheDeath)
{
    struct Case {
        uint32_t score;
        bool escapeToTitle; // during the dying seconds
        GameState after;
        int32_t entry;
    };
    const Case cases[] = {
        {500, false, StateNameEntry, 0},
        {0, false, StateScoreList, -1},
        {500, true, StateNameEntry, 0},
        {0, true, StateScoreList, -1},
    };
    for (const Case &c : cases) {
        SetUp();
        std::remove(highScorePath().c_str());
        score = c.score;
        loseLastLife();
        ASSERT_FALSE(playerAlive);
        EXPECT_EQ(heardCues.back(), CueDeath);
        if (c.escapeToTitle) {
            runTicks(30);
            returnToTitle();
            runTicks(70);
        } else {
            runTicks(100);
        }
        EXPECT_FALSE(gameOverHandled);
        EXPECT_FALSE(fileExists(highScorePath().c_str()));
        EXPECT_EQ(gameState, c.escapeToTitle ? StateTitle : StatePlaying);
        simulationTick();
        EXPECT_TRUE(gameOverHandled);
        EXPECT_EQ(gameState, c.after) << "score " << c.score;
        EXPECT_EQ(newEntryIndex, c.entry);
        EXPECT_TRUE(fileExists(highScorePath().c_str()));
        EXPECT_GT(gameOverTimer, 2.0f);
    }
}

TEST_F(GameOverTest, HandedOffOnceHoweverLongTheListStays)
{
    score = 300;
    loseLastLife();
    runTicks(101);
    ASSERT_TRUE(gameOverHandled);
    ASSERT_EQ(std::remove(highScorePath().c_str()), 0);
    gameState = StateScoreList;
    const float timerBefore = gameOverTimer;
    runTicks(2000);
    EXPECT_FALSE(fileExists(highScorePath().c_str()));
    EXPECT_EQ(gameState, StateScoreList);
    EXPECT_GT(gameOverTimer, timerBefore + 39.0f); // still counting for the name-entry blink
    EXPECT_EQ(std::count(heardCues.begin(), heardCues.end(), CueDeath), 1);
}

TEST_F(GameOverTest, NewGameBeforeTheHandOffDropsTheScore)
{
    score = 700;
    loseLastLife();
    runTicks(50);
    returnToTitle();
    startNewGame();
    runTicks(200);
    EXPECT_FALSE(fileExists(highScorePath().c_str()));
    EXPECT_TRUE(playerAlive);
    EXPECT_FALSE(gameOverHandled);
    EXPECT_EQ(gameState, StatePlaying);
}

TEST_F(GameOverTest, DeathNeedsLivesGoneAndALivingPlayer)
{
    struct Case {
        int32_t lives;
        bool alive;
        bool dies;
    };
    const Case cases[] = {{0, true, true}, {-1, true, true}, {1, true, false}, {0, false, false}};
    for (const Case &c : cases) {
        SetUp();
        lives = c.lives;
        playerAlive = c.alive;
        gameOverHandled = true;
        gameOverTimer = 1.0f;
        checkDeath();
        EXPECT_EQ(playerAlive, c.alive && !c.dies) << c.lives;
        EXPECT_EQ(gameOverTimer, c.dies ? 0.0f : 1.0f) << c.lives;
        EXPECT_EQ(heardCues.size(), c.dies ? 1u : 0u) << c.lives;
    }
}

TEST_F(GameOverTest, DyingSecondsKeepTheRiverGoing)
{
    gameState = StatePlaying;
    loseLastLife();
    putInSlot(1, stoneAt(5.0f, 5.0f));
    const uint32_t seconds = secondsPlayed;
    runTicks(60);
    EXPECT_LT(riverObjects[1].x, 5.0f - 3.0f * 0.02f * 59);
    EXPECT_EQ(secondsPlayed, seconds); // not counted while dead
}
