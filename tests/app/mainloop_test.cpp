// The main loop's timing rules, driven by a fake clock and a scripted event queue.
#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"

namespace {

struct Pass {
    uint32_t clockMs;
    std::vector<SDL_Event> events;
};

// The script of one run: the clock and the queue of each pass; once the passes run out the
// queue holds a quit request.
struct LoopScript {
    std::vector<Pass> passes;
    size_t pass = 0;
    std::deque<SDL_Event> queue;
    bool queueFilled = false;
    int ticks = 0;
    int frames = 0;
    int sleeps = 0;
    std::vector<int> ticksPerPass;
};

LoopScript script;

int scriptedPoll(SDL_Event *event)
{
    if (!script.queueFilled) {
        if (script.pass < script.passes.size())
            script.queue.assign(script.passes[script.pass].events.begin(),
                                script.passes[script.pass].events.end());
        else
            script.queue.assign(1, quitEvent());
        script.queueFilled = true;
    }
    if (script.queue.empty())
        return 0;
    *event = script.queue.front();
    script.queue.pop_front();
    return 1;
}

uint32_t scriptedClock() { return script.passes.at(script.pass).clockMs; }
void countTick() { ++script.ticks; }
void countFrame() { ++script.frames; }

void endPass(uint32_t ms)
{
    EXPECT_EQ(ms, 5u);
    ++script.sleeps;
    script.ticksPerPass.push_back(script.ticks);
    ++script.pass;
    script.queueFilled = false;
}

class MainLoop : public ::testing::Test {
protected:
    LoopHooks saved = loopHooks;
    void SetUp() override
    {
        resetShell();
        script = LoopScript{};
        loopHooks = {scriptedPoll, scriptedClock, countTick, countFrame, endPass};
    }
    void TearDown() override { loopHooks = saved; }
    int run(std::vector<Pass> passes)
    {
        script.passes = std::move(passes);
        return runMainLoop();
    }
};

TEST_F(MainLoop, FirstPassRunsNoTickAndDrawsNothing)
{
    EXPECT_EQ(run({{5000, {}}}), 0);
    EXPECT_EQ(script.ticks, 0);
    EXPECT_EQ(script.frames, 0);
    EXPECT_EQ(script.sleeps, 1);
}

TEST_F(MainLoop, StallOfThreeSecondsGivesTenTicksAndOneFrame)
{
    EXPECT_EQ(run({{1000, {}}, {4000, {}}}), 0);
    EXPECT_EQ(script.ticks, 10);
    EXPECT_EQ(script.frames, 1);
    EXPECT_LT(stepAccumulator, 0.02f);
    EXPECT_GE(stepAccumulator, 0.0f);
}

TEST_F(MainLoop, TimeBelowOneTickDrawsNothingAndIsKept)
{
    EXPECT_EQ(run({{1000, {}}, {1010, {}}, {1030, {}}}), 0);
    EXPECT_EQ(script.ticksPerPass, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(script.frames, 1);
}

TEST_F(MainLoop, BackwardsClockCountsAsNoTime)
{
    EXPECT_EQ(run({{1000, {}}, {500, {}}, {540, {}}}), 0);
    EXPECT_EQ(script.ticksPerPass, (std::vector<int>{0, 0, 2}));
}

TEST_F(MainLoop, FrozenGameDrawsEveryPassAndRunsNoTick)
{
    gameState = StatePlaying;
    paused = true;
    EXPECT_EQ(run({{1000, {}}, {1100, {}}, {1200, {}}}), 0);
    EXPECT_EQ(script.ticks, 0);
    EXPECT_EQ(script.frames, 3);
}

TEST_F(MainLoop, PausedTimeIsNotSimulatedAfterResume)
{
    gameState = StatePlaying;
    paused = true;
    SDL_Event pause = keyEvent(SDL_KEYDOWN, SDLK_PAUSE);
    EXPECT_EQ(run({{1000, {}}, {3000, {}}, {3000, {pause}}, {3100, {}}}), 0);
    EXPECT_FALSE(paused);
    EXPECT_EQ(script.ticks, 5); // only the 0.1 s after the resume
}

TEST_F(MainLoop, PauseOutsidePlayDoesNotFreeze)
{
    for (GameState state : {StateTitle, StateScoreList, StateNameEntry}) {
        resetShell();
        script = LoopScript{};
        gameState = state;
        paused = true;
        EXPECT_EQ(run({{1000, {}}, {1100, {}}}), 0);
        EXPECT_EQ(script.ticks, 5) << "state " << state;
        EXPECT_EQ(script.frames, 1) << "state " << state;
    }
}

TEST_F(MainLoop, QuitLetsTheRestOfTheQueueBeHandledThenStops)
{
    SDL_Event right = keyEvent(SDL_KEYDOWN, SDLK_RIGHT);
    EXPECT_EQ(run({{1000, {}}, {1100, {quitEvent(), right}}, {1200, {}}}), 0);
    EXPECT_TRUE(rightHeld);
    EXPECT_EQ(script.ticks, 0);
    EXPECT_EQ(script.frames, 0);
    EXPECT_EQ(script.sleeps, 1);
}

TEST_F(MainLoop, FrameSecondsMeasuresSinceThePreviousCall)
{
    script.passes = {{2000, {}}};
    EXPECT_EQ(frameSeconds(), 0.0f);
    script.passes[0].clockMs = 2250;
    EXPECT_FLOAT_EQ(frameSeconds(), 0.25f);
    EXPECT_DOUBLE_EQ(lastFrameTime, 2.25);
}

} // namespace
