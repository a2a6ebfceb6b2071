// The command line, read before SDL starts and before the data check, so that --help and
// --version work without a display and a wrong option costs nothing.
#include <cstring>
#include <string>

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
    "  --replay FILE    watch the replay in FILE\n"
    "  --verify-replay FILE  check the replay in FILE with no window and no sound:\n"
    "                   status 0 when it ends as recorded, else 1 and why\n"
    "  --record FILE    write each game's replay to FILE too (the last game wins);\n"
    "                   a FILE that holds something else than a replay is refused\n"
    "  --record-over FILE  the same, replacing whatever FILE holds\n"
    "  --no-interpolation  draw only the ticks' own pictures, 50 a second, never between them\n"
    "  --fps            print the frames drawn per second, once a second\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "Keys: arrows swim, Right Ctrl (or Space in a game) dives, Pause (or P in a game)\n"
    "pauses, Enter starts a game, Escape goes back, F11 toggles fullscreen, M mutes, - and +\n"
    "set the volume, C opens the controls screen and S the score table (on the title). A\n"
    "gamepad works too: stick or d-pad swims, A dives, Start starts, pauses or confirms a\n"
    "name, Back goes back, Y opens the controls screen, X the score table. In name entry the\n"
    "pad's up and down step through the letters,\n"
    "right or A moves on, left takes a letter back, Start confirms.\n"
    "\n"
    "Controls: the controls screen rebinds any action to a key or pad button and saves it at\n"
    "once. The [controls] part of the settings file holds the same, one line per action,\n"
    "keys by SDL's names: \"dive = x, right ctrl\", \"pad dive = b\". The actions, one a line\n"
    "after the help, are named as the file names them.\n"
    "Replays: on the score list, 1 to 8 play that row's game again; while a replay\n"
    "plays, Space or P pauses, Right and Left set the speed (1/4x to 4x), Escape ends it.\n"
    "\n"
    "Environment: ZATHROWE_DATA (the data folder), ZATHROWE_SCORES (the high-score file),\n"
    "XDG_DATA_HOME (default ~/.local/share: scores in zathrowe/hiscores.dat there,\n"
    "replays in zathrowe/replays: last.zrp for the last game, one for each row),\n"
    "XDG_CONFIG_HOME (default ~/.config: settings in zathrowe/settings there).\n";

// The actions' names come from the table the settings file is read by, one a line: some are
// two words, and a list with spaces between them would not say where one ends.
static std::string actionLines()
{
    std::string lines = "\nActions:\n";
    for (const ControlActionInfo &action : actionRows)
        lines += std::string("  ") + action.name + "\n";
    return lines;
}

const char *usageText()
{
    static const std::string text = UsageText + actionLines();
    return text.c_str();
}

static bool takeValue(int argc, char **argv, int &i, std::string &into, std::string &error);

// The replay options; false with no error for an argument that is none of them.
static bool takeReplayOption(int argc, char **argv, int &i, GameOptions &options,
                             std::string &error)
{
    const char *arg = argv[i];
    if (std::strcmp(arg, "--replay") == 0)
        return takeValue(argc, argv, i, options.replayFile, error);
    if (std::strcmp(arg, "--verify-replay") == 0)
        return takeValue(argc, argv, i, options.verifyFile, error);
    if (std::strcmp(arg, "--record") == 0)
        return takeValue(argc, argv, i, options.recordFile, error);
    if (std::strcmp(arg, "--record-over") == 0) {
        options.recordOver = true;
        return takeValue(argc, argv, i, options.recordFile, error);
    }
    return false;
}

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
        } else if (!takeReplayOption(argc, argv, i, options, error)) {
            if (!error.empty())
                return false;
            error = std::string("unknown option ") + arg;
            return false;
        }
    }
    return true;
}
