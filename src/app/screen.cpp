// The screen the game shows on: a window of any size or the whole desktop, switched with F11,
// and the world's 4:3 picture in the middle of either.
#include <cstdio>

#include <SDL/SDL.h>
#include <GL/gl.h>

#include "app/app.h"
#include "render/render.h"
#include "store/store.h"

bool fullscreenShown = false;

// The game never asks for the vertical blank, at start-up or later.
constexpr bool SwapControl = false;

// Fullscreen covers the desktop at its own resolution: a smaller mode would be stretched by
// SDL and drawn blurred. SDL tells the desktop's size only before the first window opens.
static int desktopWidth = 0, desktopHeight = 0;
// The window comes back at the size the player last gave it.
static int windowWidth = StartWindowWidth, windowHeight = StartWindowHeight;
// A size the player gave the window that no mode has been set for yet.
static bool resizePending = false;

ScreenRect pictureRect(int width, int height)
{
    // Compared as products: the ratio of two ints would round.
    if (static_cast<long>(width) * 3 > static_cast<long>(height) * 4) {
        const int pictureWidth = static_cast<int>(static_cast<long>(height) * 4 / 3);
        return {(width - pictureWidth) / 2, 0, pictureWidth, height};
    }
    const int pictureHeight = static_cast<int>(static_cast<long>(width) * 3 / 4);
    return {0, (height - pictureHeight) / 2, width, pictureHeight};
}

bool startsFullscreen(ScreenChoice choice, bool rememberedFullscreen)
{
    switch (choice) {
    case ScreenWindow: return false;
    case ScreenFullscreen: return true;
    case ScreenRemembered: break;
    }
    return rememberedFullscreen;
}

static void noteDesktopSize()
{
    if (desktopWidth > 0)
        return;
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (!info || info->current_w <= 0 || info->current_h <= 0)
        return;
    desktopWidth = info->current_w;
    desktopHeight = info->current_h;
}

// The size to ask SDL for; without a known desktop size SDL picks the nearest mode itself.
static void modeSize(bool fullscreen, int &width, int &height)
{
    width = windowWidth;
    height = windowHeight;
    if (fullscreen && desktopWidth > 0) {
        width = desktopWidth;
        height = desktopHeight;
    }
}

void openScreen(bool fullscreen)
{
    noteDesktopSize();
    int width = 0, height = 0;
    modeSize(fullscreen, width, height);
    setupVideo(fullscreen, SwapControl, width, height, DesktopDepth);
    fullscreenShown = fullscreen;
}

// SDL may open a new OpenGL context for the new mode (the classic SDL 1.2 does on several
// systems; sdl12-compat keeps the old one). The pictures and the projection lived in the old
// one and are made again.
static void restoreLostContext()
{
    if (titleTexture == 0 || glIsTexture(titleTexture))
        return;
    setupProjection();
    loadTextures();
}

// A mode SDL refuses leaves the old one in place; only when that cannot be had back either
// does the game end, as it does when the first window fails.
static void switchScreen(bool fullscreen)
{
    resizePending = false; // every new mode takes the latest window size
    int width = 0, height = 0;
    modeSize(fullscreen, width, height);
    if (const char *failure = tryVideoMode(fullscreen, SwapControl, width, height, DesktopDepth)) {
        std::fprintf(stderr, "zathrowe: %s: %s\n", failure, SDL_GetError());
        fullscreen = fullscreenShown;
        modeSize(fullscreen, width, height);
        setupVideo(fullscreen, SwapControl, width, height, DesktopDepth);
    }
    fullscreenShown = fullscreen;
    restoreLostContext();
}

void toggleFullscreen()
{
    switchScreen(!fullscreenShown);
    settings.fullscreen = fullscreenShown;
    markSettingsChanged();
}

void resizeWindow(int width, int height)
{
    // SDL reports the window's size as it enters and leaves fullscreen too: those are not the
    // player's.
    if (fullscreenShown || width <= 0 || height <= 0)
        return;
    windowWidth = width;
    windowHeight = height;
    resizePending = true;
}

// Every mode set resizes the window itself, and the window system answers with a resize event
// of its own; a burst of resizes applied one by one would keep answering older sizes and could
// leave the window at one of them. So only the last size of a drain is applied.
void applyPendingResize()
{
    if (!resizePending)
        return;
    resizePending = false;
    if (fullscreenShown)
        return;
    if (videoSurface && videoSurface->w == windowWidth && videoSurface->h == windowHeight)
        return; // the current size needs no new mode
    switchScreen(false);
}
