// The start-up check that every data file is present and exactly the one the game shipped with.
#include <mutex>
#include <utility>
#include <vector>

#include "store/store_local.h"

// CRC-32 of each shipped file; regenerating the data means updating these (a test compares
// them with the files in data/). The browser's build (cmake/Web.cmake) finds the music's rows by
// their role, to fetch those files after the first picture.
constexpr DataFileEntry dataFileTable[DataFileCount] = {
    {.file = FileAz1Png, .name = "az1.png", .expectedCrc = 0xC92B5075u},
    {.file = FileAz2Png, .name = "az2.png", .expectedCrc = 0x51C7BD78u},
    {.file = FileAz3Png, .name = "az3.png", .expectedCrc = 0xF0EB1055u},
    {.file = FileAz4Png, .name = "az4.png", .expectedCrc = 0xE586D7B2u},
    {.file = FileComboPng, .name = "combo.png", .expectedCrc = 0xF035E5B0u},
    {.file = FileCrocoPng, .name = "croco.png", .expectedCrc = 0x47ACE27Bu},
    {.file = FileDigitsPng, .name = "digits.png", .expectedCrc = 0xE208068Cu},
    {.file = FileEffectPng, .name = "effect.png", .expectedCrc = 0xF262241Du},
    {.file = FileHeartPng, .name = "heart.png", .expectedCrc = 0x63EC9688u},
    {.file = FileNonvPng, .name = "nonv.png", .expectedCrc = 0x04467E87u},
    {.file = FilePiranhaPng, .name = "piranha.png", .expectedCrc = 0xE2189029u},
    {.file = FilePlusPng, .name = "plus.png", .expectedCrc = 0x0EA55234u},
    {.file = FileScorePng, .name = "score.png", .expectedCrc = 0xEC65D7A1u},
    {.file = FileStonePng, .name = "stone.png", .expectedCrc = 0xFE4A1024u},
    {.file = FileTitlePng, .name = "title.png", .expectedCrc = 0x75960185u},
    {.file = FileTrunkPng, .name = "trunk.png", .expectedCrc = 0x99A3954Du},
    {.file = FileWaterPng, .name = "water.png", .expectedCrc = 0x32A2EE0Bu},
    {.file = FileBiteOgg, .name = "bite.ogg", .expectedCrc = 0x91C53AFDu},
    {.file = FileCrashOgg, .name = "crash.ogg", .expectedCrc = 0xCA048FB7u},
    {.file = FileDeathOgg, .name = "death.ogg", .expectedCrc = 0xD79CA567u},
    {.file = FileDiveOgg, .name = "dive.ogg", .expectedCrc = 0x7DB9DEBEu},
    {.file = FileEatOgg, .name = "eat.ogg", .expectedCrc = 0x0EB58608u},
    {.file = FileExtralifeOgg, .name = "extralife.ogg", .expectedCrc = 0x74DBF787u},
    {.file = FileJungleOgg,
     .name = "jungle.ogg",
     .expectedCrc = 0x89803BA9u,
     .role = DataRole::Music},
};
static_assert(
    [] {
        for (int32_t i = 0; i < DataFileCount; ++i)
            if (dataFileTable[i].file != i || dataFileTable[i].name == nullptr)
                return false;
        return true;
    }(),
    "dataFileTable needs a row for every DataFileId, in its order");

// CRC-32 of the expected values above, each as 4 little-endian bytes: a table damaged in
// the program itself is caught as well as a damaged file.
constexpr uint32_t ExpectedTableCrc = 0x230D11E5u;

DataCheckReport dataCheck = {0, {}, {}, {}};

static uint32_t crcOfExpectedValues()
{
    std::vector<uint8_t> bytes;
    for (const DataFileEntry &entry : dataFileTable)
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<uint8_t>(entry.expectedCrc >> (8 * b)));
    return crcOfBuffer(crcTable, bytes.data(), bytes.size());
}

// True when the file is there and exactly the one shipped; otherwise says what is wrong.
static bool dataFileIntact(const DataFileEntry &entry)
{
    const std::string path = dataFilePath(entry.name);
    buildCrcTable(crcTable);
    std::vector<uint8_t> bytes;
    std::string problem;
    if (!readRegularFileBytes(path.c_str(), MaxDataFileBytes, bytes, problem)) {
        dataCheck.dataCheckFailure = path + ": " + problem;
        return false;
    }
    if (crcOfBuffer(crcTable, bytes.data(), bytes.size()) != entry.expectedCrc) {
        dataCheck.dataCheckFailure = path + ": wrong contents";
        return false;
    }
    dataCheck.checkedPaths.push_back(path);
    dataCheck.checkedBytes.push_back(std::move(bytes));
    return true;
}

// The pictures and the sounds are loaded side by side, on two threads.
static std::mutex takingBytes;

bool takeCheckedDataBytes(const std::string &path, std::vector<uint8_t> &bytes)
{
    const std::lock_guard<std::mutex> taking(takingBytes);
    for (size_t i = 0; i < dataCheck.checkedPaths.size(); ++i) {
        if (dataCheck.checkedPaths[i] != path || dataCheck.checkedBytes[i].empty())
            continue;
        bytes = std::move(dataCheck.checkedBytes[i]);
        dataCheck.checkedBytes[i] = {};
        return true;
    }
    return false;
}

void forgetCheckedDataBytes()
{
    const std::lock_guard<std::mutex> taking(takingBytes);
    dataCheck.checkedPaths = {};
    dataCheck.checkedBytes = {};
}

// Checks the files of the table the filter lets through, in the table's order.
static bool checkFilesWhere(bool (*wanted)(const DataFileEntry &))
{
    dataCheck.dataFilesChecked = 0;
    dataCheck.dataCheckFailure.clear();
    for (int i = 0; i < DataFileCount; ++i) {
        if (!wanted(dataFileTable[i]))
            continue;
        ++dataCheck.dataFilesChecked;
        if (!dataFileIntact(dataFileTable[i])) {
            forgetCheckedDataBytes(); // nothing of a refused folder is ever decoded
            return false;
        }
    }
    return true;
}

static bool isMusic(const DataFileEntry &entry) { return entry.role == DataRole::Music; }
static bool isAnyFile(const DataFileEntry &) { return true; }
static bool isNotMusic(const DataFileEntry &entry) { return !isMusic(entry); }

bool checkMusicFiles() { return checkFilesWhere(isMusic); }

bool checkDataFiles(MusicCheck music)
{
    forgetCheckedDataBytes();
    if (!checkFilesWhere(music == MusicCheck::AtStart ? isAnyFile : isNotMusic))
        return false;
    // The expected values are checked whole, the music's among them, even when its files come
    // later.
    if (crcOfExpectedValues() == ExpectedTableCrc)
        return true;
    dataCheck.dataCheckFailure = "the program's own table of data files is damaged";
    forgetCheckedDataBytes();
    return false;
}
