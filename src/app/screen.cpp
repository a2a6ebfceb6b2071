// The screen the game shows on: a window of any size or the whole desktop, switched with F11,
// and the world's 4:3 picture in the middle of either.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include "app/app.h"
#include "app/platform.h"
#include "render/render.h"
#include "store/store.h"

// Frames blended between ticks come once per refresh of the display where it paces the swaps;
// frames drawn only after ticks have no reason to wait for it.
static bool swapControl() { return interpolating(); }

static void failVideo(const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, SDL_GetError());
    std::exit(1);
}

// Depth range of the projection in world units: the water lies at -49, everything else nearer.
constexpr double WorldNear = -50.0, WorldFar = 50.0;

const char *tryVideoMode(bool fullscreen, bool swapControl, int width, int height, int bitsPerPixel)
{
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (!info)
        return "Video query failed";
    // Resizable in fullscreen too, so that leaving fullscreen gives back a window to size.
    Uint32 flags = SDL_OPENGL | SDL_HWPALETTE | SDL_RESIZABLE;
    if (info->hw_available)
        flags |= SDL_HWSURFACE;
    if (info->blit_hw)
        flags |= SDL_HWACCEL;
    if (fullscreen)
        flags |= SDL_FULLSCREEN;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // the drawing order alone stacks the picture
    shell.screen.videoSurface = platformSetVideoMode(width, height, bitsPerPixel, flags,
                                                     swapControl, shell.screen.swapSynced);
    if (!shell.screen.videoSurface)
        return "Video mode set failed";
    // The surface's own size, which need not be the one asked for.
    const ScreenRect picture =
        pictureRect(shell.screen.videoSurface->w, shell.screen.videoSurface->h);
    glViewport(picture.x, picture.y, picture.width, picture.height);
    return nullptr;
}

void setupVideo(bool fullscreen, bool swapControl, int width, int height, int bitsPerPixel)
{
    if (const char *failure = tryVideoMode(fullscreen, swapControl, width, height, bitsPerPixel))
        failVideo(failure);
}

void setupProjection()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity(); // it runs again after a screen switch and must not stack on itself
    glOrtho(FieldLeft, FieldRight, FieldBottom, FieldTop, WorldNear, WorldFar);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDepthFunc(GL_LEQUAL); // the depth test itself stays off: drawing order decides
}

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
    if (shell.screen.desktopWidth > 0)
        return;
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (!info || info->current_w <= 0 || info->current_h <= 0)
        return;
    shell.screen.desktopWidth = info->current_w;
    shell.screen.desktopHeight = info->current_h;
}

// The size to ask SDL for; without a known desktop size SDL picks the nearest mode itself.
static void modeSize(bool fullscreen, int &width, int &height)
{
    width = shell.screen.windowWidth;
    height = shell.screen.windowHeight;
    if (fullscreen && shell.screen.desktopWidth > 0) {
        width = shell.screen.desktopWidth;
        height = shell.screen.desktopHeight;
    }
}

void openScreen(bool fullscreen)
{
    noteDesktopSize();
    int width = 0, height = 0;
    modeSize(fullscreen, width, height);
    setupVideo(fullscreen, swapControl(), width, height, DesktopDepth);
    shell.screen.fullscreenShown = fullscreen;
}

// SDL may open a new OpenGL context for the new mode (the classic SDL 1.2 does on several
// systems; sdl12-compat keeps the old one). The pictures and the projection lived in the old
// one and are made again.
static void restoreLostContext()
{
    const TextureName probe = picturesOf(PicturesTitle)[0];
    if (probe == 0 || glIsTexture(probe))
        return;
    setupProjection();
    loadTextures();
}

// A mode SDL refuses leaves the old one in place; only when that cannot be had back either
// does the game end, as it does when the first window fails.
static void switchScreen(bool fullscreen)
{
    shell.screen.resizePending = false; // every new mode takes the latest window size
    int width = 0, height = 0;
    modeSize(fullscreen, width, height);
    if (const char *failure =
            tryVideoMode(fullscreen, swapControl(), width, height, DesktopDepth)) {
        std::fprintf(stderr, "zathrowe: %s: %s\n", failure, SDL_GetError());
        fullscreen = shell.screen.fullscreenShown;
        modeSize(fullscreen, width, height);
        setupVideo(fullscreen, swapControl(), width, height, DesktopDepth);
    }
    shell.screen.fullscreenShown = fullscreen;
    restoreLostContext();
}

void toggleFullscreen()
{
    switchScreen(!shell.screen.fullscreenShown);
    settings.fullscreen = shell.screen.fullscreenShown;
    markSettingsChanged();
}

void resizeWindow(int width, int height)
{
    // SDL reports the window's size as it enters and leaves fullscreen too: those are not the
    // player's.
    if (shell.screen.fullscreenShown || width <= 0 || height <= 0)
        return;
    shell.screen.windowWidth = std::max(width, MinWindowWidth);
    shell.screen.windowHeight = std::max(height, MinWindowHeight);
    shell.screen.resizePending = true;
}

// Every mode set resizes the window itself, and the window system answers with a resize event
// of its own; a burst of resizes applied one by one would keep answering older sizes and could
// leave the window at one of them. So only the last size of a drain is applied.
void applyPendingResize()
{
    if (!shell.screen.resizePending)
        return;
    shell.screen.resizePending = false;
    if (shell.screen.fullscreenShown)
        return;
    if (shell.screen.videoSurface && shell.screen.videoSurface->w == shell.screen.windowWidth &&
        shell.screen.videoSurface->h == shell.screen.windowHeight)
        return; // the current size needs no new mode
    switchScreen(false);
}
