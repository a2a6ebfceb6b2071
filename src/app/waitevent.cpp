// Waiting for an event without burning the processor. SDL 1.2 has no wait with a timeout, and
// its SDL_WaitEvent looks at the queue every 10 ms, which keeps a paused game awake a hundred
// times a second. On X the wait sleeps on the display's connection instead, and wakes when the
// server sends something; elsewhere it looks at the queue in longer slices.
#include <poll.h>

#include <algorithm>

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xlib.h>

#include "app/app.h"

// A gamepad is not on the display's connection: a paused game still looks for its Start
// button this often.
constexpr uint32_t ConnectionWaitMs = 100;
constexpr uint32_t QueueLookMs = 25; // without a connection to sleep on

// The X display SDL draws on, or nullptr (Wayland, or no window yet).
static Display *xDisplay()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// Events already read from the connection wait in Xlib's queue, where poll cannot see them.
static void restUntilInput(uint32_t ms)
{
    Display *display = xDisplay();
    if (!display) {
        SDL_Delay(std::min(ms, QueueLookMs));
        return;
    }
    if (XEventsQueued(display, QueuedAfterFlush) > 0)
        return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(std::min(ms, ConnectionWaitMs)));
}

int waitSdlEvent(SDL_Event *event, uint32_t timeoutMs)
{
    const uint32_t start = SDL_GetTicks();
    for (;;) {
        if (SDL_PollEvent(event))
            return 1;
        const uint32_t waited = SDL_GetTicks() - start;
        if (waited >= timeoutMs)
            return 0;
        restUntilInput(timeoutMs - waited);
    }
}
