// Makes every picture and sound of the game's data folder, and the desktop icons, the same
// bytes on every run.
// Usage: zathrowe-assets FOLDER | zathrowe-assets --icons FOLDER
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/assets.h"
#include "store/store.h"

constexpr const char *FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

typedef bool (*Maker)(const std::string &folder);

static const Maker makers[] = {
    makeCrocodile, makePiranha, makeTrunk,  makeStone, makeWater, makeEffect, makeHeart, makeDigits,
    makePlus,      makeLetters, makeLabels, makeTitle, makeNonv,  makeSounds, makeMusic,
};

// A file's id as the table names it: "trunk.png" is FileTrunkPng.
static std::string dataFileIdName(DataFileId file)
{
    std::string id = "File";
    bool capital = true;
    for (const char *c = dataFileTable[file].name; *c; ++c) {
        if (*c == '.' || *c == '_' || *c == '-') {
            capital = true;
            continue;
        }
        id += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        capital = false;
    }
    return id;
}

// Prints the expected CRC-32 values of the fresh files in the form the data check holds them,
// so that a regenerated folder and the check can be brought back into step at once.
static void printCrcTable(const std::string &folder)
{
    Crc32 table;
    buildCrcTable(table);
    std::printf("Expected CRC-32 values for src/store/datacheck.cpp:\n");
    std::vector<uint8_t> values; // each value as 4 little-endian bytes, as the check sums them
    for (int i = 0; i < DataFileCount; ++i) {
        const DataFileEntry &entry = dataFileTable[i];
        uint32_t crc = crcOfFile(table, (folder + "/" + entry.name).c_str());
        std::printf("    {.file = %s, .name = \"%s\", .expectedCrc = 0x%08Xu%s},\n",
                    dataFileIdName(entry.file).c_str(), entry.name, static_cast<unsigned>(crc),
                    entry.role == DataRole::Music ? ", .role = DataRole::Music" : "");
        for (int b = 0; b < 4; ++b)
            values.push_back(static_cast<uint8_t>(crc >> (8 * b)));
    }
    std::printf("ExpectedTableCrc = 0x%08Xu\n",
                static_cast<unsigned>(crcOfBuffer(table, values.data(), values.size())));
}

// The icons are not data files: the game never checks them and they are installed apart, so
// they are made only when asked for and never mixed into the data folder.
static int makeIconFolder(const char *folder)
{
    if (!makeIcons(folder))
        return 1;
    for (int size : IconSizes)
        std::printf("%s/%dx%d/zathrowe.png\n", folder, size, size);
    return 0;
}

constexpr const char *ToolName = "zathrowe-assets";
constexpr const char *Usage = "usage: zathrowe-assets FOLDER | zathrowe-assets --icons FOLDER\n";

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Usage, stdout);
        return finishStandardOutput(ToolName, 0);
    }
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0)
        return finishStandardOutput(ToolName, makeIconFolder(argv[2]));
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "%s: %s", ToolName, Usage);
        return 2;
    }
    if (!openFont(FontPath))
        return 1;
    bool ok = true;
    for (Maker make : makers)
        ok = make(argv[1]) && ok;
    closeFont();
    if (ok)
        printCrcTable(argv[1]);
    return finishStandardOutput(ToolName, ok ? 0 : 1);
}
