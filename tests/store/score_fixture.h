// Shared set-up of the store's file tests: a fresh table in a temporary folder, score files worked
// out independently of the store, child processes for what may hang, needs another user or is
// killed halfway, and the environment as a test wants it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "store/store_local.h"
#include "support/test_support.h"

struct HighScores : ::testing::Test {
    TempDir dir;
    ScopedWorkingDir inDir{dir.path};

    void SetUp() override;
    void TearDown() override;
};

HighScoreTable tableOf(const std::vector<uint32_t> &scores); // rows told apart by their names
std::vector<uint32_t> scoresOf(const HighScoreTable &table);
std::string plainBytes(const HighScoreTable &table);
uint32_t checksumOf(const std::string &bytes);
std::string fileBytesOf(const HighScoreTable &table);
bool sameTable(const HighScoreTable &a, const HighScoreTable &b);
std::vector<std::string> filesIn(const std::string &folder); // sorted
std::string nameOf(const HighScoreEntry &entry);

// Runs `body` in a forked child and gives its exit status, or 128 + the signal that ended it. A
// child still running after ChildTimeLimitSeconds is ended by SIGALRM, so a hang fails the test
// instead of stalling it.
constexpr unsigned ChildTimeLimitSeconds = 30;
int runInChild(const std::function<int()> &body);

// Counts failed checks inside a child, saying on standard error which ones failed.
struct ChildChecks {
    int failures = 0;
    void check(bool passed, const std::string &what);
};

constexpr uid_t NobodyId = 65534;
// Root reads and writes whatever the modes say: tests of files refused to their owner run the
// game as nobody in a child when they run as root.
bool becomeNobody();

// Sets an environment variable for one scope and puts back what was there.
struct ScopedVariable {
    std::string name;
    bool wasSet;
    std::string previous;
    ScopedVariable(const char *variable, const char *value);
    ~ScopedVariable();
};

mode_t modeOf(const std::string &path); // lstat's: a link is a link; 0 when there is nothing
// The names in a folder that start with fileName and a dot, as a save's temporaries do.
std::vector<std::string> temporariesIn(const std::string &folder, const std::string &fileName);

// Kills a child that saves without end `kills` times, each after a delay drawn from a fixed
// seed so that a failure replays the same kills. `save` gets the number of the save it makes,
// so that saves can alternate what they write; after each kill `check` looks at what is left.
// Stops at the first fatal failure.
void killSavesHalfway(int kills, const std::function<void(unsigned save)> &save,
                      const std::function<void(int kill)> &check);

// The desktop's way of running a save beside the game: a thread of its own.
void onOwnThread(std::function<void()> job);
