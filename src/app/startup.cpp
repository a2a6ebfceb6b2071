// Start-up in its fixed order, the OpenGL window, the random seed and the exit handler.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include <SDL/SDL.h>
#include <GL/gl.h>
#include <X11/Xlib.h>

#include "app/app.h"
#include "audio/audio.h"
#include "game/game.h"
#include "render/render.h"
#include "store/store.h"

// Depth range of the projection in world units: the water lies at -49, everything else nearer.
constexpr double WorldNear = -50.0, WorldFar = 50.0;

static void failVideo(const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, SDL_GetError());
    std::exit(1);
}

// When no display can be opened, SDL falls back to drivers that draw nowhere ("offscreen",
// "dummy"). A game running unseen can be neither played nor quit, so such a driver is accepted
// only when the player asked for it by name in SDL_VIDEODRIVER.
static bool videoDriverShowsWindows()
{
    char name[32];
    if (!SDL_VideoDriverName(name, sizeof name))
        return false;
    bool unseen = std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0;
    return !unseen || std::getenv("SDL_VIDEODRIVER") != nullptr;
}

static bool initVideo()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return false;
    if (videoDriverShowsWindows())
        return true;
    SDL_Quit();
    SDL_SetError("no display to open the window on");
    return false;
}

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
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, swapControl ? 1 : 0);
    videoSurface = SDL_SetVideoMode(width, height, bitsPerPixel, flags);
    if (!videoSurface)
        return "Video mode set failed";
    // The surface's own size, which need not be the one asked for.
    const ScreenRect picture = pictureRect(videoSurface->w, videoSurface->h);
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

// Seeded from the uptime clock, not SDL's, which starts at SDL_Init and would give nearly the
// same seed, and so the same river, in every run.
void seedRandom()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t uptimeMs = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    seedRandomGenerator(static_cast<uint32_t>(uptimeMs));
}

GameOptions gameOptions;

void loadAssets()
{
    createWorldPools();
    loadTextures();
    setupPlayer();
    if (gameOptions.noSound)
        return; // the sound sink stays empty: every cue is silence
    initAudio();
}

void shutdownLibraries()
{
    SDL_Quit();
    if (audioRunning)
        shutdownAudio();
}

// Xlib's own handler of a lost display exits through the exit handlers, and SDL_Quit then
// waits for ever on the dead connection. The scores on disk are already safe (every save is
// atomic), so the process ends at once instead.
static int leaveOnLostDisplay(Display *)
{
    static const char Message[] = "zathrowe: lost the connection to the display\n";
    ssize_t ignored = write(STDERR_FILENO, Message, sizeof Message - 1);
    (void)ignored;
    _exit(1);
}

// Handles the command line; returns -1 to go on, else the exit status.
static int handleCommandLine(int argc, char **argv)
{
    std::string error;
    if (!parseGameOptions(argc, argv, gameOptions, error)) {
        std::fprintf(stderr, "zathrowe: %s\n%s", error.c_str(), usageText());
        return UsageExitStatus;
    }
    if (gameOptions.showHelp) {
        std::fputs(usageText(), stdout);
        return finishStandardOutput("zathrowe", 0);
    }
    if (gameOptions.showVersion) {
        std::printf("zathrowe %s\n", ZATHROWE_VERSION);
        return finishStandardOutput("zathrowe", 0);
    }
    return -1;
}

// The data must be there and exactly the shipped files before anything else is touched.
static void checkDataOrLeave()
{
    std::string report;
    if (!findDataFolder(gameOptions, report)) {
        showErrorBox("Error", report.c_str());
        std::exit(1);
    }
    if (!checkDataFiles()) {
        const std::string text = std::string(DataCorruptedMessage) + "\n" + dataCheckFailure;
        showErrorBox("Error", text.c_str());
        std::exit(1);
    }
}

int gameMain(int argc, char **argv)
{
    const int status = handleCommandLine(argc, argv);
    if (status >= 0)
        return status;
    checkDataOrLeave();
    chooseScoreFile(gameOptions);
    loadSettings(); // before the window opens, which may have to open fullscreen
    // Taken before SDL opens its connection, and again after, in case SDL set one of its own.
    XSetIOErrorHandler(leaveOnLostDisplay);
    if (!initVideo()) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    XSetIOErrorHandler(leaveOnLostDisplay);
    std::atexit(shutdownLibraries);
    startGamepad();
    SDL_WM_SetCaption(WindowCaption, nullptr);
    setWindowIcon();
    openScreen(startsFullscreen(gameOptions.screen, settings.fullscreen));
    setupProjection();
    seedRandom();
    loadAssets();
    SDL_ShowCursor(SDL_DISABLE);
    return runMainLoop();
}
