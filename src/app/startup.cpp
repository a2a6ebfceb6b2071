// Start-up in its fixed order, the random seed and the exit handler.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include "app/app.h"
#include "app/platform.h"
#include "audio/audio.h"
#include "game/game.h"
#include "render/render.h"
#include "store/store.h"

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

// Opening the audio device, decoding the sounds and decoding the pictures take a good part of
// the start-up and need nothing of the window: they run beside its opening where the platform
// can, and the pictures are uploaded once they are read.
static void prepareBesideTheWindow()
{
    if (!shell.options.noSound)
        initAudio(); // else every cue is silence
    decodePictures();
}

static void startWorkBesideTheWindow() { platformStartBeside(prepareBesideTheWindow); }

void loadAssets()
{
    createWorldPools();
    platformFinishBeside();
    loadTextures();
    setupPlayer();
    if (!shell.options.noSound && !audio.running)
        initAudio(); // started here when nothing started it beside the window
    forgetCheckedDataBytes();
}

void shutdownLibraries()
{
    platformFinishBeside();
    platformStopRequests();
    SDL_Quit();
    if (audio.running)
        shutdownAudio();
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

// --record writes over its file with every game: a file that holds something else (a typo
// naming the player's notes) is left alone, as --scores leaves a foreign file, unless told.
static bool refuseForeignRecordFile()
{
    const std::string &path = shell.options.recordFile;
    std::string why;
    if (path.empty() || shell.options.recordOver || recordFileMayBeReplaced(path, why))
        return false;
    std::fprintf(stderr, "zathrowe: %s: %s; --record-over FILE replaces it\n", path.c_str(),
                 why.c_str());
    return true;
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
    return refuseForeignRecordFile() ? 1 : -1;
}

// The data must be there and exactly the shipped files before anything else is touched.
static void checkDataOrLeave()
{
    std::string report;
    if (!findDataFolder(shell.options, report)) {
        showErrorBox("Error", report.c_str());
        std::exit(1);
    }
    if (!checkDataFiles(platformFetchesMusicLate() ? MusicCheck::WhenItComes
                                                   : MusicCheck::AtStart)) {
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
    if (!shell.options.noSound)
        platformPrepareSound();
    checkDataOrLeave();
    chooseScoreFile(shell.options);
    runReplayFileWorkWith(platformRunDetached);
    recordGamesAlsoTo(shell.options.recordFile);
    if (!refuseUnplayableReplay())
        return 1;
    useGameActions();
    loadSettings(); // before the window opens, which may have to open fullscreen
    if (!platformStartVideo()) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    checkControlNames(); // SDL names the keys once it has started
    std::atexit(shutdownLibraries);
    startWorkBesideTheWindow();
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
    finishReplayFiles();
    return loopStatus;
}
