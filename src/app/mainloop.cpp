// The main loop: drains the events, turns real time into whole 0.02 s ticks and draws a frame
// whenever the world advanced (or every pass while the game is frozen by the pause key, which
// also holds the music); saves the settings once the player's changes have settled, and at the
// end.
#include <GL/gl.h>
#include <SDL/SDL.h>

#include "app/app.h"
#include "audio/audio.h"
#include "game/game.h"
#include "render/render.h"
#include "store/store.h"

static uint32_t readSdlClock() { return SDL_GetTicks(); }
static void sleepSdl(uint32_t ms) { SDL_Delay(ms); }

LoopHooks loopHooks = {SDL_PollEvent, readSdlClock, simulationTick,
                       presentFrame,  sleepSdl,     holdMusic};

constexpr double SecondsPerMs = 0.001;

float frameSeconds()
{
    double now = loopHooks.readClockMs() * SecondsPerMs;
    if (shell.loop.firstFrame) {
        shell.loop.lastFrameTime = now;
        shell.loop.firstFrame = false;
        return 0.0f;
    }
    double elapsed = now - shell.loop.lastFrameTime;
    shell.loop.lastFrameTime = now;
    if (elapsed < 0.0)
        return 0.0f; // the millisecond counter wrapped
    return static_cast<float>(elapsed);
}

void presentFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    drawFrame();
    glPopMatrix();
    SDL_GL_SwapBuffers();
}

static void drainEvents()
{
    SDL_Event event;
    while (loopHooks.pollEvent(&event))
        handleEvent(event);
    applyPendingResize();
}

static float measuredStep()
{
    float dt = frameSeconds();
    if (dt > LongestFrameSeconds)
        dt = LongestFrameSeconds; // after a stall, catch up by at most ten ticks
    if (gameFrozen())
        dt = 0.0f;
    return dt;
}

// Runs every whole tick that has accumulated; true when at least one ran.
static bool runDueTicks()
{
    if (!(shell.loop.stepAccumulator - TickSeconds >= 0.0f))
        return false;
    while (shell.loop.stepAccumulator - TickSeconds >= 0.0f) {
        loopHooks.runTick();
        shell.loop.stepAccumulator -= TickSeconds;
    }
    return true;
}

int runMainLoop()
{
    for (;;) {
        drainEvents();
        if (world.run.quitRequested) {
            saveChangedSettings();
            return 0;
        }
        saveSettledSettings(loopHooks.readClockMs());
        lookForGamepadOnTitle();
        shell.loop.stepAccumulator += measuredStep();
        bool advanced = runDueTicks();
        if (advanced || gameFrozen()) {
            loopHooks.presentFrame();
            loopHooks.holdMusic(gameFrozen());
        }
        loopHooks.sleepMs(PassSleepMs);
    }
}
