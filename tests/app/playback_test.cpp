// Watching a replay: the speeds from a quarter to four times, the pause, the player's keys kept
// from the replayed game, and Escape back to the screen it was started from.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <thread>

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
        followRules();           // the list's screen, as the loop shows it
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
    static void press(SDLKey key) { takeEvent(keyEvent(SDL_KEYDOWN, key)); }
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
    takeEvent(keyEvent(SDL_KEYUP, SDLK_DOWN));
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

// A row with no replay answers on screen, in the note that other keys give, with its own number.
TEST_F(PlaybackTest, ARowWithoutAReplaySaysSoOnScreen)
{
    for (const auto &[key, words] :
         {std::pair{SDLK_1, "row 1 has no replay"}, std::pair{SDLK_8, "row 8 has no replay"}}) {
        shell.extras.note = ScreenNote{};
        testing::internal::CaptureStderr();
        press(key);
        testing::internal::GetCapturedStderr();
        EXPECT_FALSE(shell.playback.active);
        EXPECT_EQ(shell.extras.note.text, words);
        EXPECT_GE(noteShown(loopHooks.readClockMs() * SecondsPerMs).shownSeconds, 0.0f);
    }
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

// A replay started from the list in the dying seconds of a live game: the game hands its score
// over and its recording ends whole before the replay's world takes the place of the game's.
TEST_F(PlaybackTest, AReplayStartedInTheDyingSecondsLeavesTheLiveGameWhole)
{
    world = worldAtProgramStart();
    world.run.gameState = StateTitle;
    randomSource = nextRandom;
    seedRandomGenerator(474);
    pressKey(KeyReturn, 0);
    releaseKey(KeyReturn);
    constexpr long SwimLegTicks = 120, LongestGameTicks = 200000;
    for (long tick = 0; world.game.playerAlive && tick < LongestGameTicks; ++tick) {
        const bool up = tick % (2 * SwimLegTicks) < SwimLegTicks;
        if (up != world.run.upHeld) {
            pressKey(up ? KeyUp : KeyDown, 0);
            releaseKey(up ? KeyDown : KeyUp);
        }
        simulationTick();
    }
    ASSERT_FALSE(world.game.playerAlive);
    const uint32_t score = world.game.score;
    ASSERT_GT(score, 0u);
    for (int tick = 0; tick < 30; ++tick)
        simulationTick();
    press(SDLK_ESCAPE);
    openScoreList();
    ASSERT_EQ(world.run.gameState, StateScoreList);
    ASSERT_TRUE(startPlayback(longReplay));
    loopTicks(200);
    press(SDLK_ESCAPE);
    ASSERT_FALSE(shell.playback.active);
    EXPECT_EQ(readHighScoreFile(folder.file("hiscores.dat")).table.rows[0].score, score);
    const std::string last = folder.file(ReplayFolderName) + "/" + LastReplayFileName;
    std::string line;
    EXPECT_TRUE(verifyReplay(last, line)) << line;
    EXPECT_EQ(world.run.gameState, StateNameEntry) << "back to name the row the game earned";
    loopTicks(200);
    EXPECT_EQ(readHighScoreFile(folder.file("hiscores.dat")).table.rows[1].score, 0u)
        << "the score was handed over twice";
}

void onThread(std::function<void()> job) { std::thread(std::move(job)).detach(); }

// Another program holds the replays folder while a row's replay waits to be written: the list
// comes up at once, without its marks, and gets them once the work is through.
TEST_F(PlaybackTest, TheScoreListComesUpAtOnceAndGetsItsMarksWhenKnown)
{
    const std::string replays = folder.file(ReplayFolderName);
    ASSERT_EQ(mkdir(replays.c_str(), 0700), 0);
    const std::string rowFile = "row-0000000020--0123456789abcdef.zrp";
    writeWholeFile(replays + "/" + rowFile, readWholeFile(sourcePath("tests/replays/row.zrp")));
    writeWholeFile(replays + "/rows.index", rowFile + "\n");
    scoreBook.highScores.rows[0] = HighScoreEntry{20, {}};
    runReplayFileWorkWith(onThread);
    HeldFolderLock lock(replays);
    ASSERT_GT(lock.pid, 0);
    queueReplayFileWork([replays] {
        std::string why;
        saveReplayBytes(replays + "/other.zrp", "x", why, SavingThreadLockWaitMs);
    });
    checkRowReplays();
    EXPECT_FALSE(finishReplayFileWork(0)) << "the list waited for the replay work";
    EXPECT_EQ(rowsWithReplay(), 0u);
    lock.release();
    ASSERT_TRUE(finishReplayFileWork(60000));
    runReplayFileWorkWith(nullptr);
    EXPECT_TRUE(takeRowReplays());
    EXPECT_EQ(rowsWithReplay(), 1u);
    EXPECT_EQ(knownRowReplayPath(0), replays + "/" + rowFile);
}

} // namespace
