// One real game window for the tests of the screen and the gamepad, opened as the game opens
// it, with a home of its own so that a remembered setting never reaches the tester's.
#pragma once

#include <cstdlib>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "support/test_support.h"

inline void openGameWindow()
{
    static TempDir home;
    if (SDL_GetVideoSurface())
        return;
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file(".config").c_str(), 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_WM_SetCaption(WindowCaption, nullptr);
    openScreen(false);
    setupProjection();
}

// Hands every event SDL has queued to the game, as the main loop's drain does.
inline void deliverQueuedEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        takeEvent(event);
    applyPendingResize();
}

// Drops what the window system queued (the window's first focus, its first exposure), so that a
// test sees only the events it caused.
inline void dropQueuedEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
}
