// The command line, read before SDL starts and before the data check, so that --help and
// --version work without a display and a wrong option costs nothing.
#include <cstring>

#include "app/app.h"

static const char UsageText[] =
    "Usage: zathrowe [OPTION]...\n"
    "Steer a crocodile along a river: eat piranhas from the front, dodge trunks and stones.\n"
    "\n"
    "  --data-dir DIR   read the game's pictures and sounds from DIR\n"
    "  --scores FILE    keep the high-score table in FILE\n"
    "  --nosound        play silently, without opening an audio device\n"
    "  --fullscreen     start in fullscreen (F11 switches; the choice is remembered)\n"
    "  --window         start in a window\n"
    "  --no-interpolation  draw only the ticks' own pictures, 50 a second, never between them\n"
    "  --fps            print the frames drawn per second, once a second\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Keys: arrows swim, Right Ctrl (or Space in a game) dives, Pause (or P in a game)\n"
    "pauses, Enter starts a game, Escape goes back, F11 toggles fullscreen, M mutes, - and +\n"
    "set the volume. A gamepad works too: stick or d-pad swims, A dives, Start starts or\n"
    "pauses, Back goes back.\n"
    "\n"
    "Environment: ZATHROWE_DATA (the data folder), ZATHROWE_SCORES (the high-score file),\n"
    "XDG_DATA_HOME (default ~/.local/share: scores in zathrowe/hiscores.dat there),\n"
    "XDG_CONFIG_HOME (default ~/.config: settings in zathrowe/settings there).\n";

const char *usageText() { return UsageText; }

// An option that takes a value: the value, or nullptr when the command line ends first.
static const char *valueAfter(int argc, char **argv, int &i)
{
    if (i + 1 >= argc)
        return nullptr;
    return argv[++i];
}

static bool takeValue(int argc, char **argv, int &i, std::string &into, std::string &error)
{
    const char *flag = argv[i];
    const char *value = valueAfter(argc, argv, i);
    if (!value || value[0] == '\0') {
        error = std::string("option ") + flag + " needs a value";
        return false;
    }
    into = value;
    return true;
}

bool parseGameOptions(int argc, char **argv, GameOptions &options, std::string &error)
{
    options = GameOptions{};
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--help") == 0)
            options.showHelp = true;
        else if (std::strcmp(arg, "--version") == 0)
            options.showVersion = true;
        else if (std::strcmp(arg, "--nosound") == 0)
            options.noSound = true;
        else if (std::strcmp(arg, "--fullscreen") == 0)
            options.screen = ScreenFullscreen;
        else if (std::strcmp(arg, "--window") == 0)
            options.screen = ScreenWindow;
        else if (std::strcmp(arg, "--no-interpolation") == 0)
            options.noInterpolation = true;
        else if (std::strcmp(arg, "--fps") == 0)
            options.showFps = true;
        else if (std::strcmp(arg, "--data-dir") == 0) {
            if (!takeValue(argc, argv, i, options.dataDir, error))
                return false;
        } else if (std::strcmp(arg, "--scores") == 0) {
            if (!takeValue(argc, argv, i, options.scoresFile, error))
                return false;
        } else {
            error = std::string("unknown option ") + arg;
            return false;
        }
    }
    return true;
}
