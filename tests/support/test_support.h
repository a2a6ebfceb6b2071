// Helpers shared by the test programs: temporary folders and paths of the source tree.
#pragma once

#include <cstdint>
#include <string>

// A fresh empty folder under the system's temporary folder, removed with its contents on
// destruction.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string file(const std::string &name) const { return path + "/" + name; }
};

// Changes the working directory for the lifetime of the record and changes it back after.
struct ScopedWorkingDir {
    std::string previous;
    explicit ScopedWorkingDir(const std::string &path);
    ~ScopedWorkingDir();
};

std::string sourcePath(const std::string &relative); // below the repository root
// A case's words as a parameterised test's name: letters and digits, the rest as '_'.
std::string caseName(const std::string &what);
std::string readWholeFile(const std::string &path);

// A known game of tests/known_games (found by scripts/find-known-games.sh): its seed, its key
// script's text, and how it ends. A name not in the table is a failed test, not a crash.
struct KnownGame {
    uint32_t seed = 0;
    std::string keys;
    long endTick = 0;     // of its game over
    std::string endState; // nameEntry or scoreList
    uint32_t score = 0;
};
KnownGame knownGame(const std::string &name);

// What --verify-replay prints for a reference replay of tests/replays (expected.txt, written by
// scripts/record-replays.sh).
struct ReferenceOutcome {
    uint32_t score = 0;
    uint32_t ticks = 0;
};
ReferenceOutcome referenceOutcome(const std::string &file);
void writeWholeFile(const std::string &path, const std::string &bytes);

// Another program's lock on a folder: a child process takes flock's exclusive lock on it and
// holds it until release() or the record's end, as `flock FOLDER -c 'sleep ...'` would.
struct HeldFolderLock {
    int pid = -1;
    int releaseFd = -1; // closing it lets the child go
    explicit HeldFolderLock(const std::string &folder);
    ~HeldFolderLock();
    HeldFolderLock(const HeldFolderLock &) = delete;
    HeldFolderLock &operator=(const HeldFolderLock &) = delete;
    void release();
};
