// Where this run finds its data and keeps its scores: the command line first, then the
// environment, then the installed layout, then the working folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app.h"

static bool isFolder(const std::string &path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

static constexpr const char *ProgramLink = "/proc/self/exe";

// The folder of the running program, from the kernel rather than argv[0], which may be a bare
// name found on the PATH or a link; empty, with the reason, where /proc is not mounted or hidden.
static std::string programFolder(std::string &why)
{
    std::string path(4096, '\0');
    const ssize_t length = readlink(ProgramLink, &path[0], path.size() - 1);
    if (length <= 0) {
        why = std::string("cannot read ") + ProgramLink + ": " +
              (length < 0 ? std::strerror(errno) : "empty");
        return "";
    }
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        why = std::string(ProgramLink) + " leads to " + path + ", which is no path";
        return "";
    }
    return path.substr(0, slash);
}

// The data folder's place from the program's folder. Kept whole among the program's constants
// (external linkage makes the compiler emit it) rather than folded into the code that builds a
// path from it, so that a look at an installed program shows which folder it trusts.
extern const char dataFromProgram[];
const char dataFromProgram[] = ZATHROWE_DATA_FROM_PROGRAM;

// The folders to look in, and why the installed one is missing from them when it could not be
// worked out: a player who installed the game must not be left wondering why it was not looked in.
static std::vector<std::string> dataFolderCandidates(const GameOptions &options,
                                                     std::string &notLookedIn)
{
    // A folder the player named is the only one tried: falling back to another would play
    // with data they did not ask for.
    if (!options.dataDir.empty())
        return {options.dataDir};
    const char *fromEnvironment = std::getenv("ZATHROWE_DATA");
    if (fromEnvironment && fromEnvironment[0] != '\0')
        return {fromEnvironment};
    std::vector<std::string> candidates;
    std::string why;
    const std::string program = programFolder(why);
    if (!program.empty())
        candidates.push_back(program + "/" + dataFromProgram);
    else
        notLookedIn = std::string("Not looked in the installed data folder, ") + dataFromProgram +
                      " from the program's folder, which is unknown: " + why;
    candidates.push_back("./data");
    return candidates;
}

bool findDataFolder(const GameOptions &options, std::string &report)
{
    std::string notLookedIn;
    const std::vector<std::string> candidates = dataFolderCandidates(options, notLookedIn);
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
    if (!notLookedIn.empty())
        report += "\n" + notLookedIn;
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
