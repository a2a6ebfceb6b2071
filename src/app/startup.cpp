// Start-up in its fixed order, the OpenGL window, the random seed and the exit handler.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <SDL/SDL.h>
#include <GL/gl.h>

#include "app/app.h"
#include "audio/audio.h"
#include "game/game.h"
#include "render/render.h"
#include "store/store.h"

static const char WindowCaption[] = "Zathrowe 0.9 beta";
constexpr int WindowWidth = 800;  // pixels
constexpr int WindowHeight = 600; // pixels
constexpr int DesktopDepth = 0;   // bits per pixel: whatever the desktop uses

// The visible world: 20 units across, 15 high, origin at the centre, y upward.
constexpr double WorldLeft = -10.0, WorldRight = 10.0, WorldBottom = -7.5, WorldTop = 7.5;
constexpr double WorldNear = -50.0, WorldFar = 50.0;

static void failVideo(const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, SDL_GetError());
    std::exit(1);
}

void setupVideo(bool fullscreen, bool swapControl, int width, int height, int bitsPerPixel)
{
    const SDL_VideoInfo *info = SDL_GetVideoInfo();
    if (!info)
        failVideo("Video query failed");
    Uint32 flags = SDL_OPENGL | SDL_HWPALETTE;
    if (info->hw_available)
        flags |= SDL_HWSURFACE;
    if (info->blit_hw)
        flags |= SDL_HWACCEL;
    if (fullscreen)
        flags |= SDL_FULLSCREEN;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, swapControl ? 1 : 0);
    videoSurface = SDL_SetVideoMode(width, height, bitsPerPixel, flags);
    if (!videoSurface)
        failVideo("Video mode set failed");
    glViewport(0, 0, width, height);
}

void setupProjection()
{
    glMatrixMode(GL_PROJECTION);
    glOrtho(WorldLeft, WorldRight, WorldBottom, WorldTop, WorldNear, WorldFar);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDepthFunc(GL_LEQUAL); // the depth test itself stays off: drawing order decides
}

// Seeded from the uptime clock, not SDL's, which starts at SDL_Init and would give nearly the
// same seed, and so the same river, in every run.
void seedRandom()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t uptimeMs = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    seedRandomGenerator(static_cast<uint32_t>(uptimeMs));
}

void shutdownLibraries()
{
    SDL_Quit();
    shutdownAudio();
}

int gameMain()
{
    if (!checkDataFiles()) {
        showErrorBox("Error", "Game data corrupted");
        std::exit(1);
    }
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    std::atexit(shutdownLibraries);
    SDL_WM_SetCaption(WindowCaption, nullptr);
    setupVideo(false, false, WindowWidth, WindowHeight, DesktopDepth);
    setupProjection();
    seedRandom();
    loadAssets();
    SDL_ShowCursor(SDL_DISABLE);
    return runMainLoop();
}
