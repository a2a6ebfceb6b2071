// The start-up check of the data files: the shipped folder passes, a damaged, shortened,
// lengthened or missing file fails after exactly the files before it, extra files do not matter.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "store/store.h"
#include "support/test_support.h"

namespace {

// The table lists exactly the files of data/, each with the CRC-32 it has now.
TEST(DataFileTable, ListsEveryShippedFileWithItsCurrentCrc)
{
    // Regenerating a data file without updating the table fails here, naming the file.
    Crc32 table;
    buildCrcTable(table);
    std::set<std::string> listed;
    for (int i = 0; i < DataFileCount; ++i) {
        const std::string name = dataFileTable[i].name;
        EXPECT_TRUE(listed.insert(name).second) << name << " listed twice";
        EXPECT_EQ(dataFilePath(name.c_str()), "./data/" + name);
        const std::string file = sourcePath("data/" + name);
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(dataFileTable[i].expectedCrc, crcOfFile(table, file.c_str()))
            << name << " changed: its expected CRC-32 is stale";
        // A missing file reads as 0xFFFFFFFF, which must never be an expected value.
        EXPECT_NE(dataFileTable[i].expectedCrc, 0xFFFFFFFFu) << name;
    }
    std::set<std::string> shipped;
    for (const auto &entry : std::filesystem::directory_iterator(sourcePath("data")))
        shipped.insert(entry.path().filename().string());
    EXPECT_EQ(listed, shipped);
}

TEST(DataFileCheck, ShippedDataPasses)
{
    ScopedWorkingDir inSource(sourcePath(""));
    EXPECT_TRUE(checkDataFiles());
    EXPECT_EQ(dataCheck.dataFilesChecked, DataFileCount);
}

// The loaders decode the very bytes that passed, each file read once: every file's bytes are
// there to be taken once, exactly as on disk, and forgotten with the rest.
TEST(DataFileCheck, KeepsTheCheckedBytesForTheLoadersToTakeOnce)
{
    ScopedWorkingDir inSource(sourcePath(""));
    ASSERT_TRUE(checkDataFiles());
    for (int i = 0; i < DataFileCount; ++i) {
        const std::string path = dataFilePath(dataFileTable[i].name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(takeCheckedDataBytes(path, bytes)) << path;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), readWholeFile(path)) << path;
        EXPECT_FALSE(takeCheckedDataBytes(path, bytes)) << path << " taken twice";
    }
    ASSERT_TRUE(checkDataFiles());
    forgetCheckedDataBytes();
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(takeCheckedDataBytes(dataFilePath("water.png"), bytes));
}

// A data folder that fails hands the loaders nothing, not even the files that passed before.
TEST(DataFileCheck, FailedCheckKeepsNoBytes)
{
    TempDir folder;
    std::filesystem::copy(sourcePath("data"), folder.file("data"));
    writeWholeFile(folder.file("data/water.png"), "not the water");
    ScopedWorkingDir inFolder(folder.path);
    ASSERT_FALSE(checkDataFiles());
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(takeCheckedDataBytes(dataFilePath("az1.png"), bytes));
}

struct Damage {
    const char *what;
    std::function<void(const std::string &data)> apply;
    bool passes;
    const char *lastRead; // the file the check stops at; nullptr: it reads them all
};

// Files the check reads up to and including the named one, in the table's order.
int filesReadUpTo(const char *name)
{
    for (int i = 0; name && i < DataFileCount; ++i)
        if (std::string(dataFileTable[i].name) == name)
            return i + 1;
    return DataFileCount;
}

void flipByte(const std::string &path, size_t at)
{
    std::string bytes = readWholeFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    writeWholeFile(path, bytes);
}

const Damage damages[] = {
    {"one bit of water.png", [](const std::string &d) { flipByte(d + "/water.png", 1000); }, false,
     "water.png"},
    {"last byte of az1.png",
     [](const std::string &d) {
         flipByte(d + "/az1.png", readWholeFile(d + "/az1.png").size() - 1);
     },
     false, "az1.png"},
    {"croco.png shortened",
     [](const std::string &d) {
         std::string bytes = readWholeFile(d + "/croco.png");
         writeWholeFile(d + "/croco.png", bytes.substr(0, bytes.size() - 1));
     },
     false, "croco.png"},
    {"a byte added to jungle.ogg",
     [](const std::string &d) {
         writeWholeFile(d + "/jungle.ogg", readWholeFile(d + "/jungle.ogg") + "x");
     },
     false, "jungle.ogg"},
    {"jungle.ogg missing", [](const std::string &d) { std::filesystem::remove(d + "/jungle.ogg"); },
     false, "jungle.ogg"},
    {"title.png replaced by a folder",
     [](const std::string &d) {
         std::filesystem::remove(d + "/title.png");
         std::filesystem::create_directory(d + "/title.png");
     },
     false, "title.png"},
    {"extra files and a high-score file",
     [](const std::string &d) {
         writeWholeFile(d + "/extra.png", "not ours");
         writeWholeFile(d + "/../hiscores.dat", std::string(132, 'h'));
     },
     true, nullptr},
};

class DamagedDataTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDataTest, FailsAtTheDamagedFileAndReadsNoFurther)
{
    TempDir folder;
    std::filesystem::copy(sourcePath("data"), folder.file("data"));
    GetParam().apply(folder.file("data"));
    ScopedWorkingDir inFolder(folder.path);
    EXPECT_EQ(checkDataFiles(), GetParam().passes) << GetParam().what;
    EXPECT_EQ(dataCheck.dataFilesChecked, filesReadUpTo(GetParam().lastRead)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Data, DamagedDataTest, ::testing::ValuesIn(damages));

// ---- the music checked when it comes (the browser fetches it after the first picture) --------

std::vector<std::string> musicNames()
{
    std::vector<std::string> names;
    for (int i = 0; i < DataFileCount; ++i)
        if (dataFileTable[i].role == DataRole::Music)
            names.push_back(dataFileTable[i].name);
    return names;
}

// A data folder as the browser has it before the music came: the rest is checked, the music's
// absence is no failure yet, and every file but the music's is ready for its loader.
TEST(LateMusicCheck, TheRestPassesWithoutTheMusicWhichIsCheckedWhenItComes)
{
    const std::vector<std::string> music = musicNames();
    ASSERT_FALSE(music.empty()) << "no row of the table is marked as music";
    TempDir folder;
    std::filesystem::copy(sourcePath("data"), folder.file("data"));
    for (const std::string &name : music)
        std::filesystem::rename(folder.file("data/" + name), folder.file(name));
    ScopedWorkingDir inFolder(folder.path);

    EXPECT_FALSE(checkDataFiles(MusicCheck::AtStart)) << "the desktop must not start without it";
    ASSERT_TRUE(checkDataFiles(MusicCheck::WhenItComes)) << dataCheck.dataCheckFailure;
    EXPECT_EQ(dataCheck.dataFilesChecked, DataFileCount - static_cast<int>(music.size()));
    std::vector<uint8_t> bytes;
    for (const std::string &name : music)
        EXPECT_FALSE(takeCheckedDataBytes(dataFilePath(name.c_str()), bytes)) << name;
    EXPECT_TRUE(takeCheckedDataBytes(dataFilePath("title.png"), bytes));
    forgetCheckedDataBytes();

    EXPECT_FALSE(checkMusicFiles()) << "music that has not come yet passed";
    for (const std::string &name : music)
        std::filesystem::rename(folder.file(name), folder.file("data/" + name));
    ASSERT_TRUE(checkMusicFiles()) << dataCheck.dataCheckFailure;
    EXPECT_EQ(dataCheck.dataFilesChecked, static_cast<int>(music.size()));
    for (const std::string &name : music) {
        const std::string path = dataFilePath(name.c_str());
        ASSERT_TRUE(takeCheckedDataBytes(path, bytes)) << path;
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), readWholeFile(path)) << path;
    }
    EXPECT_FALSE(takeCheckedDataBytes(dataFilePath("title.png"), bytes))
        << "the music's check brought back what the loaders had done with";
}

struct MusicDamage {
    const char *what;
    void (*apply)(const std::string &file);
    const char *problem; // in the failure's words, after the file's path
};

const MusicDamage musicDamages[] = {
    {"one byte changed", [](const std::string &f) { flipByte(f, readWholeFile(f).size() / 2); },
     "wrong contents"},
    {"a byte added", [](const std::string &f) { writeWholeFile(f, readWholeFile(f) + "x"); },
     "wrong contents"},
    {"cut short", [](const std::string &f) { writeWholeFile(f, readWholeFile(f).substr(0, 4096)); },
     "wrong contents"},
    {"missing", [](const std::string &f) { std::filesystem::remove(f); }, ""},
};

class LateMusicDamageTest : public ::testing::TestWithParam<MusicDamage> {};

// A damaged music file that comes late is refused as at start-up, with its path in the words,
// and none of its bytes reach the decoder; each of the music's files is tried in turn.
TEST_P(LateMusicDamageTest, IsRefusedWithItsPathAndNothingKept)
{
    for (const std::string &name : musicNames()) {
        TempDir folder;
        std::filesystem::copy(sourcePath("data"), folder.file("data"));
        GetParam().apply(folder.file("data/" + name));
        ScopedWorkingDir inFolder(folder.path);
        ASSERT_TRUE(checkDataFiles(MusicCheck::WhenItComes)) << dataCheck.dataCheckFailure;
        forgetCheckedDataBytes();
        EXPECT_FALSE(checkMusicFiles()) << name << ", " << GetParam().what;
        const std::string path = dataFilePath(name.c_str());
        EXPECT_EQ(dataCheck.dataCheckFailure.rfind(path + ": " + GetParam().problem, 0), 0u)
            << dataCheck.dataCheckFailure;
        for (const std::string &other : musicNames()) {
            std::vector<uint8_t> bytes;
            EXPECT_FALSE(takeCheckedDataBytes(dataFilePath(other.c_str()), bytes)) << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Music, LateMusicDamageTest, ::testing::ValuesIn(musicDamages),
                         [](const ::testing::TestParamInfo<MusicDamage> &info) {
                             return caseName(info.param.what);
                         });

TEST(DataFileCheck, EmptyWorkingFolderFailsAtTheFirstFile)
{
    TempDir folder;
    ScopedWorkingDir inFolder(folder.path);
    EXPECT_FALSE(checkDataFiles());
    EXPECT_EQ(dataCheck.dataFilesChecked, 1);
}

} // namespace
