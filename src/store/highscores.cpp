// The table of the eight best scores, its scrambled and checksummed file, and the name editor.
#include "store/store_local.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

HighScoreTable highScores;
int32_t newEntryIndex = 0;
int32_t nameLetters[NameBytes];
int32_t nameLength = 0;
FileBytesWriter scoreFileWriter = writeAllBytes;
std::string scoreFileRefusal;

// Any fixed bytes would do; these were drawn at random once so the file reads as noise.
const uint8_t highScoreMask[HighScoreTableBytes] = {
    0x1C, 0x7E, 0xAC, 0x22, 0x79, 0xB1, 0x42, 0xF7, 0x1C, 0xBC, 0x03, 0x58, 0x89, 0xD4, 0xD5, 0x1C,
    0xD2, 0x83, 0xEB, 0x09, 0xA8, 0x6E, 0xC5, 0x22, 0xDC, 0xB3, 0xFB, 0x61, 0xF4, 0x44, 0xDF, 0x5B,
    0x00, 0x74, 0x84, 0x78, 0xBF, 0x91, 0x24, 0x11, 0xEB, 0x1C, 0x0E, 0x62, 0x7A, 0x95, 0x1E, 0xEB,
    0xCB, 0xDD, 0x1A, 0xF0, 0x40, 0xF5, 0x01, 0xC0, 0x9F, 0x23, 0x8F, 0x56, 0xB4, 0x0B, 0xA3, 0xEC,
    0x05, 0x73, 0x59, 0x96, 0x3D, 0x62, 0xA8, 0x8F, 0x12, 0x89, 0x62, 0xDE, 0xDA, 0x70, 0xB8, 0xAD,
    0x91, 0x45, 0xEF, 0xDA, 0x7D, 0x76, 0xFA, 0x6B, 0xCF, 0x03, 0xA7, 0xC9, 0x92, 0x43, 0xFA, 0xF2,
    0x71, 0xB2, 0xDB, 0x81, 0x48, 0x8A, 0xA3, 0x92, 0x6E, 0x88, 0xF2, 0xC0, 0x81, 0x9D, 0x90, 0xD6,
    0xD9, 0x8B, 0xB8, 0x00, 0x70, 0xC4, 0x13, 0xF4, 0x67, 0xF7, 0xE4, 0x2A, 0xB6, 0x2B, 0xA6, 0x6B,
};

static constexpr int EntryBytes = 16; // 4 score bytes, then the name
static constexpr int CrcBytes = 4;    // after the table, little-endian
static constexpr int LetterCount = 26;
static constexpr int32_t SpaceLetter = -1;      // how nameLetters holds a space
static constexpr int32_t FirstLowerKey = 97;    // 'a'
static constexpr int32_t FirstUpperKey = 65;    // 'A'
static constexpr mode_t CreatedFileMode = 0666; // before the umask, as fopen would create it
// A longer file is read for its first bytes: a file damaged by having bytes added still shows
// its table, and zathrowe-scores can tell it is longer.
static constexpr SmallFileKind ScoreFileKind = {HighScoreFileBytes, true, "score file"};

// The file's byte order is little-endian whatever the machine's.
static void tableToBytes(const HighScoreTable &table, uint8_t *bytes)
{
    for (int row = 0; row < HighScoreRows; ++row) {
        uint8_t *entry = bytes + row * EntryBytes;
        for (int i = 0; i < 4; ++i)
            entry[i] = static_cast<uint8_t>(table.rows[row].score >> (8 * i));
        std::memcpy(entry + 4, table.rows[row].name, NameBytes);
    }
}

static void bytesToTable(const uint8_t *bytes, HighScoreTable &table)
{
    for (int row = 0; row < HighScoreRows; ++row) {
        const uint8_t *entry = bytes + row * EntryBytes;
        uint32_t score = 0;
        for (int i = 0; i < 4; ++i)
            score |= static_cast<uint32_t>(entry[i]) << (8 * i);
        table.rows[row].score = score;
        std::memcpy(table.rows[row].name, entry + 4, NameBytes);
    }
}

static void applyMask(uint8_t *bytes)
{
    for (int i = 0; i < HighScoreTableBytes; ++i)
        bytes[i] ^= highScoreMask[i];
}

static uint32_t tableChecksum(const uint8_t *plainBytes)
{
    buildCrcTable(crcTable);
    return crcOfBuffer(crcTable, plainBytes, HighScoreTableBytes);
}

static void decodeScoreFile(const uint8_t *fileBytes, ScoreFileReading &reading)
{
    uint8_t plain[HighScoreTableBytes];
    std::memcpy(plain, fileBytes, sizeof plain);
    applyMask(plain); // bytes a short file lacks count as zero bytes of the file
    uint32_t storedCrc = 0;
    for (int i = 0; i < CrcBytes; ++i)
        storedCrc |= static_cast<uint32_t>(fileBytes[HighScoreTableBytes + i]) << (8 * i);
    reading.checksumMatches = tableChecksum(plain) == storedCrc;
    if (reading.checksumMatches)
        bytesToTable(plain, reading.table);
}

