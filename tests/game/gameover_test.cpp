// The death, the two dying seconds and the single hand-off to the high-score table.
#include "game/game_fixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

using GameOverTest = GameTest;

// True when the file can be opened for reading.
static bool fileExists(const char *path) { return std::ifstream(path).good(); }

// The last life goes to a piranha bite in the next tick.
static void loseLastLife()
{
    world.game.lives = 1;
    putInSlot(0, piranhaAt(-7.0f, 0.0f, 0.0f));
    simulationTick();
}

struct HandOffCase {
    uint32_t score;
    bool escapeToTitle; // during the dying seconds
    GameState after;
    // The expected scoreBook.newEntryIndex after the hand-off: 0 when a score of 500 takes the top
    // row of the emptied table, and -1 for a score of 0.
    int32_t entry;
};

struct HandOff : GameOverTest, ::testing::WithParamInterface<HandOffCase> {};

TEST_P(HandOff, RunsInTheHundredAndFirstTickAfterTheDeath)
{
    const HandOffCase c = GetParam();
    // Removed so that the file's appearance at the end shows that the hand-off wrote it.
    std::remove(highScorePath().c_str());
    world.game.score = c.score;
    loseLastLife();
    ASSERT_FALSE(world.game.playerAlive);
    EXPECT_EQ(heardCues.back(), CueDeath);
    // Both branches come to 100 ticks after the death tick: 30 + 70 around the Escape, or 100
    // straight.
    if (c.escapeToTitle) {
        runTicks(30);
        returnToTitle();
        runTicks(70);
    } else {
        runTicks(100);
    }
    // After 100 ticks nothing has been handed off yet, and the state is still the one the player
    // left it in.
    EXPECT_FALSE(world.game.gameOverHandled);
    EXPECT_FALSE(fileExists(highScorePath().c_str()));
    EXPECT_EQ(world.run.gameState, c.escapeToTitle ? StateTitle : StatePlaying);
    simulationTick();
    EXPECT_TRUE(world.game.gameOverHandled);
    EXPECT_EQ(world.run.gameState, c.after);
    EXPECT_EQ(scoreBook.newEntryIndex, c.entry);
    EXPECT_TRUE(fileExists(highScorePath().c_str()));
    EXPECT_GT(world.game.gameOverTimer, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(GameOver, HandOff,
                         ::testing::Values(HandOffCase{500, false, StateNameEntry, 0},
                                           HandOffCase{0, false, StateScoreList, -1},
                                           HandOffCase{500, true, StateNameEntry, 0},
                                           HandOffCase{0, true, StateScoreList, -1}),
                         [](const ::testing::TestParamInfo<HandOffCase> &info) {
                             // Gives names such as score500InPlay or score0AfterEscape.
                             return "score" + std::to_string(info.param.score) +
                                    (info.param.escapeToTitle ? "AfterEscape" : "InPlay");
                         });

TEST_F(GameOverTest, HandedOffOnceHoweverLongTheListStays)
{
    world.game.score = 300;
    loseLastLife();
    runTicks(101);
    ASSERT_TRUE(world.game.gameOverHandled);
    // The file is deleted so that any second hand-off would show by writing it again during the
    // 2000 ticks below.
    ASSERT_EQ(std::remove(highScorePath().c_str()), 0);
    world.run.gameState = StateScoreList;
    const float timerBefore = world.game.gameOverTimer;
    runTicks(2000);
    EXPECT_FALSE(fileExists(highScorePath().c_str()));
    EXPECT_EQ(world.run.gameState, StateScoreList);
    EXPECT_GT(world.game.gameOverTimer,
              timerBefore + 39.0f); // still counting for the name-entry blink
    EXPECT_EQ(std::count(heardCues.begin(), heardCues.end(), CueDeath), 1);
}

TEST_F(GameOverTest, NewGameBeforeTheHandOffHandsTheScoreOverFirst)
{
    world.game.score = 700;
    loseLastLife();
    runTicks(50);
    returnToTitle();
    // Starting a new game while the hand-off is still due writes the pending 700 first; row 1
    // still at 0 shows it went in only once.
    startNewGame();
    const ScoreFileReading saved = readHighScoreFile(highScorePath());
    EXPECT_EQ(saved.table.rows[0].score, 700u);
    EXPECT_EQ(saved.table.rows[1].score, 0u) << "handed over more than once";
    // The new game's 200 ticks must not hand the old score over a second time.
    runTicks(200);
    EXPECT_EQ(readHighScoreFile(highScorePath()).table.rows[1].score, 0u);
    EXPECT_TRUE(world.game.playerAlive);
    EXPECT_FALSE(world.game.gameOverHandled);
    EXPECT_EQ(world.run.gameState, StatePlaying);
}

struct DeathCase {
    const char *name;
    int32_t lives;
    bool alive;
    bool dies;
};

struct Death : GameOverTest, ::testing::WithParamInterface<DeathCase> {};

TEST_P(Death, NeedsLivesGoneAndALivingPlayer)
{
    const DeathCase c = GetParam();
    world.game.lives = c.lives;
    world.game.playerAlive = c.alive;
    // Preset so that a death shows as the timer set back to 0, while no death leaves 1.0
    // untouched.
    world.game.gameOverHandled = true;
    world.game.gameOverTimer = 1.0f;
    checkDeath();
    EXPECT_EQ(world.game.playerAlive, c.alive && !c.dies);
    EXPECT_EQ(world.game.gameOverTimer, c.dies ? 0.0f : 1.0f);
    // One death cue per death, none otherwise.
    EXPECT_EQ(heardCues.size(), c.dies ? 1u : 0u);
}

// A death needs lives at or below 0 and a living player; a player who is already dead gets no
// second cue.
INSTANTIATE_TEST_SUITE_P(GameOver, Death,
                         ::testing::Values(DeathCase{"noLivesLeft", 0, true, true},
                                           DeathCase{"livesBelowZero", -1, true, true},
                                           DeathCase{"oneLifeLeft", 1, true, false},
                                           DeathCase{"alreadyDead", 0, false, false}),
                         [](const ::testing::TestParamInfo<DeathCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(GameOverTest, DyingSecondsKeepTheRiverGoing)
{
    world.run.gameState = StatePlaying;
    loseLastLife();
    putInSlot(1, stoneAt(5.0f, 5.0f));
    const uint32_t seconds = world.game.secondsPlayed;
    runTicks(60);
    // The stone must end further left than 1.46 (5 − 3 × 0.02 × 59), so the river kept moving
    // during the 60 dying ticks.
    EXPECT_LT(world.run.riverObjects[1].x, 5.0f - 3.0f * 0.02f * 59);
    EXPECT_EQ(world.game.secondsPlayed, seconds); // not counted while dead
}
