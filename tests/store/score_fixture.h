// Shared set-up of the high-score tests: a fresh table in a temporary folder, score files worked
// out independently of the store, and child processes for what may hang or needs another user.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/store.h"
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
