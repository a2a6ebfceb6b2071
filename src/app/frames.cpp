// When the main loop draws, and what between two ticks the frame shows: once per refresh where
// the display paces the swaps, at most PacedFramesPerSecond by the clock where it does not, once
// per pass that ran ticks without blending, and only on a change while nothing moves.
#include <cmath>
#include <cstdio>

#include <SDL/SDL.h>

#include "app/app.h"
#include "store/store.h"

constexpr float PacedFrameSeconds = 1.0f / PacedFramesPerSecond;
constexpr double MsPerSecond = 1000.0;

bool interpolating() { return !shell.options.noInterpolation && settings.interpolation; }

float frameBlend()
{
    if (!interpolating() || !shell.loop.previousKept || gameFrozen())
        return 1.0f;
    const float blend = shell.loop.stepAccumulator / TickSeconds;
    return blend < 0.0f ? 0.0f : (blend > 1.0f ? 1.0f : blend);
}

static bool takeRedraw()
{
    const bool wanted = shell.loop.redrawWanted;
    shell.loop.redrawWanted = false;
    return wanted;
}

static bool pacedFrameDue(double now)
{
    return !shell.loop.drawnOnce || now >= shell.loop.nextFrameTime;
}

// The frames keep to their own beat, so that passes woken a little late do not lose frames; a
// loop held up for longer than a frame starts the beat again.
static void scheduleNextFrame(double now)
{
    double next = shell.loop.nextFrameTime + PacedFrameSeconds;
    if (!shell.loop.drawnOnce || next <= now)
        next = now + PacedFrameSeconds;
    shell.loop.nextFrameTime = next;
}

bool frameDue(bool advanced, double now)
{
    if (shell.screen.iconified)
        return false; // shown again, the window asks for a frame through its events
    if (gameFrozen()) {
        const bool changed = !shell.loop.frozenShown || shell.loop.redrawWanted;
        shell.loop.redrawWanted = false;
        return changed;
    }
    shell.loop.frozenShown = false;
    if (!interpolating())
        return takeRedraw() || advanced;
    takeRedraw();
    return shell.screen.swapSynced || pacedFrameDue(now);
}

static const char *pacingName()
{
    if (!interpolating())
        return "once per pass that ran ticks";
    if (shell.screen.swapSynced)
        return "by the display's refresh";
    return "by the clock, at most 60 a second";
}

// What a player or a packager wants to know first about a frame rate: what sets it. Said again
// when it changes (a fullscreen switch may bring another mode).
static void sayPacing()
{
    static const char *said = nullptr;
    const char *pacing = pacingName();
    if (pacing == said)
        return;
    said = pacing;
    std::printf("zathrowe: frames drawn %s\n", pacing);
    std::fflush(stdout);
}

void noteFrameDrawn(double now)
{
    if (shell.options.showFps)
        sayPacing();
    if (gameFrozen())
        shell.loop.frozenShown = true;
    if (shell.options.showFps && shell.loop.drawnOnce) {
        countFrame(static_cast<float>(now - shell.loop.lastDrawnTime));
        if (shell.fps.fpsFrames == 0)
            std::fflush(stdout); // a report was just printed: a pipe sees it now, not at exit
    }
    scheduleNextFrame(now);
    shell.loop.lastDrawnTime = now;
    shell.loop.drawnOnce = true;
}

bool loopResting()
{
    if (!gameFrozen())
        return false;
    return shell.screen.iconified || (shell.loop.frozenShown && !shell.loop.redrawWanted);
}

// Iconified, the ticks go on and want the loop once a tick; blended frames want it when the
// next is due; a display that paces the swaps has already made the pass wait.
uint32_t passSleepMs(double now)
{
    if (shell.screen.iconified)
        return static_cast<uint32_t>(std::lround(TickSeconds * MsPerSecond));
    if (!interpolating())
        return PassSleepMs;
    if (shell.screen.swapSynced)
        return 0;
    const double due = shell.loop.nextFrameTime - now;
    if (due <= 0.0)
        return 1; // never spin
    return static_cast<uint32_t>(due * MsPerSecond) + 1;
}

bool eventChangesPicture(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_VIDEOEXPOSE:
    case SDL_VIDEORESIZE:
    case SDL_KEYDOWN:
    case SDL_JOYBUTTONDOWN: return true;
    case SDL_ACTIVEEVENT: return event.active.gain != 0;
    default: return false;
    }
}
