// The start-up check that every data file is present and exactly the one the game shipped with.
#include "store/store.h"

// CRC-32 of each shipped file; regenerating the data means updating these (a test compares
// them with the files in data/).
const DataFileEntry dataFileTable[DataFileCount] = {
    {"./data/az1.png", 0xC92B5075u},
    {"./data/az2.png", 0x51C7BD78u},
    {"./data/az3.png", 0xF0EB1055u},
    {"./data/az4.png", 0xE586D7B2u},
    {"./data/combo.png", 0xF035E5B0u},
    {"./data/croco.png", 0x47ACE27Bu},
    {"./data/digits.png", 0xE208068Cu},
    {"./data/effect.png", 0xF262241Du},
    {"./data/heart.png", 0x63EC9688u},
    {"./data/nonv.png", 0x04467E87u},
    {"./data/piranha.png", 0xE2189029u},
    {"./data/plus.png", 0x0EA55234u},
    {"./data/score.png", 0xEC65D7A1u},
    {"./data/stone.png", 0xFE4A1024u},
    {"./data/title.png", 0xB04C9BD9u},
    {"./data/trunk.png", 0x99A3954Du},
    {"./data/water.png", 0x32A2EE0Bu},
    {"./data/bite.ogg", 0xE329DBF7u},
    {"./data/crash.ogg", 0xD71672DAu},
    {"./data/death.ogg", 0x45478D89u},
    {"./data/dive.ogg", 0x1399B83Du},
    {"./data/eat.ogg", 0x5DA445C3u},
    {"./data/jungle.ogg", 0x8381E01Au},
};

// CRC-32 of the 23 expected values above, each as 4 little-endian bytes: a table damaged in
// the program itself is caught as well as a damaged file.
constexpr uint32_t ExpectedTableCrc = 0xDF7478B8u;

int32_t dataFilesChecked = 0;

static uint32_t crcOfExpectedValues()
{
    uint8_t bytes[DataFileCount * 4];
    for (int i = 0; i < DataFileCount; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<uint8_t>(dataFileTable[i].expectedCrc >> (8 * b));
    return crcOfBuffer(crcTable, bytes, sizeof bytes);
}

bool checkDataFiles()
{
    dataFilesChecked = 0;
    for (int i = 0; i < DataFileCount; ++i) {
        buildCrcTable(crcTable);
        uint32_t crc = crcOfFile(crcTable, dataFileTable[i].path);
        ++dataFilesChecked;
        if (crc != dataFileTable[i].expectedCrc)
            return false;
    }
    return crcOfExpectedValues() == ExpectedTableCrc;
}
