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
    int waits = 0; // passes that ended waiting in the event queue
    std::vector<int> ticksPerPass;
    std::vector<bool> musicHeld; // what each frame asked of the music
    std::vector<SoundCue> cues;  // the shell's own, in order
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
void noteMusic(bool held) { script.musicHeld.push_back(held); }
void countCue(SoundCue cue) { script.cues.push_back(cue); }

void endPass(uint32_t ms)
{
    if (shell.screen.iconified)
        EXPECT_EQ(ms, 20u) << "iconified: a tick's sleep";
    else if (shell.options.noInterpolation)
        EXPECT_EQ(ms, 5u);
    else
        EXPECT_GT(ms, 0u) << "a pass without swap pacing never spins";
    ++script.sleeps;
    script.ticksPerPass.push_back(script.ticks);
    ++script.pass;
    script.queueFilled = false;
}

int waitThenPoll(SDL_Event *event, uint32_t timeoutMs)
{
    EXPECT_EQ(timeoutMs, RestingWaitMs);
    ++script.waits;
    script.ticksPerPass.push_back(script.ticks);
    ++script.pass;
    script.queueFilled = false;
    return scriptedPoll(event);
}

// The loop's timing rules with frames drawn only after ticks, as --no-interpolation draws them.
class MainLoop : public ::testing::Test {
protected:
    LoopHooks saved = loopHooks;
    void SetUp() override
    {
        resetShell();
        shell.options = GameOptions{};
        shell.options.noInterpolation = true;
        script = LoopScript{};
        loopHooks = {scriptedPoll, scriptedClock, countTick,    countFrame,
                     endPass,      noteMusic,     waitThenPoll, countCue};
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
    EXPECT_LT(shell.loop.stepAccumulator, 0.02f);
    EXPECT_GE(shell.loop.stepAccumulator, 0.0f);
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

// A frozen game shows its pause once, then waits in the event queue and draws again only when
// the picture may have gone: an expose, the window shown again, a key. Frames blended or not.
TEST_F(MainLoop, FrozenGameDrawsOnceThenOnlyWhenThePictureMayHaveGone)
{
    SDL_Event expose{};
    expose.type = SDL_VIDEOEXPOSE;
    SDL_Event shown{};
    shown.type = SDL_ACTIVEEVENT;
    shown.active.gain = 1;
    shown.active.state = SDL_APPACTIVE;
    SDL_Event mouse{};
    mouse.type = SDL_MOUSEMOTION;
    SDL_Event key = keyEvent(SDL_KEYDOWN, SDLK_x);
    for (bool blended : {false, true}) {
        resetShell();
        script = LoopScript{};
        shell.options.noInterpolation = !blended;
        world.run.gameState = StatePlaying;
        world.run.paused = true;
        std::vector<Pass> passes;
        for (uint32_t ms = 1000; ms < 6000; ms += 500) // ten seconds of nothing happening
            passes.push_back({ms, {}});
        passes.push_back({6000, {expose}});
        passes.push_back({6500, {mouse}});
        passes.push_back({7000, {shown}});
        passes.push_back({7500, {key}});
        EXPECT_EQ(run(passes), 0);
        EXPECT_EQ(script.ticks, 0);
        EXPECT_EQ(script.frames, 4) << "blended " << blended;
        EXPECT_EQ(script.sleeps, 0) << "a frozen game never sleeps a fixed time: it waits";
        EXPECT_EQ(script.waits, static_cast<int>(passes.size()));
    }
}

// The music is silent exactly while a frozen game shows its pause, and plays again with the
// first frame after the resume; pausing outside play holds nothing.
TEST_F(MainLoop, MusicIsHeldExactlyWhileTheGameIsFrozen)
{
    world.run.gameState = StatePlaying;
    world.run.paused = true;
    SDL_Event pause = keyEvent(SDL_KEYDOWN, SDLK_PAUSE);
    EXPECT_EQ(run({{1000, {}}, {1100, {}}, {1100, {pause}}, {1200, {}}}), 0);
    EXPECT_EQ(script.musicHeld, (std::vector<bool>{true, true, false, false}));

    resetShell();
    script = LoopScript{};
    world.run.gameState = StateTitle;
    world.run.paused = true;
    EXPECT_EQ(run({{1000, {}}, {1100, {}}}), 0);
    EXPECT_EQ(script.musicHeld, (std::vector<bool>{false, false}));
}

TEST_F(MainLoop, PausedTimeIsNotSimulatedAfterResume)
{
    world.run.gameState = StatePlaying;
    world.run.paused = true;
    SDL_Event pause = keyEvent(SDL_KEYDOWN, SDLK_PAUSE);
    EXPECT_EQ(run({{1000, {}}, {3000, {}}, {3000, {pause}}, {3100, {}}}), 0);
    EXPECT_FALSE(world.run.paused);
    EXPECT_EQ(script.ticks, 5); // only the 0.1 s after the resume
}

TEST_F(MainLoop, PauseOutsidePlayDoesNotFreeze)
{
    for (GameState state : {StateTitle, StateScoreList, StateNameEntry}) {
        resetShell();
        script = LoopScript{};
        world.run.gameState = state;
        world.run.paused = true;
        EXPECT_EQ(run({{1000, {}}, {1100, {}}}), 0);
        EXPECT_EQ(script.ticks, 5) << "state " << state;
        EXPECT_EQ(script.frames, 1) << "state " << state;
    }
}

TEST_F(MainLoop, QuitLetsTheRestOfTheQueueBeHandledThenStops)
{
    SDL_Event right = keyEvent(SDL_KEYDOWN, SDLK_RIGHT);
    EXPECT_EQ(run({{1000, {}}, {1100, {quitEvent(), right}}, {1200, {}}}), 0);
    EXPECT_TRUE(world.run.rightHeld);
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
    EXPECT_DOUBLE_EQ(shell.loop.lastFrameTime, 2.25);
}

// Frames blended between ticks, paced by the clock as on a display that does not pace the swaps.
class BlendedFrames : public MainLoop {
protected:
    void SetUp() override
    {
        MainLoop::SetUp();
        shell.options.noInterpolation = false;
        settings = Settings{};
        shell.screen.swapSynced = false;
        shown.clear();
        loopHooks.presentFrame = noteShownLog;
    }
    // Where each frame drew the log of slot 0, and where the two ticks it lies between had it.
    struct Shown {
        float previousX;
        float currentX;
        float drawnX;
        float blend;
        bool acrossScreens; // blended with a world of another screen
    };
    static std::vector<Shown> shown;
    static void noteShownLog()
    {
        ++script.frames;
        const World drawn = worldBetween(shell.loop.previous, world, frameBlend());
        shown.push_back(
            {shell.loop.previous.run.riverObjects[0].x, world.run.riverObjects[0].x,
             drawn.run.riverObjects[0].x, frameBlend(),
             frameBlend() < 1.0f && shell.loop.previous.run.gameState != world.run.gameState});
    }
    static void putLog(float x)
    {
        world.run.riverObjects[0] = actorOfKind(KindTrunk);
        world.run.riverObjects[0].x = x;
    }
};
std::vector<BlendedFrames::Shown> BlendedFrames::shown;

TEST_F(BlendedFrames, FrameHalfwayBetweenTicksDrawsTheLogHalfway)
{
    loopHooks.runTick = simulationTick;
    putLog(0.0f);
    // The first frame comes at once; the next passes end 20 ms and then 30 ms later.
    EXPECT_EQ(run({{1000, {}}, {1020, {}}, {1050, {}}}), 0);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].blend, 1.0f) << "no tick yet: the world as it is";
    EXPECT_FLOAT_EQ(shown[0].drawnX, 0.0f);
    EXPECT_NEAR(shown[1].blend, 0.0f, 1e-4f) << "right on a tick: the tick before it";
    EXPECT_NEAR(shown[1].drawnX, shown[1].previousX, 1e-4f);
    const Shown &half = shown[2];
    EXPECT_NEAR(half.blend, 0.5f, 1e-3f);
    EXPECT_LT(half.currentX, half.previousX) << "the log moved in the tick";
    EXPECT_NEAR(half.drawnX, (half.previousX + half.currentX) / 2.0f, 1e-4f);
}

