// The desktop platform: SDL 1.2 on X11 (or whatever SDL draws on), a connection to the display
// watched and slept on, swaps paced by the display where it can, and threads for the work that
// must not hold up the game.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include <SDL/SDL.h>
#include <SDL/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "app/platform.h"

// ---- start-up ----------------------------------------------------------------------------------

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

// A closed terminal ends the game as SIGTERM does, which SDL turns into a quit, so that the
// settings and the replay still pending are saved on the way out rather than lost. A game
// started under nohup keeps ignoring it; SIGQUIT keeps its core dump.
static void endAsOnTerminate(int) { std::raise(SIGTERM); }

static void endOnHangUp()
{
    struct sigaction previous {};
    if (sigaction(SIGHUP, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = endAsOnTerminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

bool platformStartVideo()
{
    // Taken before SDL opens its connection, and again after, in case SDL set one of its own.
    XSetIOErrorHandler(leaveOnLostDisplay);
    if (SDL_Init(SDL_INIT_VIDEO) < 0)
        return false;
    XSetIOErrorHandler(leaveOnLostDisplay);
    endOnHangUp(); // after SDL_Init, which sets its own handler of SIGTERM
    if (videoDriverShowsWindows())
        return true;
    SDL_Quit();
    SDL_SetError("no display to open the window on");
    return false;
}

bool platformFetchesMusicLate() { return false; }

// OpenAL Soft 1.19 mixes in periods of 1024 frames and keeps three of them at the sound server,
// some 70 ms: on a busy machine its mixer thread now and then waits longer than that for the
// processor, and the sound drops out (at a load of 14 on two cores, 32 stretches of silence over
// 20 ms in two minutes; with four such periods, 28). Three periods of 2048 frames, some 140 ms,
// had none. It takes the sizes only from a configuration file (it ignores ALC_REFRESH for
// playback), so the game hands it these lines as a file of its own, held in memory and named by
// ALSOFT_CONF, which OpenAL Soft reads at its first call.
static constexpr char MixerConfiguration[] = "[general]\nperiod_size = 2048\nperiods = 3\n";

// A player who configured OpenAL Soft (ALSOFT_CONF, or a file of their own, which ALSOFT_CONF
// would override) keeps what they chose.
static bool playerConfiguredOpenAl()
{
    const char *named = std::getenv("ALSOFT_CONF");
    if (named && *named)
        return true;
    const char *home = std::getenv("HOME");
    const char *configHome = std::getenv("XDG_CONFIG_HOME");
    std::string userFile;
    if (configHome && *configHome)
        userFile = std::string(configHome) + "/alsoft.conf";
    else if (home && *home)
        userFile = std::string(home) + "/.config/alsoft.conf";
    const std::string oldUserFile = home && *home ? std::string(home) + "/.alsoftrc" : "";
    return (!userFile.empty() && access(userFile.c_str(), F_OK) == 0) ||
           (!oldUserFile.empty() && access(oldUserFile.c_str(), F_OK) == 0);
}

void platformPrepareSound()
{
    if (playerConfiguredOpenAl())
        return;
    const int file = memfd_create("zathrowe-alsoft.conf", MFD_CLOEXEC);
    if (file < 0)
        return; // OpenAL Soft's own sizes, then
    const ssize_t size = sizeof MixerConfiguration - 1;
    if (write(file, MixerConfiguration, size) != size) {
        close(file);
        return;
    }
    // Left open for the life of the game: the name is the open file's.
    setenv("ALSOFT_CONF", ("/proc/self/fd/" + std::to_string(file)).c_str(), 1);
}

// ---- the window --------------------------------------------------------------------------------

// The X window SDL draws in, with its display; both null where there is none (Wayland, or no
// window yet).
struct XWindowRef {
    Display *display;
    Window window;
};

static XWindowRef xWindow()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) != 1 || info.subsystem != SDL_SYSWM_X11)
        return {nullptr, 0};
    return {info.info.x11.display, info.info.x11.window};
}

// Where the window sat on the desktop before fullscreen: SDL, left to itself, brings the window
// back at the top-left corner.
struct WindowPlace {
    bool known;
    int x, y; // of the window manager's frame around it, where a move request places it
};
// The platform part's own: only this file may know of the window manager's frame.
static WindowPlace windowPlace{};

static bool showsFullscreen()
{
    const SDL_Surface *current = SDL_GetVideoSurface();
    return current && (current->flags & SDL_FULLSCREEN) != 0;
}

// The frame's left and top borders as the window manager states them (_NET_FRAME_EXTENTS); none
// where it states nothing.
static void frameBorders(const XWindowRef &x, long &left, long &top)
{
    left = top = 0;
    const Atom extents = XInternAtom(x.display, "_NET_FRAME_EXTENTS", True);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char *data = nullptr;
    if (extents == None ||
        XGetWindowProperty(x.display, x.window, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &remaining, &data) != Success)
        return;
    if (data && format == 32 && count == 4) {
        const auto *borders = reinterpret_cast<const long *>(data); // left, right, top, bottom
        left = borders[0];
        top = borders[2];
    }
    if (data)
        XFree(data);
}

