// Helpers shared by the test programs: temporary folders and paths of the source tree.
#pragma once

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
void writeWholeFile(const std::string &path, const std::string &bytes);
