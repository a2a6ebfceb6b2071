// The start-up check that every data file is present and exactly the one the game shipped with.
#include <mutex>
#include <utility>
#include <vector>

#include "store/store_local.h"

// CRC-32 of each shipped file; regenerating the data means updating these (a test compares
// them with the files in data/).
const DataFileEntry dataFileTable[] = {
    {"az1.png", 0xC92B5075u},    {"az2.png", 0x51C7BD78u},       {"az3.png", 0xF0EB1055u},
    {"az4.png", 0xE586D7B2u},    {"combo.png", 0xF035E5B0u},     {"croco.png", 0x47ACE27Bu},
    {"digits.png", 0xE208068Cu}, {"effect.png", 0xF262241Du},    {"heart.png", 0x63EC9688u},
    {"nonv.png", 0x04467E87u},   {"piranha.png", 0xE2189029u},   {"plus.png", 0x0EA55234u},
    {"score.png", 0xEC65D7A1u},  {"stone.png", 0xFE4A1024u},     {"title.png", 0x500485F9u},
    {"trunk.png", 0x99A3954Du},  {"water.png", 0x32A2EE0Bu},     {"bite.ogg", 0x91C53AFDu},
    {"crash.ogg", 0xCA048FB7u},  {"death.ogg", 0xD79CA567u},     {"dive.ogg", 0x7DB9DEBEu},
    {"eat.ogg", 0x0EB58608u},    {"extralife.ogg", 0x74DBF787u}, {"jungle.ogg", 0x89803BA9u},
};
const int DataFileCount = static_cast<int>(sizeof dataFileTable / sizeof dataFileTable[0]);

// CRC-32 of the expected values above, each as 4 little-endian bytes: a table damaged in
// the program itself is caught as well as a damaged file.
constexpr uint32_t ExpectedTableCrc = 0x7F81FA75u;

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

bool checkDataFiles()
{
    dataCheck.dataFilesChecked = 0;
    dataCheck.dataCheckFailure.clear();
    forgetCheckedDataBytes();
    for (int i = 0; i < DataFileCount; ++i) {
        ++dataCheck.dataFilesChecked;
        if (!dataFileIntact(dataFileTable[i])) {
            forgetCheckedDataBytes(); // nothing of a refused folder is ever decoded
            return false;
        }
    }
    if (crcOfExpectedValues() == ExpectedTableCrc)
        return true;
    dataCheck.dataCheckFailure = "the program's own table of data files is damaged";
    forgetCheckedDataBytes();
    return false;
}
