// Helpers shared by the test programs.
#include "support/test_support.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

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
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

ScopedWorkingDir::ScopedWorkingDir(const std::string &path)
{
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer) || chdir(path.c_str()) != 0)
        throw std::runtime_error("test support: cannot change the working folder");
    previous = buffer;
}

ScopedWorkingDir::~ScopedWorkingDir()
{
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

void writeWholeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("test support: cannot write " + path);
}

std::string caseName(const std::string &what)
{
    std::string name;
    for (const char c : what)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}
