// Helpers shared by the test programs.
#include "support/test_support.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// mkdtemp replaces the trailing XXXXXX in place with a unique name, so the pattern must be a
// writable string.
TempDir::TempDir()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zathrowe-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("test support: cannot make a temporary folder");
    path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Owner permissions are added back first, so a folder that a test made read-only can still be
    // emptied. The error_code overloads keep the destructor from throwing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

ScopedWorkingDir::ScopedWorkingDir(const std::string &path)
{
    char buffer[PATH_MAX];
    // getcwd runs before chdir, so previous holds the folder to return to. A current path longer
    // than PATH_MAX makes the constructor throw.
    if (!getcwd(buffer, sizeof buffer) || chdir(path.c_str()) != 0)
        throw std::runtime_error("test support: cannot change the working folder");
    previous = buffer;
}

ScopedWorkingDir::~ScopedWorkingDir()
{
    // A destructor cannot throw, and later relative paths would resolve in the wrong folder, so a
    // failed return ends the program.
    if (chdir(previous.c_str()) != 0)
        std::abort();
}

std::string sourcePath(const std::string &relative)
{
    return std::string(ZATHROWE_SOURCE_DIR) + "/" + relative;
}

std::string readWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

KnownGame knownGame(const std::string &name)
{
    std::istringstream table(readWholeFile(sourcePath("tests/known_games/games.txt")));
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string first;
        KnownGame game;
        // Fields are separated by whitespace, as in "name 123 993 nameEntry 10": name, seed, end
        // tick, end state, score. The && chain skips lines with another name or with too few
        // fields.
        if (fields >> first && first == name &&
            fields >> game.seed >> game.endTick >> game.endState >> game.score) {
            game.keys = readWholeFile(sourcePath("tests/known_games/" + name + ".keys"));
            return game;
        }
    }
    throw std::runtime_error("no known game " + name + " in tests/known_games/games.txt");
}

// Lines of the form "row.zrp: score 10 in 993 ticks, as recorded".
ReferenceOutcome referenceOutcome(const std::string &file)
{
    std::istringstream expected(readWholeFile(sourcePath("tests/replays/expected.txt")));
    std::string line;
    while (std::getline(expected, line)) {
        ReferenceOutcome outcome;
        std::string in;
        std::istringstream fields(line);
        std::string name, scoreWord, ticksWord;
        // For the example line the fields read "row.zrp:", "score", 10, "in", 993 and "ticks,".
        // The last word is not checked.
        if (fields >> name && name == file + ":" &&
            fields >> scoreWord >> outcome.score >> in >> outcome.ticks >> ticksWord &&
            scoreWord == "score" && in == "in")
            return outcome;
    }
    throw std::runtime_error("no line for " + file + " in tests/replays/expected.txt");
}

void writeWholeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("test support: cannot write " + path);
}

HeldFolderLock::HeldFolderLock(const std::string &folder)
{
    int held[2], hold[2];
    if (pipe(held) != 0 || pipe(hold) != 0)
        return;
    pid = fork();
    if (pid == 0) {
        // The child must drop its copy of hold's write end, or its read loop below would never see
        // end of file.
        close(held[0]);
        close(hold[1]);
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || flock(fd, LOCK_EX) != 0)
            _exit(1);
        const char ready = 'l';
        if (write(held[1], &ready, 1) != 1)
            _exit(1);
        char ignored;
        // Holds the lock until every write end of hold is closed. _exit then closes fd, which
        // drops the lock.
        while (read(hold[0], &ignored, 1) > 0) {
        }
        _exit(0);
    }
    // Without closing the parent's copy of held's write end, the read below would block forever if
    // the child exited without the lock.
    close(held[1]);
    close(hold[0]);
    releaseFd = hold[1];
    char ready = 0;
    if (read(held[0], &ready, 1) != 1 || ready != 'l')
        release(); // no lock to be had: the tests that need it fail on their own checks
    close(held[0]);
}

void HeldFolderLock::release()
{
    if (releaseFd >= 0)
        close(releaseFd);
    releaseFd = -1;
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    pid = -1;
}

HeldFolderLock::~HeldFolderLock() { release(); }

std::string caseName(const std::string &what)
{
    std::string name;
    // The cast keeps bytes above 127 from reaching isalnum as negative values.
    for (const char c : what)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
