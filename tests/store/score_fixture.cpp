// Shared set-up of the store's file tests.
#include "store/score_fixture.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Puts every piece of store state these tests touch back to a known start. The file name is
// relative and the working folder is the temporary one, so the table lands there. Memory holds an
// empty table with no name entry under way, saves go through writeAllBytes, no refusal is kept,
// and the run and its once-said messages start afresh.
void HighScores::SetUp()
{
    setHighScorePath(HighScoreFileName);
    scoreBook.highScores = HighScoreTable{};
    scoreBook.newEntryIndex = 0;
    scoreBook.nameLength = 0;
    std::memset(scoreBook.nameLetters, 0, sizeof scoreBook.nameLetters);
    scoreFileWriter = writeAllBytes;
    scoreBook.scoreFileRefusal.clear();
    scoreRun = ScoreRun{}; // each test is a run of its own
    messagesSaid = OncePerRunMessages{};
    unnamedTemporaries = true;
}

// Undoes what a test may have swapped, such as a writer hook, a path or the kind of temporary, so
// tests that run after this suite meet the defaults.
void HighScores::TearDown()
{
    setHighScorePath(HighScoreFileName);
    scoreFileWriter = writeAllBytes;
    scoreBook.scoreFileRefusal.clear();
    scoreRun = ScoreRun{};
    unnamedTemporaries = true;
}

// Fills rows from the top in the order given, without sorting, and names row n with the single
// letter 'a' + n: {800, 700} gives 800 'a', then 700 'b', then zero rows. The list must not be
// longer than the table.
HighScoreTable tableOf(const std::vector<uint32_t> &scores)
{
    HighScoreTable table{};
    for (size_t row = 0; row < scores.size(); ++row) {
        table.rows[row].score = scores[row];
        table.rows[row].name[0] = static_cast<uint8_t>('a' + row);
    }
    return table;
}

std::vector<uint32_t> scoresOf(const HighScoreTable &table)
{
    std::vector<uint32_t> scores;
    for (const HighScoreEntry &entry : table.rows)
        scores.push_back(entry.score);
    return scores;
}

// The plain table as the file lays it out, worked out here independently of the store.
std::string plainBytes(const HighScoreTable &table)
{
    // Each row is its score as four little-endian bytes followed by all NameBytes of its name: a
    // score of 258 becomes 02 01 00 00.
    std::string bytes;
    for (const HighScoreEntry &entry : table.rows) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(entry.score >> (8 * i));
        bytes.append(reinterpret_cast<const char *>(entry.name), NameBytes);
    }
    return bytes;
}

uint32_t checksumOf(const std::string &bytes)
{
    Crc32 table;
    buildCrcTable(table);
    return crcOfBuffer(table, bytes.data(), bytes.size());
}

std::string fileBytesOf(const HighScoreTable &table)
{
    // The checksum covers the plain bytes before masking. Then the first HighScoreTableBytes bytes
    // are XORed with highScoreMask, and the checksum is appended, little-endian and unmasked.
    std::string bytes = plainBytes(table);
    uint32_t crc = checksumOf(bytes);
    for (int i = 0; i < HighScoreTableBytes; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ highScoreMask[i]);
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>(crc >> (8 * i));
    return bytes;
}

// Compares scores and every name byte row by row, through the layout plainBytes gives.
bool sameTable(const HighScoreTable &a, const HighScoreTable &b)
{
    return plainBytes(a) == plainBytes(b);
}

std::vector<std::string> filesIn(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string nameOf(const HighScoreEntry &entry)
{
    return std::string(reinterpret_cast<const char *>(entry.name), NameBytes);
}

int runInChild(const std::function<int()> &body)
{
    // Flushing before fork keeps buffered output from being written by both processes. The child
    // flushes again and leaves with _exit, so no exit handlers or test teardown run twice. A
    // failed fork or wait gives -1.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        alarm(ChildTimeLimitSeconds);
        const int status = body();
        std::fflush(nullptr);
        _exit(status);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void ChildChecks::check(bool passed, const std::string &what)
{
    if (passed)
        return;
    ++failures;
    std::fprintf(stderr, "child check failed: %s\n", what.c_str());
}

bool becomeNobody()
{
    // Groups go first while the process is still root, since after setuid it may no longer change
    // them. The last test confirms the effective user really changed.
    return setgroups(0, nullptr) == 0 && setgid(NobodyId) == 0 && setuid(NobodyId) == 0 &&
           geteuid() == NobodyId;
}

ScopedVariable::ScopedVariable(const char *variable, const char *value) : name(variable)
{
    // wasSet tells an empty value from no variable, so the destructor puts back an empty one
    // rather than removing it. A null value unsets the variable for the scope.
    const char *old = std::getenv(variable);
    wasSet = old != nullptr;
    previous = old ? old : "";
    if (value)
        setenv(variable, value, 1);
    else
        unsetenv(variable);
}

ScopedVariable::~ScopedVariable()
{
    if (wasSet)
        setenv(name.c_str(), previous.c_str(), 1);
    else
        unsetenv(name.c_str());
}

mode_t modeOf(const std::string &path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

std::vector<std::string> temporariesIn(const std::string &folder, const std::string &fileName)
{
    std::vector<std::string> names;
    for (const std::string &name : filesIn(folder))
        if (name.rfind(fileName + ".", 0) == 0)
            names.push_back(name);
    return names;
}

void killSavesHalfway(int kills, const std::function<void(unsigned save)> &save,
                      const std::function<void(int kill)> &check)
{
    constexpr int LongestDelayMicroseconds = 3000;
    std::mt19937 delays(20240517u);
    std::uniform_int_distribution<int> delayMicroseconds(0, LongestDelayMicroseconds);
    for (int kill = 0; kill < kills; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves its save loop; only SIGKILL ends it.
            for (unsigned number = 0;; ++number)
                save(number);
        }
        usleep(static_cast<useconds_t>(delayMicroseconds(delays)));
        ::kill(child, SIGKILL);
        // Waiting reaps the child, so check sees the folder only after every write it made is
        // over. An ASSERT inside check returns from check alone, hence the HasFatalFailure test
        // after it.
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        check(kill);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

void onOwnThread(std::function<void()> job) { std::thread(std::move(job)).detach(); }
