// The command line, read before SDL starts and before the data check, so that --help and
// --version work without a display and a wrong option costs nothing.
#include <cstring>
#include <string>

#include "app/app.h"
#include "store/store.h"

// The fixed text before the list of actions; usageText puts actionLines between it and UsageTail.
static const char UsageHead[] =
    "Usage: zathrowe [OPTION]...\n"
    "A crocodile on a river: eat piranhas from the front, dodge trunks and stones.\n"
    "\n"
    "Options:\n"
    "  --data-dir DIR        read the game's pictures and sounds from DIR\n"
    "  --scores FILE         keep the high-score table in FILE\n"
    "  --nosound             play silently, without opening an audio device\n"
    "  --fullscreen          start in fullscreen (the choice is remembered)\n"
    "  --window              start in a window\n"
    "  --replay FILE         watch the replay in FILE\n"
    "  --verify-replay FILE  check the replay in FILE with no window and no sound:\n"
    "                          exit status 0 when it ends as recorded, else 1 and why\n"
    "  --record FILE         write every game's replay to FILE too (the last wins);\n"
    "                          (refused if FILE holds something else)\n"
    "  --record-over FILE    the same, replacing whatever FILE holds\n"
    "  --no-interpolation    draw only the ticks' own pictures, 50 a second\n"
    "  --fps                 print the frames drawn per second, once a second\n"
    "  --server URL          use the world's score table at URL for this run, over\n"
    "                          the settings' [online] server; games go there only\n"
    "                          when the player says\n"
    "  --help                show this help and exit\n"
    "  --version             show the version and exit\n"
    "\n"
    "Actions, with their default keys and pad buttons:\n";

static const char UsageTail[] =
    "The d-pad and the left stick always swim. In name entry the letters, Space\n"
    "and Backspace type; from a pad, up and down step through the letters, right\n"
    "or A moves on, left takes a letter back and Start confirms.\n"
    "\n"
    "Replays: on the score list, 1 to 8 play that row's game again; while a replay\n"
    "plays, pause holds it, right and left set the speed (1/4x to 4x), back ends it.\n"
    "\n"
    "Controls: the controls screen rebinds any action to a key or pad button and\n"
    "saves it at once. The [controls] part of the settings file holds the same, one\n"
    "line an action, named as above and keys as SDL names them:\n"
    "  dive = x, right ctrl\n"
    "  pad dive = b\n"
    "\n"
    "Environment:\n"
    "  ZATHROWE_DATA         the data folder\n"
    "  ZATHROWE_SCORES       the high-score file\n"
    "  XDG_DATA_HOME         default ~/.local/share: the scores in\n"
    "                          zathrowe/hiscores.dat, replays in zathrowe/replays\n"
    "                          (last.zrp, and one a row)\n"
    "  XDG_CONFIG_HOME       default ~/.config: the settings in zathrowe/settings\n";

// Two spaces of indent plus a name padded out to this column; the resize that pads also cuts, so a
// name longer than 22 characters would lose its end.
constexpr size_t UsageNameColumn = 24; // where the options' and actions' words start

// One action a line, from the table the settings file is read by: some names are two words,
// and the defaults beside them come from the same row, so the help cannot fall out of step.
static std::string actionLine(const ControlActionInfo &action)
{
    std::string line = std::string("  ") + action.name;
    line.resize(UsageNameColumn, ' ');
    std::string keys;
    // Null entries in defaultKeys are skipped, and the rest are joined with commas. For example,
    // keys {"x", "right ctrl"} and pad button b give "x, right ctrl; pad b".
    for (const char *key : action.defaultKeys)
        if (key != nullptr)
            keys += (keys.empty() ? "" : ", ") + std::string(key);
    // An action with no default key still reads cleanly: "pad b" has no leading semicolon.
    if (action.defaultPadButton != NoPadButton)
        keys += (keys.empty() ? "pad " : "; pad ") + padButtonName(action.defaultPadButton);
    return line + keys + "\n";
}

static std::string actionLines()
{
    std::string lines;
    for (const ControlActionInfo &action : actionRows)
        lines += actionLine(action);
    // The blank line after the last action keeps UsageTail's first paragraph apart from the list.
    return lines + "\n";
}

const char *usageText()
{
    // A function-local static is built once, on the first call, so the pointer returned stays
    // valid for the rest of the run.
    static const std::string text = UsageHead + actionLines() + UsageTail;
    return text.c_str();
}

// Declared ahead because takeReplayOption, defined before it, calls it.
static bool takeValue(int argc, char **argv, int &i, std::string &into, std::string &error);

// The replay options; false with no error for an argument that is none of them.
static bool takeReplayOption(int argc, char **argv, int &i, GameOptions &options,
                             std::string &error)
{
    // True when the option and its value were taken. False with an error when the value is
    // missing. False with the error left empty when the argument is not a replay option, and then
    // parseGameOptions calls it unknown.
    const char *arg = argv[i];
    if (std::strcmp(arg, "--replay") == 0)
        return takeValue(argc, argv, i, options.replayFile, error);
    if (std::strcmp(arg, "--verify-replay") == 0)
        return takeValue(argc, argv, i, options.verifyFile, error);
    if (std::strcmp(arg, "--record") == 0)
        return takeValue(argc, argv, i, options.recordFile, error);
    // recordOver is set before the value is checked, but a missing value fails the whole parse
    // anyway.
    if (std::strcmp(arg, "--record-over") == 0) {
        options.recordOver = true;
        return takeValue(argc, argv, i, options.recordFile, error);
    }
    return false;
}

// An option that takes a value: the value, or nullptr when the command line ends first.
static const char *valueAfter(int argc, char **argv, int &i)
{
    // With the flag as the last argument, i is left unchanged and the caller reports the missing
    // value.
    if (i + 1 >= argc)
        return nullptr;
    // Advancing i here makes the caller's loop step past the value, so the value is never read as
    // an option.
    return argv[++i];
}

static bool takeValue(int argc, char **argv, int &i, std::string &into, std::string &error)
{
    const char *flag = argv[i];
    const char *value = valueAfter(argc, argv, i);
    // An empty value, such as --scores "", is refused the same way as an absent one.
    if (!value || value[0] == '\0') {
        error = std::string("option ") + flag + " needs a value";
        return false;
    }
    into = value;
    return true;
}

bool parseGameOptions(int argc, char **argv, GameOptions &options, std::string &error)
{
    // The options start from their defaults on every call. After that, a later flag overrides an
    // earlier one: --fullscreen --window ends in a window, and a repeated value option keeps its
    // last value.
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
        } else if (std::strcmp(arg, "--server") == 0) {
            if (!takeValue(argc, argv, i, options.server, error))
                return false;
            // The address is checked only after it has been taken. The echoed text is cut to
            // MaxServerUrlBytes so that a huge argument cannot swell the message.
            if (!serverUrlAcceptable(options.server)) {
                error = "option --server needs an http:// or https:// address, not " +
                        options.server.substr(0, MaxServerUrlBytes);
                return false;
            }
        } else if (!takeReplayOption(argc, argv, i, options, error)) {
            // A non-empty error here means a replay option lacked its value, and that message is
            // kept instead of "unknown option".
            if (!error.empty())
                return false;
            error = std::string("unknown option ") + arg;
            return false;
        }
    }
    // --help and --version do not stop the loop, so an unknown option after them still fails the
    // parse.
    return true;
}
