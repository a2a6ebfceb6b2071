// Start-up in its fixed order, the random seed and the exit handler.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include <unistd.h>

#include <GL/gl.h>
#include <SDL/SDL.h>
#include <X11/Xlib.h>

#include "app/app.h"
#include "audio/audio.h"
#include "game/game.h"
#include "render/render.h"
#include "store/store.h"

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

// Seeded from the uptime clock, not SDL's, which starts at SDL_Init and would give nearly the
// same seed, and so the same river, in every run.
void seedRandom()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    uint64_t uptimeMs =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    seedRandomGenerator(static_cast<uint32_t>(uptimeMs));
}

Shell shell;

// Opening the audio device and decoding the sounds take a good part of the start-up and need
// nothing of the window: they run beside its opening, and the main loop waits for them only
// before its first pass.
static std::thread audioStarting;

static void startAudioBesideTheWindow()
{
    if (!shell.options.noSound)
        audioStarting = std::thread(initAudio); // else every cue is silence
}

static void waitForAudio()
{
    if (audioStarting.joinable())
        audioStarting.join();
}

void loadAssets()
{
    createWorldPools();
    loadTextures();
    setupPlayer();
    if (!shell.options.noSound && !audioStarting.joinable())
        initAudio(); // started here when nothing started it beside the window
    waitForAudio();
    forgetCheckedDataBytes();
}

void shutdownLibraries()
{
    waitForAudio();
    SDL_Quit();
    if (audio.running)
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

// --verify-replay: no window, no sound, no data; one line and the status.
static int verifyReplayFile(const std::string &path)
{
    std::string line;
    if (!verifyReplay(path, line)) {
        std::fprintf(stderr, "zathrowe: %s: %s\n", path.c_str(), line.c_str());
        return 1;
    }
    std::printf("%s: %s\n", path.c_str(), line.c_str());
    return finishStandardOutput("zathrowe", 0);
}

// --replay of a file that cannot be played is refused before a window opens.
static bool refuseUnplayableReplay()
{
    const std::string &path = shell.options.replayFile;
    Replay replay;
    std::string why;
    if (path.empty() || loadReplayFile(path, replay, why))
        return true;
    std::fprintf(stderr, "zathrowe: %s: %s\n", path.c_str(), why.c_str());
    return false;
}

// Handles the command line; returns -1 to go on, else the exit status.
static int handleCommandLine(int argc, char **argv)
{
    std::string error;
    if (!parseGameOptions(argc, argv, shell.options, error)) {
        std::fprintf(stderr, "zathrowe: %s\nTry 'zathrowe --help' for the options.\n",
                     error.c_str());
        return UsageExitStatus;
    }
    if (shell.options.showHelp) {
        std::fputs(usageText(), stdout);
        return finishStandardOutput("zathrowe", 0);
    }
    if (shell.options.showVersion) {
        std::printf("zathrowe %s\n", ZATHROWE_VERSION);
        return finishStandardOutput("zathrowe", 0);
    }
    if (!shell.options.verifyFile.empty())
        return verifyReplayFile(shell.options.verifyFile);
    return -1;
}

// The data must be there and exactly the shipped files before anything else is touched.
static void checkDataOrLeave()
{
    std::string report;
    if (!findDataFolder(shell.options, report)) {
        showErrorBox("Error", report.c_str());
        std::exit(1);
    }
    if (!checkDataFiles()) {
        const std::string text =
            std::string(DataCorruptedMessage) + "\n" + dataCheck.dataCheckFailure;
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
    chooseScoreFile(shell.options);
    recordGamesAlsoTo(shell.options.recordFile);
    if (!refuseUnplayableReplay())
        return 1;
    useGameActions();
    loadSettings(); // before the window opens, which may have to open fullscreen
    // Taken before SDL opens its connection, and again after, in case SDL set one of its own.
    XSetIOErrorHandler(leaveOnLostDisplay);
    if (!initVideo()) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    XSetIOErrorHandler(leaveOnLostDisplay);
    checkControlNames(); // SDL names the keys once it has started
    std::atexit(shutdownLibraries);
    startAudioBesideTheWindow();
    startGamepad();
    SDL_WM_SetCaption(WindowCaption, nullptr);
    setWindowIcon();
    openScreen(startsFullscreen(shell.options.screen, settings.fullscreen));
    setupProjection();
    seedRandom();
    loadAssets();
    SDL_ShowCursor(SDL_DISABLE);
    if (!shell.options.replayFile.empty())
        startPlayback(shell.options.replayFile);
    const int loopStatus = runMainLoop();
    finishRecording(ReplayEndClosed); // a game left by closing the window is kept too
    return loopStatus;
}