static ScoreFileState scoreStateOf(SmallFileState state)
{
    if (state == SmallFileRead)
        return ScoreFileRead;
    return state == SmallFileUnusable ? ScoreFileUnusable : ScoreFileAbsent;
}

static ScoreFileReading scoreReadingOf(const SmallFileReading &file)
{
    ScoreFileReading reading{};
    reading.state = scoreStateOf(file.state);
    reading.why = file.why;
    if (file.state != SmallFileRead)
        return reading;
    reading.length = file.bytes.size();
    reading.mode = file.mode;
    uint8_t fileBytes[HighScoreFileBytes] = {};
    std::memcpy(fileBytes, file.bytes.data(), std::min(file.bytes.size(), sizeof fileBytes));
    decodeScoreFile(fileBytes, reading);
    return reading;
}

ScoreFileReading readHighScoreFile(const std::string &path)
{
    return scoreReadingOf(readSmallFile(path, ScoreFileKind));
}

void loadHighScores()
{
    highScores = HighScoreTable{};
    scoreFileRefusal.clear();
    if (highScorePath().empty())
        return; // no usable home: the table lives in memory, as start-up has said
    const SmallFileReading file = readSmallFile(highScorePath(), ScoreFileKind);
    highScores = scoreReadingOf(file).table;
    scoreFileRefusal = whyLeftAlone(file, highScorePath());
    if (!scoreFileRefusal.empty())
        warnScoresNotSaved(scoreFileRefusal);
}

void encodeHighScoreFile(const HighScoreTable &table, uint8_t *fileBytes)
{
    tableToBytes(table, fileBytes);
    uint32_t crc = tableChecksum(fileBytes);
    applyMask(fileBytes);
    for (int i = 0; i < CrcBytes; ++i)
        fileBytes[HighScoreTableBytes + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// A new file gets what fopen would have given it rather than mkstemp's owner-only mode.
static mode_t newFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return CreatedFileMode & ~mask;
}

void saveHighScores()
{
    if (highScorePath().empty())
        return; // no usable home: the table lives in memory, as start-up has said
    if (!scoreFileRefusal.empty()) {
        warnScoresNotSaved(scoreFileRefusal);
        return;
    }
    uint8_t fileBytes[HighScoreFileBytes];
    encodeHighScoreFile(highScores, fileBytes);
    const SmallFileSave save = {
        std::string(reinterpret_cast<const char *>(fileBytes), sizeof fileBytes), newFileMode(),
        scoreFileWriter};
    std::string why;
    if (!saveSmallFile(highScorePath(), ScoreFileKind, save, scoreFileRefusal, why))
        warnScoresNotSaved(why);
}

int32_t insertHighScore(uint32_t newScore)
{
    int k = 0;
    while (k < HighScoreRows && highScores.rows[k].score >= newScore)
        ++k;
    if (k == HighScoreRows)
        return -1;
    for (int row = HighScoreRows - 1; row > k; --row)
        highScores.rows[row] = highScores.rows[row - 1];
    highScores.rows[k] = HighScoreEntry{newScore, {}};
    return k;
}

int32_t recordFinalScore(uint32_t finalScore)
{
    loadHighScores();
    newEntryIndex = insertHighScore(finalScore);
    if (newEntryIndex >= 0)
        nameLength = 0;
    saveHighScores();
    return newEntryIndex;
}

static void appendNameLetter(int32_t letter)
{
    if (nameLength < NameBytes)
        nameLetters[nameLength++] = letter;
}

static void typeCharacterKey(int32_t symbol)
{
    if (symbol >= FirstLowerKey && symbol < FirstLowerKey + LetterCount)
        appendNameLetter(symbol - FirstLowerKey);
    else if (symbol >= FirstUpperKey && symbol < FirstUpperKey + LetterCount)
        appendNameLetter(symbol - FirstUpperKey);
    else if (symbol == KeySpace)
        appendNameLetter(SpaceLetter);
}

// Done on every key, so the row always shows exactly the letters typed.
static void writeNameRow()
{
    if (newEntryIndex < 0 || newEntryIndex >= HighScoreRows)
        return; // no row is being named; there is nothing to write into
    uint8_t *name = highScores.rows[newEntryIndex].name;
    std::memset(name, 0, NameBytes);
    for (int i = 0; i < nameLength; ++i)
        name[i] = nameLetters[i] == SpaceLetter ? NameSpaceByte
                                                : static_cast<uint8_t>('a' + nameLetters[i]);
}

bool handleNameEntryKey(int32_t symbol)
{
    if (symbol < FirstSpecialKey)
        typeCharacterKey(symbol);
    if (symbol == KeyBackspace && nameLength > 0)
        --nameLength;
    const bool confirmed = symbol == KeyReturn && nameLength >= 1;
    if (confirmed)
        saveHighScores();
    writeNameRow();
    return confirmed;
}

std::string nameAsText(const HighScoreEntry &entry, char space)
{
    std::string text;
    for (uint8_t byte : entry.name) {
        if (byte == 0)
            break;
        if (byte == NameSpaceByte)
            text += space;
        else if (byte >= 'a' && byte <= 'z')
            text += static_cast<char>(byte);
        else
            text += '?';
    }
    return text;
}
