// New game, back to the title, and the frame-rate counter.
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "render/render.h"

namespace {

void scrambleWorld()
{
    gameState = StateScoreList;
    paused = true;
    upHeld = true;
    score = 1234;
    writeScoreText();
    secondsPlayed = 77;
    comboPoints = 80;
    comboWindow = 1.7f;
    comboTimer = 0.5f;
    gameOverTimer = 3.1f;
    lives = 0;
    invulnerableTimer = 1.0f;
    secondTimer = 0.4f;
    extraLifeTimer = 0.2f;
    playerAlive = false;
    gameOverHandled = true;
    diving = true;
    diveTimer = 2.5f;
    waterPhaseU = 0.25f;
    waterPhaseV = 0.125f;
    stepAccumulator = 0.01f;
    player.x = 7.0f;
    player.y = -3.0f;
    player.frameSet = PicturesCrocoRed;
    player.animStep = 5;
    player.stepTimer = 0.05f;
    for (int i = 0; i < RiverObjectSlots; i += 7) {
        riverObjects[i].active = true;
        riverObjects[i].x = 3.0f;
    }
    for (int i = 0; i < EffectSlots; i += 3)
        effects[i].active = true;
}

TEST(NewGame, SetsEveryPerGameValueAndLeavesTheRest)
{
    resetShell();
    scrambleWorld();
    startNewGame();
    EXPECT_EQ(gameState, StatePlaying);
    EXPECT_FALSE(paused);
    EXPECT_EQ(score, 0u);
    EXPECT_STREQ(scoreText, "00000000");
    EXPECT_EQ(secondsPlayed, 0u);
    EXPECT_EQ(comboPoints, 0);
    EXPECT_EQ(comboWindow, 1.0f);
    EXPECT_EQ(comboTimer, 0.0f);
    EXPECT_EQ(gameOverTimer, 0.0f);
    EXPECT_EQ(lives, 8);
    EXPECT_EQ(invulnerableTimer, 0.0f);
    EXPECT_EQ(secondTimer, 0.0f);
    EXPECT_EQ(extraLifeTimer, 1.5f);
    EXPECT_TRUE(playerAlive);
    EXPECT_FALSE(gameOverHandled);
    EXPECT_FALSE(diving);
    EXPECT_EQ(diveTimer, 0.0f);
    // The player is the crocodile again, at its start.
    EXPECT_EQ(player.x, -5.0f);
    EXPECT_EQ(player.y, 0.0f);
    EXPECT_EQ(player.width, 5.2f);
    EXPECT_EQ(player.drawHeight, 1.82f);
    EXPECT_EQ(player.frameSet, PicturesCroco);
    EXPECT_EQ(player.animSequence, playerSequence);
    EXPECT_EQ(player.animLength, 8);
    EXPECT_EQ(player.animStep, 0);
    EXPECT_EQ(player.stepTimer, 0.0f);
    EXPECT_TRUE(player.active);
    for (const Actor &slot : riverObjects)
        EXPECT_FALSE(slot.active);
    for (const Effect &slot : effects)
        EXPECT_FALSE(slot.active);
    // Left alone: the water keeps flowing without a jump, keys stay held.
    EXPECT_EQ(waterPhaseU, 0.25f);
    EXPECT_EQ(waterPhaseV, 0.125f);
    EXPECT_TRUE(upHeld);
    EXPECT_EQ(stepAccumulator, 0.01f);
    EXPECT_EQ(riverObjects[7].x, 3.0f); // only the flag is cleared
}

TEST(ReturnToTitle, ClearsThePoolsAndSecondsButKeepsTheGame)
{
    resetShell();
    scrambleWorld();
    gameState = StatePlaying;
    returnToTitle();
    EXPECT_EQ(gameState, StateTitle);
    EXPECT_EQ(secondsPlayed, 0u);
    for (const Actor &slot : riverObjects)
        EXPECT_FALSE(slot.active);
    for (const Effect &slot : effects)
        EXPECT_FALSE(slot.active);
    EXPECT_EQ(player.x, 7.0f);
    EXPECT_EQ(score, 1234u);
    EXPECT_EQ(lives, 0);
    EXPECT_TRUE(paused);
    EXPECT_FALSE(playerAlive);
    EXPECT_TRUE(gameOverHandled);
    EXPECT_EQ(gameOverTimer, 3.1f);
}

std::vector<float> reports;
std::vector<int32_t> reportValues;
void recordReport(float fps, int32_t value)
{
    reports.push_back(fps);
    reportValues.push_back(value);
}

class FrameCounter : public ::testing::Test {
protected:
    void SetUp() override
    {
        fpsElapsed = 0.0f;
        fpsFrames = 0;
        reports.clear();
        reportValues.clear();
        setFrameRateReporter(recordReport, 42);
    }
    void TearDown() override { setFrameRateReporter(printFrameRate, 0); }
};

TEST_F(FrameCounter, FiftyTicksOfFrameTimeFallShortOfASecond)
{
    for (int call = 1; call <= 50; ++call)
        countFrame(0.02f);
    EXPECT_TRUE(reports.empty());
    countFrame(0.02f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0], 50.0f, 0.01f);
    EXPECT_EQ(reportValues[0], 42);
    EXPECT_EQ(fpsFrames, 0u);
    EXPECT_EQ(fpsElapsed, 0.0f);
}

TEST_F(FrameCounter, OneLongFrameAndZeroFrames)
{
    countFrame(0.0f);
    EXPECT_EQ(fpsFrames, 1u);
    countFrame(2.5f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FLOAT_EQ(reports[0], 2.0f / 2.5f);
    fpsFrames = 0;
    countFrame(2.5f);
    EXPECT_FLOAT_EQ(reports[1], 0.4f);
}

TEST(FrameRateReport, DefaultReporterPrintsToStandardOutput)
{
    EXPECT_EQ(fpsReporter, printFrameRate);
    testing::internal::CaptureStdout();
    printFrameRate(50.0f, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "50.000000 fps\n");
}

} // namespace