// Sixty frames a second at most: passes 5 ms apart draw every fourth pass or so, and sleep until
// the next frame is due rather than spinning.
TEST_F(BlendedFrames, WithoutSwapPacingFramesComeAtMostSixtyASecond)
{
    std::vector<Pass> passes;
    for (uint32_t ms = 1000; ms <= 3000; ms += 5)
        passes.push_back({ms, {}});
    EXPECT_EQ(run(passes), 0);
    EXPECT_GE(script.frames, 110);
    EXPECT_LE(script.frames, 122);
    EXPECT_EQ(script.ticks, 100);
}

// The ticks, and so every result of the rules, do not depend on how often frames are drawn.
TEST_F(BlendedFrames, TicksAndResultsAreTheSameBlendedOrNot)
{
    loopHooks.runTick = simulationTick;
    std::vector<Pass> passes;
    uint32_t ms = 1000;
    for (int i = 0; i < 400; ++i, ms += 3 + (i * 7) % 23) // uneven passes
        passes.push_back({ms, {}});
    passes[10].events = {keyEvent(SDL_KEYDOWN, SDLK_RETURN)};
    passes[60].events = {keyEvent(SDL_KEYDOWN, SDLK_UP)};
    passes[200].events = {keyEvent(SDL_KEYUP, SDLK_UP)};
    World results[2];
    int ticks[2];
    for (int blended = 0; blended < 2; ++blended) {
        resetShell();
        script = LoopScript{};
        shell.options.noInterpolation = blended == 0;
        seedRandomGenerator(1234);
        EXPECT_EQ(run(passes), 0);
        results[blended] = world;
        ticks[blended] = script.ticks;
    }
    EXPECT_EQ(ticks[0], ticks[1]);
    EXPECT_EQ(results[0].run.randomState, results[1].run.randomState);
    EXPECT_EQ(results[0].game.score, results[1].game.score);
    EXPECT_EQ(results[0].game.player.x, results[1].game.player.x);
    EXPECT_EQ(results[0].game.player.y, results[1].game.player.y);
    for (int i = 0; i < RiverObjectSlots; ++i) {
        EXPECT_EQ(results[0].run.riverObjects[i].active, results[1].run.riverObjects[i].active);
        EXPECT_EQ(results[0].run.riverObjects[i].x, results[1].run.riverObjects[i].x);
    }
}

