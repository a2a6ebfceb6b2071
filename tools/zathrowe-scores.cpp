// zathrowe-scores: prints a high-score file and whether it is intact, judged as the game judges it.
// Usage: zathrowe-scores [--scores FILE] | zathrowe-scores --help; the file is chosen as the game
// chooses it: FILE, else $ZATHROWE_SCORES, else hiscores.dat in the user's data folder
// ($XDG_DATA_HOME/zathrowe or
// ~/.local/share/zathrowe).
// Output: "valid" or "invalid", then one line per row: "ROW SCORE NAME" with "-" for an empty
// name and "_" for a space; the rows are the table the game would play with. Exits 0 for an
// intact file; 1 for a damaged one (a wrong checksum, or not exactly 132 bytes, with a line on
// standard error saying what the game does with it) and, with a message instead of rows, for one
// the game cannot read (missing, unreadable, not a regular file, a link it will not follow) and
// when standard output cannot be written; 2 for wrong arguments.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "store/store.h"

static constexpr int IntactExit = 0;
static constexpr int DamagedExit = 1;
static constexpr int UnreadableExit = 1;
static constexpr int UsageExit = 2;
static constexpr const char *ToolName = "zathrowe-scores";
static constexpr const char *Usage = "usage: zathrowe-scores [--scores FILE]\n";

static bool parseArguments(int argc, char **argv, std::string &option, bool &showHelp)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            showHelp = true;
        else if (std::strcmp(argv[i], "--scores") == 0 && i + 1 < argc && argv[i + 1][0] != '\0')
            option = argv[++i];
        else
            return false;
    }
    return true;
}

// Whitespace-free, so that each row splits into three fields.
static std::string nameField(const HighScoreEntry &entry)
{
    std::string name = nameAsText(entry, '_');
    return name.empty() ? "-" : name;
}

int main(int argc, char **argv)
{
    std::string option;
    bool showHelp = false;
    if (!parseArguments(argc, argv, option, showHelp)) {
        std::fputs(Usage, stderr);
        return UsageExit;
    }
    if (showHelp) {
        std::fputs(Usage, stdout);
        return finishStandardOutput(ToolName, 0);
    }
    std::string why;
    const std::string path = chooseHighScorePath(option, why);
    if (path.empty()) {
        std::fprintf(stderr, "zathrowe-scores: no score file: %s\n", why.c_str());
        return UnreadableExit;
    }
    const ScoreFileReading reading = readHighScoreFile(path);
    if (reading.state == ScoreFileAbsent) {
        std::fprintf(stderr, "zathrowe-scores: cannot read %s: %s\n", path.c_str(),
                     std::strerror(ENOENT));
        return UnreadableExit;
    }
    if (reading.state == ScoreFileUnusable) {
        std::fprintf(stderr, "zathrowe-scores: %s\n", reading.why.c_str());
        return UnreadableExit;
    }
    const bool valid = reading.checksumMatches && reading.length == HighScoreFileBytes;
    // In the game's words: what it says when it leaves the file alone, or what it does with it.
    if (!reading.notATable.empty())
        std::fprintf(stderr, "zathrowe-scores: %s\n", reading.notATable.c_str());
    else if (!valid)
        std::fprintf(stderr,
                     "zathrowe-scores: %s is damaged: the game keeps it aside as %s%s and begins a "
                     "new table\n",
                     path.c_str(), path.c_str(), DamagedScoreFileSuffix);
    std::printf("%s\n", valid ? "valid" : "invalid");
    for (int row = 0; row < HighScoreRows; ++row)
        std::printf("%d %u %s\n", row, static_cast<unsigned>(reading.table.rows[row].score),
                    nameField(reading.table.rows[row]).c_str());
    return finishStandardOutput(ToolName, valid ? IntactExit : DamagedExit);
}
