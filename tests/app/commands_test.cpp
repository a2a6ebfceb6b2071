// New game, back to the title, and the frame-rate counter.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "render/render.h"

namespace {

// Puts every value startNewGame must reset away from its start-up value, and also sets values it
// must leave alone (the water phases, upHeld, the step accumulator), so that each check below can
// tell a reset from an untouched value. Every seventh river slot and every third effect slot is
// switched on, so slot 7, with x = 3, shows whether a reset clears only the flag.
void scrambleWorld()
{
    world.run.gameState = StateScoreList;
    world.run.paused = true;
    world.run.upHeld = true;
    world.game.score = 1234;
    // The score text is rewritten after the score, so it holds 1234's digits and the later check
    // against "00000000" shows that startNewGame writes the text again.
    writeScoreText();
    world.game.secondsPlayed = 77;
    world.game.comboPoints = 80;
    world.game.comboWindow = 1.7f;
    world.game.comboTimer = 0.5f;
    world.game.gameOverTimer = 3.1f;
    world.game.lives = 0;
    world.game.invulnerableTimer = 1.0f;
    world.game.secondTimer = 0.4f;
    world.game.extraLifeTimer = 0.2f;
    world.game.playerAlive = false;
    world.game.gameOverHandled = true;
    world.game.diving = true;
    world.game.diveTimer = 2.5f;
    world.run.waterPhaseU = 0.25f;
    world.run.waterPhaseV = 0.125f;
    shell.loop.stepAccumulator = 0.01f;
    world.game.player.x = 7.0f;
    world.game.player.y = -3.0f;
    world.game.player.frameSet = PicturesCrocoRed;
    world.game.player.animStep = 5;
    world.game.player.stepTimer = 0.05f;
    for (int i = 0; i < RiverObjectSlots; i += 7) {
        world.run.riverObjects[i].active = true;
        world.run.riverObjects[i].x = 3.0f;
    }
    for (int i = 0; i < EffectSlots; i += 3)
        world.run.effects[i].active = true;
}

// Each per-game value must come back to its start: eight lives, a combo window of 1.0, an
// extra-life timer of 1.5, and the crocodile at x = -5 with its eight-step sequence. The values
// the scramble set outside the game must keep their scrambled values.
TEST(NewGame, SetsEveryPerGameValueAndLeavesTheRest)
{
    resetShell();
    scrambleWorld();
    startNewGame();
    EXPECT_EQ(world.run.gameState, StatePlaying);
    EXPECT_FALSE(world.run.paused);
    EXPECT_EQ(world.game.score, 0u);
    EXPECT_STREQ(world.game.scoreText, "00000000");
    EXPECT_EQ(world.game.secondsPlayed, 0u);
    EXPECT_EQ(world.game.comboPoints, 0);
    EXPECT_EQ(world.game.comboWindow, 1.0f);
    EXPECT_EQ(world.game.comboTimer, 0.0f);
    EXPECT_EQ(world.game.gameOverTimer, 0.0f);
    EXPECT_EQ(world.game.lives, 8);
    EXPECT_EQ(world.game.invulnerableTimer, 0.0f);
    EXPECT_EQ(world.game.secondTimer, 0.0f);
    EXPECT_EQ(world.game.extraLifeTimer, 1.5f);
    EXPECT_TRUE(world.game.playerAlive);
    EXPECT_FALSE(world.game.gameOverHandled);
    EXPECT_FALSE(world.game.diving);
    EXPECT_EQ(world.game.diveTimer, 0.0f);
    // The player is the crocodile again, at its start.
    EXPECT_EQ(world.game.player.x, -5.0f);
    EXPECT_EQ(world.game.player.y, 0.0f);
    EXPECT_EQ(world.game.player.width, 5.2f);
    EXPECT_EQ(world.game.player.drawHeight, 1.82f);
    EXPECT_EQ(world.game.player.frameSet, PicturesCroco);
    EXPECT_EQ(world.game.player.animSequence, playerSequence);
    EXPECT_EQ(world.game.player.animLength, 8);
    EXPECT_EQ(world.game.player.animStep, 0);
    EXPECT_EQ(world.game.player.stepTimer, 0.0f);
    EXPECT_TRUE(world.game.player.active);
    for (const Actor &slot : world.run.riverObjects)
        EXPECT_FALSE(slot.active);
    for (const Effect &slot : world.run.effects)
        EXPECT_FALSE(slot.active);
    // Left alone: the water keeps flowing without a jump, keys stay held.
    EXPECT_EQ(world.run.waterPhaseU, 0.25f);
    EXPECT_EQ(world.run.waterPhaseV, 0.125f);
    EXPECT_TRUE(world.run.upHeld);
    EXPECT_EQ(shell.loop.stepAccumulator, 0.01f);
    EXPECT_EQ(world.run.riverObjects[7].x, 3.0f); // only the flag is cleared
}

// returnToTitle only empties the pools, zeroes the seconds and changes the state. The player's
// place, score, lives, pause and game-over values keep what scrambleWorld gave them, so the title
// can still show the game that ended.
TEST(ReturnToTitle, ClearsThePoolsAndSecondsButKeepsTheGame)
{
    resetShell();
    scrambleWorld();
    world.run.gameState = StatePlaying;
    returnToTitle();
    EXPECT_EQ(world.run.gameState, StateTitle);
    EXPECT_EQ(world.game.secondsPlayed, 0u);
    for (const Actor &slot : world.run.riverObjects)
        EXPECT_FALSE(slot.active);
    for (const Effect &slot : world.run.effects)
        EXPECT_FALSE(slot.active);
    EXPECT_EQ(world.game.player.x, 7.0f);
    EXPECT_EQ(world.game.score, 1234u);
    EXPECT_EQ(world.game.lives, 0);
    EXPECT_TRUE(world.run.paused);
    EXPECT_FALSE(world.game.playerAlive);
    EXPECT_TRUE(world.game.gameOverHandled);
    EXPECT_EQ(world.game.gameOverTimer, 3.1f);
}

// One entry per call the frame counter makes to its reporter: the frame rate, and beside it the
// value given when the reporter was set.
std::vector<float> reports;
std::vector<int32_t> reportValues;
void recordReport(float fps, int32_t value)
{
    reports.push_back(fps);
    reportValues.push_back(value);
}

// Zeroes the counter's elapsed time and frame count and puts recordReport in with 42, so each test
// starts a fresh second. TearDown puts back printFrameRate with 0, which the default-reporter test
// expects to find.
class FrameCounter : public ::testing::Test {
protected:
    void SetUp() override
    {
        shell.fps.fpsElapsed = 0.0f;
        shell.fps.fpsFrames = 0;
        reports.clear();
        reportValues.clear();
        setFrameRateReporter(recordReport, 42);
    }
    void TearDown() override { setFrameRateReporter(printFrameRate, 0); }
};

// Fifty frames of 0.02 s add up to just under a second in float, so nothing is reported yet. The
// 51st frame passes the second, and the report gives frames over elapsed: 51 / 1.02 = 50. The
// report then puts both counts back to zero.
TEST_F(FrameCounter, FiftyTicksOfFrameTimeFallShortOfASecond)
{
    for (int call = 1; call <= 50; ++call)
        countFrame(0.02f);
    EXPECT_TRUE(reports.empty());
    countFrame(0.02f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0], 50.0f, 0.01f);
    EXPECT_EQ(reportValues[0], 42);
    EXPECT_EQ(shell.fps.fpsFrames, 0u);
    EXPECT_EQ(shell.fps.fpsElapsed, 0.0f);
}

// A zero-length frame is still counted but reports nothing. A following frame of 2.5 s passes the
// second at once and reports 2 frames / 2.5 s = 0.8. From a zero count, a single 2.5 s frame
// reports 1 / 2.5 = 0.4.
TEST_F(FrameCounter, OneLongFrameAndZeroFrames)
{
    countFrame(0.0f);
    EXPECT_EQ(shell.fps.fpsFrames, 1u);
    countFrame(2.5f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports[0], 2.0f / 2.5f);
    shell.fps.fpsFrames = 0;
    countFrame(2.5f);
    EXPECT_FLOAT_EQ(reports[1], 0.4f);
}

// Depends on the reporter having been put back to printFrameRate, as FrameCounter's TearDown does.
// The printed text is the rate with six decimals and " fps", and the value passed alongside it is
// not shown.
TEST(FrameRateReport, DefaultReporterPrintsToStandardOutput)
{
    EXPECT_EQ(shell.fps.fpsReporter, printFrameRate);
    testing::internal::CaptureStdout();
    printFrameRate(50.0f, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "50.000000 fps\n");
}

} // namespace
