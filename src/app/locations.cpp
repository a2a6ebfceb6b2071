// Where this run finds its data and keeps its scores: the command line first, then the
// environment, then the installed layout, then the working folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "app/app.h"

static bool isFolder(const std::string &path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of the running program, from the kernel rather than argv[0], which may be a bare
// name found on the PATH or a link.
static std::string programFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", &path[0], path.size() - 1);
    if (length <= 0)
        return "";
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

static std::vector<std::string> dataFolderCandidates(const GameOptions &options)
{
    // A folder the player named is the only one tried: falling back to another would play
    // with data they did not ask for.
    if (!options.dataDir.empty())
        return {options.dataDir};
    const char *fromEnvironment = std::getenv("ZATHROWE_DATA");
    if (fromEnvironment && fromEnvironment[0] != '\0')
        return {fromEnvironment};
    std::vector<std::string> candidates;
    const std::string program = programFolder();
    if (!program.empty())
        candidates.push_back(program + "/" + ZATHROWE_DATA_FROM_PROGRAM);
    candidates.push_back("./data");
    return candidates;
}

bool findDataFolder(const GameOptions &options, std::string &report)
{
    const std::vector<std::string> candidates = dataFolderCandidates(options);
    for (const std::string &folder : candidates) {
        if (isFolder(folder)) {
            setDataFolder(folder);
            return true;
        }
    }
    report = DataNotFoundMessage;
    report += "\nLooked in:";
    for (const std::string &folder : candidates)
        report += "\n" + folder;
    return false;
}

void chooseScoreFile(const GameOptions &options)
{
    std::string why;
    const std::string path = chooseHighScorePath(options.scoresFile, why);
    setHighScorePath(path);
    if (path.empty())
        warnScoresNotSaved(why);
}
