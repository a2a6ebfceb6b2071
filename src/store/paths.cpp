// Where the game's files are: one home for the data folder and the high-score file.
#include "store/store.h"

static std::string &dataFolderSetting()
{
    static std::string folder = "./data";
    return folder;
}

static std::string &highScorePathSetting()
{
    static std::string path = "hiscores.dat";
    return path;
}

const std::string &dataFolder() { return dataFolderSetting(); }

void setDataFolder(const std::string &folder) { dataFolderSetting() = folder; }

std::string dataFilePath(const char *fileName)
{
    return dataFolder() + "/" + fileName;
}

const std::string &highScorePath() { return highScorePathSetting(); }

void setHighScorePath(const std::string &path) { highScorePathSetting() = path; }