// A new game started between ticks is drawn as it starts, not slid to from the old one.
TEST_F(BlendedFrames, NewGameIsNotBlendedWithTheScreenBefore)
{
    loopHooks.runTick = simulationTick;
    std::vector<Pass> passes;
    for (uint32_t ms = 1000; ms <= 1200; ms += 7)
        passes.push_back({ms, {}});
    for (size_t enter = 5; enter < 11; ++enter) {
        resetShell();
        script = LoopScript{};
        shown.clear();
        std::vector<Pass> withEnter = passes;
        withEnter[enter].events = {keyEvent(SDL_KEYDOWN, SDLK_RETURN)};
        EXPECT_EQ(run(withEnter), 0);
        ASSERT_EQ(world.run.gameState, StatePlaying);
        for (const Shown &frame : shown)
            EXPECT_FALSE(frame.acrossScreens) << "Enter in pass " << enter;
    }
}

// Iconified, the title's river runs on unseen: its ticks run, and nothing is drawn until the
// window is shown again. Frames blended or not.
TEST_F(MainLoop, IconifiedWindowRunsTicksAndDrawsNothing)
{
    SDL_Event iconified{};
    iconified.type = SDL_ACTIVEEVENT;
    iconified.active.state = SDL_APPACTIVE;
    SDL_Event shownAgain = iconified;
    shownAgain.active.gain = 1;
    for (bool blended : {false, true}) {
        resetShell();
        script = LoopScript{};
        shell.options.noInterpolation = !blended;
        std::vector<Pass> passes = {{1000, {iconified}}};
        for (uint32_t ms = 1020; ms <= 2000; ms += 20)
            passes.push_back({ms, {}});
        passes.push_back({2000, {shownAgain}});
        EXPECT_EQ(run(passes), 0);
        EXPECT_EQ(script.ticks, 50) << "blended " << blended;
        EXPECT_EQ(script.frames, 1) << "blended " << blended;
        EXPECT_FALSE(shell.screen.iconified);
    }
}

} // namespace

namespace {

// Ticks as the rules run them around a life won: the blink's clock runs up to its end, starts
// over on the third tick as a collision that crosses a thousand points starts it, and on the
// seventh is set back to its end as a new game sets it.
void extraLifeTicks()
{
    ++script.ticks;
    float &timer = world.game.extraLifeTimer;
    if (script.ticks == 3)
        timer = 0.0f;
    else if (script.ticks == 7)
        timer = ExtraLifeBlinkSeconds;
    else if (timer < ExtraLifeBlinkSeconds)
        timer += TickSeconds;
}

TEST_F(MainLoop, ALifeWonSoundsItsOwnCueOnce)
{
    loopHooks.runTick = extraLifeTicks;
    world.game.extraLifeTimer = ExtraLifeBlinkSeconds - TickSeconds;
    EXPECT_EQ(run({{1000, {}}, {1100, {}}, {1200, {}}}), 0);
    EXPECT_EQ(script.ticks, 10);
    EXPECT_EQ(script.cues, (std::vector<SoundCue>{CueExtraLife}));
}

} // namespace
