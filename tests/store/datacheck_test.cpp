// The start-up check of the data files: the shipped folder passes, a damaged, shortened,
// lengthened or missing file fails after exactly the files before it, extra files do not matter.
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "store/store.h"
#include "support/test_support.h"

namespace {

// The table's own order: pictures, then sounds, each alphabetical.
const char *const shippedNames[DataFileCount] = {
    "az1.png",    "az2.png",    "az3.png",   "az4.png",   "combo.png",   "croco.png",
    "digits.png", "effect.png", "heart.png", "nonv.png",  "piranha.png", "plus.png",
    "score.png",  "stone.png",  "title.png", "trunk.png", "water.png",   "bite.ogg",
    "crash.ogg",  "death.ogg",  "dive.ogg",  "eat.ogg",   "jungle.ogg",
};

TEST(DataFileTable, ListsEveryShippedFileInOrderWithItsCurrentCrc)
{
    // Regenerating a data file without updating the table fails here, naming the file.
    Crc32 table;
    buildCrcTable(table);
    for (int i = 0; i < DataFileCount; ++i) {
        EXPECT_EQ(std::string(dataFileTable[i].name), shippedNames[i]);
        EXPECT_EQ(dataFilePath(dataFileTable[i].name), std::string("./data/") + shippedNames[i]);
        std::string file = sourcePath(std::string("data/") + shippedNames[i]);
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(dataFileTable[i].expectedCrc, crcOfFile(table, file.c_str()))
            << shippedNames[i] << " changed: its expected CRC-32 is stale";
        // A missing file reads as 0xFFFFFFFF, which must never be an expected value.
        EXPECT_NE(dataFileTable[i].expectedCrc, 0xFFFFFFFFu) << shippedNames[i];
    }
}

TEST(DataFileCheck, ShippedDataPasses)
{
    ScopedWorkingDir inSource(sourcePath(""));
    EXPECT_TRUE(checkDataFiles());
    EXPECT_EQ(dataFilesChecked, DataFileCount);
}

struct Damage {
    const char *what;
    std::function<void(const std::string &data)> apply;
    bool passes;
    int filesRead;
};

void flipByte(const std::string &path, size_t at)
{
    std::string bytes = readWholeFile(path);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    writeWholeFile(path, bytes);
}

const Damage damages[] = {
    {"one bit of water.png", [](const std::string &d) { flipByte(d + "/water.png", 1000); }, false,
     17},
    {"last byte of az1.png",
     [](const std::string &d) {
         flipByte(d + "/az1.png", readWholeFile(d + "/az1.png").size() - 1);
     },
     false, 1},
    {"croco.png shortened",
     [](const std::string &d) {
         std::string bytes = readWholeFile(d + "/croco.png");
         writeWholeFile(d + "/croco.png", bytes.substr(0, bytes.size() - 1));
     },
     false, 6},
    {"a byte added to jungle.ogg",
     [](const std::string &d) {
         writeWholeFile(d + "/jungle.ogg", readWholeFile(d + "/jungle.ogg") + "x");
     },
     false, 23},
    {"jungle.ogg missing", [](const std::string &d) { std::filesystem::remove(d + "/jungle.ogg"); },
     false, 23},
    {"title.png replaced by a folder",
     [](const std::string &d) {
         std::filesystem::remove(d + "/title.png");
         std::filesystem::create_directory(d + "/title.png");
     },
     false, 15},
    {"extra files and a high-score file",
     [](const std::string &d) {
         writeWholeFile(d + "/extra.png", "not ours");
         writeWholeFile(d + "/../hiscores.dat", std::string(132, 'h'));
     },
     true, 23},
};

class DamagedDataTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedDataTest, FailsAtTheDamagedFileAndReadsNoFurther)
{
    TempDir folder;
    std::filesystem::copy(sourcePath("data"), folder.file("data"));
    GetParam().apply(folder.file("data"));
    ScopedWorkingDir inFolder(folder.path);
    EXPECT_EQ(checkDataFiles(), GetParam().passes) << GetParam().what;
    EXPECT_EQ(dataFilesChecked, GetParam().filesRead) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Data, DamagedDataTest, ::testing::ValuesIn(damages));

TEST(DataFileCheck, EmptyWorkingFolderFailsAtTheFirstFile)
{
    TempDir folder;
    ScopedWorkingDir inFolder(folder.path);
    EXPECT_FALSE(checkDataFiles());
    EXPECT_EQ(dataFilesChecked, 1);
}

} // namespace
