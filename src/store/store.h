// Persistence and integrity: the CRC-32, the high-score table with its file and name editor,
// and the start-up check of the data files. No SDL here: key symbols are plain integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- crc32.cpp -----------------------------------------------------------------------------

struct Crc32 {
    uint32_t entries[256];
};

extern Crc32 crcTable;

uint32_t reflectBits(uint32_t value, int n);
void buildCrcTable(Crc32 &table);
void crcUpdate(const Crc32 &table, uint32_t &crcRegister, const void *data, size_t length);
uint32_t crcOfBuffer(const Crc32 &table, const void *data, size_t length);
uint32_t crcOfFile(const Crc32 &table, const char *path); // 0xFFFFFFFF when it cannot be opened

// ---- highscores.cpp ---------------------------------------------------------------------------

constexpr int HighScoreRows = 8;
constexpr int NameBytes = 12;
constexpr uint8_t NameSpaceByte = 0xFF; // how a space is stored in a name
constexpr const char *HighScoreFileName = "hiscores.dat";
constexpr int HighScoreTableBytes = 128;
constexpr int HighScoreFileBytes = 132; // the scrambled table, then the CRC-32 of the plain one

// The key symbols the name editor knows, with the values SDL gives them.
constexpr int32_t KeyBackspace = 8;
constexpr int32_t KeyReturn = 13;
constexpr int32_t KeySpace = 32;

struct HighScoreEntry {
    uint32_t score;
    uint8_t name[NameBytes];
};

struct HighScoreTable {
    HighScoreEntry rows[HighScoreRows];
};
static_assert(sizeof(HighScoreTable) == 128, "the table is stored byte for byte");

extern HighScoreTable highScores;
extern int32_t newEntryIndex;
extern int32_t nameLetters[NameBytes];
extern int32_t nameLength;
extern const uint8_t highScoreMask[HighScoreTableBytes];

// How the score file's bytes reach the disk: true when all of them were written. Tests put a
// failing writer here to check that a broken save keeps the old file.
typedef bool (*ScoreFileWriter)(int fd, const uint8_t *bytes, size_t length);
extern ScoreFileWriter scoreFileWriter;
bool writeAllBytes(int fd, const uint8_t *bytes, size_t length);
void encodeHighScoreFile(const HighScoreTable &table, uint8_t *fileBytes); // HighScoreFileBytes

void loadHighScores();
void saveHighScores();
int32_t insertHighScore(uint32_t newScore);
void recordFinalScore(uint32_t finalScore);
void handleNameEntryKey(int32_t symbol);
// A row's name as text, up to its first zero byte: letters as they are, a space byte as the
// given character, any other byte (a damaged file) as '?'.
std::string nameAsText(const HighScoreEntry &entry, char space);

// ---- datacheck.cpp ----------------------------------------------------------------------------

constexpr int DataFileCount = 23;

struct DataFileEntry {
    const char *path;
    uint32_t expectedCrc;
};

extern const DataFileEntry dataFileTable[DataFileCount];
extern int32_t dataFilesChecked; // files read by the last checkDataFiles, for diagnosis

bool checkDataFiles();
