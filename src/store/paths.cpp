// Where the game's files are: one home for the data folder and the high-score file, and the
// per-user folders they default to.
#include "store/store_local.h"

#include <cstdio>
#include <cstdlib>

OncePerRunMessages messagesSaid;

// Made on first use: the command line sets it before any other file asks.
static std::string &dataFolderSetting()
{
    static std::string folder = "./data";
    return folder;
}

// Made on first use, as the data folder.
static std::string &highScorePathSetting()
{
    static std::string path = "hiscores.dat";
    return path;
}

const std::string &dataFolder() { return dataFolderSetting(); }

void setDataFolder(const std::string &folder) { dataFolderSetting() = folder; }

std::string dataFilePath(const char *fileName) { return dataFolder() + "/" + fileName; }

std::string dataFilePathOf(DataFileId file) { return dataFilePath(dataFileTable[file].name); }

const std::string &highScorePath() { return highScorePathSetting(); }

void setHighScorePath(const std::string &path) { highScorePathSetting() = path; }

static bool isAbsolute(const char *path) { return path && path[0] == '/'; }

std::string userFolder(const char *variable, const char *belowHome, std::string &why)
{
    const char *chosen = std::getenv(variable);
    if (isAbsolute(chosen))
        return std::string(chosen) + "/" + GameFolderName;
    // A relative value is to be ignored, as if it were unset.
    const char *home = std::getenv("HOME");
    if (isAbsolute(home))
        return std::string(home) + "/" + belowHome + "/" + GameFolderName;
    why = std::string("neither ") + variable + " nor HOME names an absolute folder";
    return "";
}

std::string chooseHighScorePath(const std::string &option, std::string &why)
{
    if (!option.empty())
        return option;
    const char *fromEnvironment = std::getenv("ZATHROWE_SCORES");
    if (fromEnvironment && fromEnvironment[0] != '\0')
        return fromEnvironment;
    const std::string folder = userFolder("XDG_DATA_HOME", ".local/share", why);
    return folder.empty() ? "" : folder + "/" + HighScoreFileName;
}

void warnScoresNotSaved(const std::string &why)
{
    if (messagesSaid.scoresNotSaved)
        return;
    messagesSaid.scoresNotSaved = true;
    std::fprintf(stderr, "zathrowe: high scores will not be saved: %s\n", why.c_str());
}

void warnDamagedScoresKept(const std::string &path, const std::string &copy)
{
    if (messagesSaid.damagedScoresKept)
        return;
    messagesSaid.damagedScoresKept = true;
    std::fprintf(
        stderr,
        "zathrowe: the high-score file %s was damaged: kept it as %s and began a new table\n",
        path.c_str(), copy.c_str());
}
