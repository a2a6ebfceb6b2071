// Persistence and integrity: the CRC-32, the high-score table with its file and name editor,
// and the start-up check of the data files. No SDL here: key symbols are plain integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- paths.cpp: where the game's files are ------------------------------------------------------

// The folder that holds the 23 data files, and the high-score file. Start-up may point them
// elsewhere before anything reads them; every reader asks here. Functions rather than variables,
// so that code running before main (a test's set-up) finds them made.
const std::string &dataFolder();
void setDataFolder(const std::string &folder);
std::string dataFilePath(const char *fileName);
const std::string &highScorePath();
void setHighScorePath(const std::string &path);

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
constexpr int HighScoreTableBytes = 128;
constexpr int HighScoreFileBytes = 132; // the scrambled table, then the CRC-32 of the plain one

// The name editor's keys: a key that types a character has that character's ASCII code; from
// FirstSpecialKey up, keys carry no character.
constexpr int32_t KeyBackspace = 8;
constexpr int32_t KeyReturn = 13;
constexpr int32_t KeySpace = 32;
constexpr int32_t FirstSpecialKey = 128;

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
// Loads the table, enters the score and saves it; returns the row it took, or -1 for none.
int32_t recordFinalScore(uint32_t finalScore);
// One key of the name editor; true when Enter confirmed a name and the table was saved.
bool handleNameEntryKey(int32_t symbol);
// A row's name as text, up to its first zero byte: letters as they are, a space byte as the
// given character, any other byte (a damaged file) as '?'.
std::string nameAsText(const HighScoreEntry &entry, char space);

// ---- datacheck.cpp ----------------------------------------------------------------------------

constexpr int DataFileCount = 23;

struct DataFileEntry {
    const char *name; // in the data folder
    uint32_t expectedCrc;
};

extern const DataFileEntry dataFileTable[DataFileCount];
extern int32_t dataFilesChecked; // files read by the last checkDataFiles, for diagnosis

bool checkDataFiles();
