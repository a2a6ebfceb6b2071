// The developer's frame-rate counter: a report after each second of frame time, to the reporter in
// force.
#include <vector>

#include <gtest/gtest.h>

#include "app/app.h"

namespace {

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
        shell.fps.fpsElapsed = 0.0f;
        shell.fps.fpsFrames = 0;
        reports.clear();
        reportValues.clear();
        setFrameRateReporter(recordReport, 42);
    }
    void TearDown() override { setFrameRateReporter(printFrameRate, 0); }
};

TEST_F(FrameCounter, FiftyTicksOfFrameTimeFallShortOfASecond)
{
    // Fifty frames of 0.02 s add up in float to just under one second, so only the 51st frame
    // passes it; 51 frames over 1.02 s report 50 fps.
    for (int call = 1; call <= 50; ++call)
        countFrame(0.02f);
    EXPECT_TRUE(reports.empty());
    countFrame(0.02f);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0], 50.0f, 0.01f);
    EXPECT_EQ(reportValues[0], 42);
    // After a report, both the frame count and the elapsed time start again from zero.
    EXPECT_EQ(shell.fps.fpsFrames, 0u);
    EXPECT_EQ(shell.fps.fpsElapsed, 0.0f);
}

TEST_F(FrameCounter, OneLongFrameAndZeroFrames)
{
    // A frame of zero length still counts as a frame.
    countFrame(0.0f);
    EXPECT_EQ(shell.fps.fpsFrames, 1u);
    countFrame(2.5f);
    ASSERT_EQ(reports.size(), 1u);
    // The zero-length frame and the 2.5 s frame make 2 frames over 2.5 s, or 0.8 fps.
    EXPECT_FLOAT_EQ(reports[0], 2.0f / 2.5f);
    shell.fps.fpsFrames = 0;
    // With the count cleared, this call is the only frame: 1 over 2.5 s is 0.4.
    countFrame(2.5f);
    EXPECT_FLOAT_EQ(reports[1], 0.4f);
}

TEST(FrameRateReport, DefaultReporterPrintsToStandardOutput)
{
    EXPECT_EQ(shell.fps.fpsReporter, printFrameRate);
    testing::internal::CaptureStdout();
    printFrameRate(50.0f, 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "50.000000 fps\n");
}

} // namespace
