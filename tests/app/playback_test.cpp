// Watching a replay: the speeds from a quarter to four times, the pause, the player's keys kept
// from the replayed game, and Escape back to the screen it was started from.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "support/test_support.h"

namespace {

int gameTicks = 0;
void countGameTick() { ++gameTicks; }

struct PlaybackTest : ::testing::Test {
    TempDir folder;
    void SetUp() override
    {
        resetShell();
        loopHooks.runTick = countGameTick;
        gameTicks = 0;
        setHighScorePath(folder.file("hiscores.dat"));
        world.run.gameState = StateScoreList;
        world.game.score = 4321; // the score list's last game, to come back to
    }
    void TearDown() override
    {
        endPlayback();
        loopHooks.runTick = simulationTick;
        setHighScorePath("hiscores.dat");
        resetShell();
    }
    static void loopTicks(int count)
    {
        for (int i = 0; i < count; ++i)
            loopHooks.runTick();
    }
    static void press(SDLKey key) { handleEvent(keyEvent(SDL_KEYDOWN, key)); }
};

const std::string longReplay = sourcePath("tests/replays/long.zrp");

TEST_F(PlaybackTest, EachSpeedRunsItsShareOfReplayTicksPerLoopTick)
{
    const struct {
        std::vector<SDLKey> keys;
        uint32_t replayTicksPer100;
    } speeds[] = {
        {{}, 100},
        {{SDLK_RIGHT}, 200},
        {{SDLK_RIGHT, SDLK_RIGHT}, 400},
        {{SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT}, 400}, // 4x is the fastest
        {{SDLK_LEFT}, 50},
        {{SDLK_LEFT, SDLK_LEFT}, 25},
        {{SDLK_LEFT, SDLK_LEFT, SDLK_LEFT}, 25}, // a quarter is the slowest
    };
    for (const auto &speed : speeds) {
        ASSERT_TRUE(startPlayback(longReplay));
        for (SDLKey key : speed.keys)
            press(key);
        loopTicks(100);
        EXPECT_EQ(shell.playback.run.ticksRun, speed.replayTicksPer100);
        EXPECT_EQ(gameTicks, 0) << "the game's own tick ran during the replay";
        press(SDLK_ESCAPE);
        EXPECT_FALSE(shell.playback.active);
    }
}

TEST_F(PlaybackTest, PauseFreezesTheReplayAndThePlayersKeysNeverReachIt)
{
    ASSERT_TRUE(startPlayback(longReplay));
    EXPECT_TRUE(world.run.replaying);
    press(SDLK_p);
    EXPECT_TRUE(gameFrozen()); // the loop runs no tick, the music is held, PAUSED shows
    press(SDLK_SPACE);
    EXPECT_FALSE(gameFrozen());
    const World before = world;
    press(SDLK_UP);
    press(SDLK_RCTRL);
    press(SDLK_RETURN);
    handleEvent(keyEvent(SDL_KEYUP, SDLK_DOWN));
    EXPECT_EQ(world.run.upHeld, before.run.upHeld);
    EXPECT_EQ(world.run.downHeld, before.run.downHeld);
    EXPECT_EQ(world.game.diving, before.game.diving);
}

TEST_F(PlaybackTest, EscapeGoesBackToTheScreenItCameFrom)
{
    ASSERT_TRUE(startPlayback(longReplay));
    loopTicks(300);
    EXPECT_EQ(world.run.gameState, StatePlaying);
    press(SDLK_ESCAPE);
    EXPECT_FALSE(shell.playback.active);
    EXPECT_FALSE(world.run.replaying);
    EXPECT_EQ(world.run.gameState, StateScoreList);
    EXPECT_EQ(world.game.score, 4321u);
    loopTicks(1);
    EXPECT_EQ(gameTicks, 1) << "the game's own tick is not back";
}

TEST_F(PlaybackTest, AReplayWatchedToItsEndEndsOnItsScoreAndGoesBack)
{
    const std::string row = sourcePath("tests/replays/row.zrp");
    ASSERT_TRUE(startPlayback(row));
    press(SDLK_RIGHT);
    press(SDLK_RIGHT);
    const ReferenceOutcome recorded = referenceOutcome("row.zrp");
    uint32_t lastScore = 0;
    // At four times the speed it ends well within as many loop ticks as it has ticks.
    for (uint32_t i = 0; i < recorded.ticks && shell.playback.active; ++i) {
        lastScore = world.game.score;
        loopTicks(1);
    }
    EXPECT_FALSE(shell.playback.active);
    EXPECT_EQ(lastScore, recorded.score);
    EXPECT_EQ(shell.playback.run.ticksRun, recorded.ticks);
    EXPECT_EQ(world.run.gameState, StateScoreList);
    EXPECT_EQ(world.game.score, 4321u);
    EXPECT_EQ(scoreBook.highScores.rows[0].score, 0u) << "the replay touched the table";
}

TEST_F(PlaybackTest, AFileThatCannotBePlayedIsRefusedAndNothingChanges)
{
    writeWholeFile(folder.file("bad.zrp"), readWholeFile(longReplay).substr(0, 300));
    EXPECT_FALSE(startPlayback(folder.file("bad.zrp")));
    EXPECT_FALSE(shell.playback.active);
    EXPECT_EQ(world.run.gameState, StateScoreList);
    press(SDLK_1); // the first row has no replay: nothing starts
    EXPECT_FALSE(shell.playback.active);
}

TEST_F(PlaybackTest, EscapesInACraftedReplayNeverQuitTheWatcherNorLeaveTheWatchedGame)
{
    Replay replay;
    std::string why;
    ASSERT_TRUE(decodeReplay(readWholeFile(longReplay), replay, why)) << why;
    replay.events = {{1, KeyEscape, true}, {3, KeyEscape, true}};
    replay.checks.clear();
    replay.tickCount = 10;
    writeWholeFile(folder.file("escapes.zrp"), encodeReplay(replay));
    ASSERT_TRUE(startPlayback(folder.file("escapes.zrp")));
    for (int i = 0; i < 20 && shell.playback.active; ++i) {
        loopTicks(1);
        EXPECT_FALSE(world.run.quitRequested) << "after loop tick " << i;
        if (shell.playback.active) {
            EXPECT_EQ(world.run.gameState, StatePlaying) << "after loop tick " << i;
        }
    }
    EXPECT_FALSE(shell.playback.active) << "the replay did not end at its Escape";
    EXPECT_FALSE(world.run.quitRequested);
    EXPECT_EQ(world.run.gameState, StateScoreList) << "not back where the watcher was";
    EXPECT_EQ(world.game.score, 4321u);
}

} // namespace
