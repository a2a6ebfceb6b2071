// The main loop: drains the events, turns real time into whole 0.02 s ticks and draws frames as
// frames.cpp decides; while the game is frozen by the pause (which also holds the music) it
// waits in the event queue instead; saves the settings once the player's changes have settled,
// and at the end.
#include <GL/gl.h>
#include <SDL/SDL.h>

#include "app/app.h"
#include "app/platform.h"
#include "audio/audio.h"
#include "game/game.h"
#include "render/render.h"
#include "store/store.h"

static uint32_t readSdlClock() { return SDL_GetTicks(); }

LoopHooks loopHooks = {platformPollEvent, readSdlClock, simulationTick,    presentFrame,
                       platformSleepMs,   holdMusic,    platformWaitEvent, playShellCue};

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

// The water is opaque and covers the whole picture: where the picture fills the window, clearing
// it first would only fill the window once more. Black bars beside a picture of another shape,
// and the pause on black, need the clear.
static bool frameCoversWindow()
{
    const SDL_Surface *surface = shell.screen.videoSurface;
    if (!surface || gameFrozen())
        return false;
    const ScreenRect picture = pictureRect(surface->w, surface->h);
    return picture.width == surface->w && picture.height == surface->h;
}

// The frame's own update comes first: the drawing's splashes follow the world shown (never the
// world itself); then the frame is drawn from it, reading only.
static void showWorld(const World &shown)
{
    noticeSplashes(shown);
    glPushMatrix();
    drawFrameOf(shown, world);
    glPopMatrix();
}

void presentFrame()
{
    // Nothing is depth-tested and the window has no depth buffer: one fill less per frame.
    if (!frameCoversWindow())
        glClear(GL_COLOR_BUFFER_BIT);
    const float blend = frameBlend();
    if (blend < 1.0f)
        showWorld(worldBetween(shell.loop.previous, world, blend));
    else
        showWorld(world);
    platformPresent();
}

void takeEvent(const SDL_Event &event)
{
    handleEvent(event);
    followRules();
    if (eventChangesPicture(event))
        shell.loop.redrawWanted = true;
}

// A world changed outside the ticks (a new game, back to the title) is not blended with the
// one before it.
static void drainEvents()
{
    const GameState before = world.run.gameState;
    SDL_Event event;
    if (loopResting() && loopHooks.waitEvent(&event, RestingWaitMs))
        takeEvent(event);
    while (loopHooks.pollEvent(&event))
        takeEvent(event);
    applyPendingResize();
    if (world.run.gameState != before)
        shell.loop.previousKept = false;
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

// A life won shows as one more square only; its cue of its own is the shell's, so that the rules
// and what they record stay as they were.
static void answerWhatTheTickDid(const World &before, const World &after)
{
    if (after.game.extraLifeTimer < before.game.extraLifeTimer)
        loopHooks.playCue(CueExtraLife);
}

// Runs every whole tick that has accumulated; true when at least one ran.
static bool runDueTicks()
{
    if (!(shell.loop.stepAccumulator - TickSeconds >= 0.0f))
        return false;
    while (shell.loop.stepAccumulator - TickSeconds >= 0.0f) {
        shell.loop.previous = world;
        shell.loop.previousKept = true;
        loopHooks.runTick();
        answerWhatTheTickDid(shell.loop.previous, world);
        shell.loop.stepAccumulator -= TickSeconds;
    }
    return true;
}

bool runLoopPass()
{
    drainEvents();
    if (world.run.quitRequested) {
        saveChangedSettings();
        finishLockedScoreSave();
        return false;
    }
    saveSettledSettings(loopHooks.readClockMs(), platformRunDetached);
    retryLockedScoreSave(loopHooks.readClockMs());
    if (takeRowReplays())
        shell.loop.redrawWanted = true; // the list's marks came in beside the game
    if (tendWorldTable(loopHooks.readClockMs()))
        shell.loop.redrawWanted = true; // an answer of the world's table came
    lookForGamepadOnTitle();
    shell.loop.stepAccumulator += measuredStep();
    bool advanced = runDueTicks();
    followRules(); // a tick may have ended the game
    const double now = loopHooks.readClockMs() * SecondsPerMs;
    if (frameDue(advanced, now)) {
        loopHooks.presentFrame();
        noteFrameDrawn(now);
    }
    loopHooks.holdMusic(gameFrozen());
    if (!loopResting())
        loopHooks.sleepMs(passSleepMs(now));
    return true;
}

int runMainLoop() { return platformRunLoop(runLoopPass); }