static void noteWindowPlace()
{
    const XWindowRef x = xWindow();
    Window child = 0;
    int areaX = 0, areaY = 0;
    windowPlace.known =
        x.display && XTranslateCoordinates(x.display, x.window, DefaultRootWindow(x.display), 0, 0,
                                           &areaX, &areaY, &child) != 0;
    if (!windowPlace.known)
        return;
    long left = 0, top = 0;
    frameBorders(x, left, top);
    windowPlace.x = areaX - static_cast<int>(left);
    windowPlace.y = areaY - static_cast<int>(top);
}

static void restoreWindowPlace()
{
    const XWindowRef x = xWindow();
    if (!x.display)
        return;
    XMoveWindow(x.display, x.window, windowPlace.x, windowPlace.y);
    XFlush(x.display);
}

SDL_Surface *platformSetVideoMode(int width, int height, int bitsPerPixel, uint32_t flags,
                                  bool swapControl, bool &swapSynced)
{
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, swapControl ? 1 : 0);
    const bool wasWindow = SDL_GetVideoSurface() && !showsFullscreen();
    const bool wasFullscreen = showsFullscreen();
    const bool toFullscreen = (flags & SDL_FULLSCREEN) != 0;
    if (wasWindow && toFullscreen)
        noteWindowPlace();
    SDL_Surface *surface = SDL_SetVideoMode(width, height, bitsPerPixel, flags);
    if (surface && wasFullscreen && !toFullscreen && windowPlace.known)
        restoreWindowPlace();
    int synced = 0;
    swapSynced = surface && swapControl && SDL_GL_GetAttribute(SDL_GL_SWAP_CONTROL, &synced) == 0 &&
                 synced > 0;
    return surface;
}

void platformPresent() { SDL_GL_SwapBuffers(); }

// ---- events and waiting ------------------------------------------------------------------------
// SDL 1.2 has no wait with a timeout, and its SDL_WaitEvent looks at the queue every 10 ms, which
// keeps a paused game awake a hundred times a second. On X the wait sleeps on the display's
// connection instead, and wakes when the server sends something; elsewhere it looks at the queue
// in longer slices.

// A gamepad is not on the display's connection: a paused game still looks for its Start
// button this often.
constexpr uint32_t ConnectionWaitMs = 100;
constexpr uint32_t QueueLookMs = 25; // without a connection to sleep on

int platformPollEvent(SDL_Event *event) { return SDL_PollEvent(event); }

// Events already read from the connection wait in Xlib's queue, where poll cannot see them.
static void restUntilInput(uint32_t ms)
{
    Display *display = xWindow().display;
    if (!display) {
        SDL_Delay(std::min(ms, QueueLookMs));
        return;
    }
    if (XEventsQueued(display, QueuedAfterFlush) > 0)
        return;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    poll(&connection, 1, static_cast<int>(std::min(ms, ConnectionWaitMs)));
}

int platformWaitEvent(SDL_Event *event, uint32_t timeoutMs)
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

void platformSleepMs(uint32_t ms) { SDL_Delay(ms); }

// ---- the loop ----------------------------------------------------------------------------------

int platformRunLoop(bool (*pass)())
{
    while (pass()) {
    }
    return 0;
}

// ---- work run beside the game ------------------------------------------------------------------

// The one thread the platform runs beside the game; the platform owns it, not the shell, so that
// no other file starts or joins a thread.
static std::thread besideJob;

void platformStartBeside(void (*job)())
{
    platformFinishBeside();
    try {
        besideJob = std::thread(job);
    } catch (const std::system_error &) {
        job(); // no thread to be had: the game waits for it this once
    }
}

void platformFinishBeside()
{
    if (besideJob.joinable())
        besideJob.join();
}

void platformRunDetached(std::function<void()> job)
{
    try {
        std::thread(job).detach();
    } catch (const std::system_error &) {
        job(); // no thread to be had: this once, the game waits for the disk
    }
}

// ---- key names ---------------------------------------------------------------------------------

// SDL 1.2 has no call from a name to a key: the table is built once by asking SDL the name of
// every key of its range, so that it always agrees with the library in use.
const std::map<std::string, int32_t> &platformKeysByName()
{
    static const std::map<std::string, int32_t> table = [] {
        std::map<std::string, int32_t> names;
        for (int32_t key = SDLK_FIRST + 1; key < SDLK_LAST; ++key) {
            const char *name = SDL_GetKeyName(static_cast<SDLKey>(key));
            if (name && *name && std::string(name) != "unknown key")
                names.emplace(name, key); // the first key of a name is the one it means
        }
        return names;
    }();
    return table;
}

std::string platformKeyName(int32_t sdlSymbol)
{
    if (sdlSymbol <= SDLK_FIRST || sdlSymbol >= SDLK_LAST)
        return "";
    const char *name = SDL_GetKeyName(static_cast<SDLKey>(sdlSymbol));
    return name ? name : "";
}
