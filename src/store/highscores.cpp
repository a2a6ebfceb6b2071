// The table of the eight best scores, its scrambled and checksummed file, and the name editor.
#include "store/store_local.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>

HighScoreBook scoreBook = {};
FileBytesWriter scoreFileWriter = writeAllBytes;
ScoreRun scoreRun;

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

// Only a file of exactly the table's length can be one the game wrote; anything else at the path
// (a mistyped --scores naming the player's thesis, an empty file) is no table to replace.
static std::string notATableReason(const SmallFileReading &file, const std::string &path)
{
    if (file.state != SmallFileRead || file.bytes.size() == static_cast<size_t>(HighScoreFileBytes))
        return "";
    return path + " is " + std::to_string(file.size) + " bytes long, not a score table of " +
           std::to_string(HighScoreFileBytes);
}

static ScoreFileReading scoreReadingOf(const SmallFileReading &file, const std::string &path)
{
    ScoreFileReading reading{};
    reading.state = scoreStateOf(file.state);
    reading.why = file.why;
    if (file.state != SmallFileRead)
        return reading;
    reading.length = file.bytes.size();
    reading.mode = file.mode;
    reading.notATable = notATableReason(file, path);
    // Bytes a short file lacks count as zero.
    uint8_t fileBytes[HighScoreFileBytes] = {};
    std::copy_n(file.bytes.begin(), std::min(file.bytes.size(), sizeof fileBytes), fileBytes);
    decodeScoreFile(fileBytes, reading);
    return reading;
}

ScoreFileReading readHighScoreFile(const std::string &path)
{
    return scoreReadingOf(readSmallFile(path, ScoreFileKind), path);
}

// Why saves must leave the file alone: unusable, read-only, or no score table at all.
static std::string refusalOf(const SmallFileReading &file, const std::string &path)
{
    const std::string leftAlone = whyLeftAlone(file, path);
    return leftAlone.empty() ? notATableReason(file, path) : leftAlone;
}

bool scoreFileRefused()
{
    if (highScorePath().empty())
        return false;
    if (!scoreBook.scoreFileRefusal.empty())
        return true;
    return !refusalOf(readSmallFile(highScorePath(), ScoreFileKind), highScorePath()).empty();
}

// ---- this run's rows in the table found on disk -------------------------------------------------

static bool sameName(const uint8_t *a, const uint8_t *b)
{
    return std::memcmp(a, b, NameBytes) == 0;
}

static int32_t insertInto(HighScoreTable &table, uint32_t newScore)
{
    int k = 0;
    while (k < HighScoreRows && table.rows[k].score >= newScore)
        ++k;
    if (k == HighScoreRows)
        return -1;
    for (int row = HighScoreRows - 1; row > k; --row)
        table.rows[row] = table.rows[row - 1];
    table.rows[k] = HighScoreEntry{newScore, {}};
    return k;
}

// The row a save of this run left in the file: its score with the name it had then. Identical
// rows are the same on disk and on the screen, so any of them serves.
static int32_t findSavedRow(const HighScoreTable &table, const RunRow &row)
{
    for (int k = 0; k < HighScoreRows; ++k)
        if (table.rows[k].score == row.entry.score && sameName(table.rows[k].name, row.nameOnDisk))
            return k;
    return -1;
}

// Puts one of this run's rows into a table found on disk and returns where it stands, or -1.
// A row the file should hold but does not was pushed out by better ones (and then finds no room
// again) or lost with the file (and comes back).
static int32_t placeRunRow(HighScoreTable &table, const RunRow &row)
{
    int32_t k = row.onDisk ? findSavedRow(table, row) : -1;
    if (k < 0)
        k = insertInto(table, row.entry.score);
    if (k >= 0)
        std::memcpy(table.rows[k].name, row.entry.name, NameBytes);
    return k;
}

// The table to show and save: the one found on disk with this run's rows in it. The row being
// named goes in last, so that newEntryIndex is where it stands in the finished table.
static HighScoreTable withRunRows(const HighScoreTable &found)
{
    HighScoreTable table = found;
    for (const RunRow &row : scoreRun.unsaved)
        placeRunRow(table, row);
    if (scoreRun.naming)
        scoreBook.newEntryIndex = placeRunRow(table, scoreRun.own);
    return table;
}

// After a save that reached the file: it holds every row of this run as it is.
static void markRunRowsSaved()
{
    scoreRun.unsaved.clear();
    scoreRun.own.onDisk = true;
    std::memcpy(scoreRun.own.nameOnDisk, scoreRun.own.entry.name, NameBytes);
}

// The row named (or left nameless) is done with; unless the file holds it as it is, the next
// saves and loads carry it along.
static void endNaming()
{
    if (!scoreRun.naming)
        return;
    scoreRun.naming = false;
    const RunRow &own = scoreRun.own;
    if (own.onDisk && sameName(own.nameOnDisk, own.entry.name))
        return;
    std::vector<RunRow> &unsaved = scoreRun.unsaved;
    unsaved.push_back(own);
    std::stable_sort(unsaved.begin(), unsaved.end(), [](const RunRow &a, const RunRow &b) {
        return a.entry.score > b.entry.score;
    });
    if (unsaved.size() > static_cast<size_t>(HighScoreRows))
        unsaved.resize(HighScoreRows);
}

void loadHighScores()
{
    HighScoreTable found{};
    scoreBook.scoreFileRefusal.clear();
    // No usable home: the table lives in memory, as start-up has said.
    if (!highScorePath().empty()) {
        const SmallFileReading file = readSmallFile(highScorePath(), ScoreFileKind);
        found = scoreReadingOf(file, highScorePath()).table;
        scoreBook.scoreFileRefusal = refusalOf(file, highScorePath());
        if (!scoreBook.scoreFileRefusal.empty())
            warnScoresNotSaved(scoreBook.scoreFileRefusal);
    }
    scoreBook.highScores = withRunRows(found);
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

// A damaged table of the right length is taken for an empty one, as ever; but the player may
// want to mend it, so it is kept beside the file before a new table replaces it.
static bool keepDamagedTable(const FileUpdate &update, std::string &why)
{
    const ScoreFileReading found = scoreReadingOf(update.existing, highScorePath());
    if (found.state != ScoreFileRead || found.checksumMatches)
        return true;
    std::string copy;
    if (!keepCopyBeside(update, DamagedScoreFileSuffix, copy, why)) {
        why = "the damaged " + update.target + " could not be kept aside: " + why;
        return false;
    }
    warnDamagedScoresKept(update.target, copy);
    return true;
}

// Writes the table in place of the file found at the start of the update, unless that file must
// be left alone; scoreFileRefusal says why it must.
static bool writeInUpdate(const FileUpdate &update, const HighScoreTable &table, std::string &why)
{
    if (scoreBook.scoreFileRefusal.empty())
        scoreBook.scoreFileRefusal = notATableReason(update.existing, highScorePath());
    if (!scoreBook.scoreFileRefusal.empty()) {
        why = scoreBook.scoreFileRefusal;
        return false;
    }
    if (!keepDamagedTable(update, why))
        return false;
    uint8_t fileBytes[HighScoreFileBytes];
    encodeHighScoreFile(table, fileBytes);
    const SmallFileSave save = {
        std::string(reinterpret_cast<const char *>(fileBytes), sizeof fileBytes), newFileMode(),
        scoreFileWriter};
    return replaceInUpdate(update, ScoreFileKind, save, why);
}

bool replaceHighScoreFile(const HighScoreTable &table, std::string &why)
{
    FileUpdate update;
    const bool written =
        beginUpdate(highScorePath(), ScoreFileKind, update, scoreBook.scoreFileRefusal, why) &&
        writeInUpdate(update, table, why);
    endUpdate(update);
    return written;
}

static void writeNameRow();

// A save turned away by another program's lock is not said yet: the main loop tries it again.
static void noteLockedOut(const std::string &why)
{
    scoreRun.lockedOut = true;
    scoreRun.lockedOutWhy = why;
}

static void saveHighScoresWaiting(const LockWait &wait)
{
    if (highScorePath().empty()) {
        scoreBook.highScores = withRunRows(HighScoreTable{});
        return; // no usable home: the table lives in memory, as start-up has said
    }
    FileUpdate update;
    update.wait = wait;
    std::string why;
    bool written = false;
    if (beginUpdate(highScorePath(), ScoreFileKind, update, scoreBook.scoreFileRefusal, why)) {
        scoreBook.highScores = withRunRows(scoreReadingOf(update.existing, highScorePath()).table);
        written = writeInUpdate(update, scoreBook.highScores, why);
    } else {
        scoreBook.highScores = withRunRows(readHighScoreFile(highScorePath()).table);
    }
    endUpdate(update);
    if (update.lockedOut) {
        noteLockedOut(why);
        return;
    }
    scoreRun.lockedOut = false;
    scoreRun.retrying = false;
    if (written)
        markRunRowsSaved();
    else
        warnScoresNotSaved(why);
}

void saveHighScores() { saveHighScoresWaiting(LockWait{}); }

// A save again while the player may be typing a name: the row keeps the letters typed so far.
static void retryScoreSave(const LockWait &wait)
{
    saveHighScoresWaiting(wait);
    if (scoreRun.naming)
        writeNameRow();
}

// The retries are over, saved or given up.
static void endRetries()
{
    scoreRun.lockedOut = false;
    scoreRun.retrying = false;
    if (scoreRun.endNamingOnceSaved)
        endNaming();
    scoreRun.endNamingOnceSaved = false;
}

void retryLockedScoreSave(uint32_t nowMs)
{
    if (!scoreRun.lockedOut)
        return;
    if (!scoreRun.retrying) {
        scoreRun.retrying = true;
        scoreRun.retryStartMs = nowMs;
    }
    // Unsigned, so that the millisecond clock wrapping around changes nothing.
    if (static_cast<uint32_t>(nowMs - scoreRun.retryStartMs) >= LockedScoreRetryMs) {
        finishLockedScoreSave();
        return;
    }
    retryScoreSave(LockWait{0, nullptr});
    if (!scoreRun.lockedOut)
        endRetries();
}

// Rows of this run the file does not hold as they are: turned away by a lock whose retries ran
// out, they wait for the next save that gets through.
static bool runRowsOwed()
{
    return !scoreRun.unsaved.empty() || (scoreRun.naming && !scoreRun.own.onDisk);
}

void finishLockedScoreSave()
{
    if (!scoreRun.lockedOut && !(runRowsOwed() && !highScorePath().empty()))
        return;
    retryScoreSave(LockWait{});
    if (scoreRun.lockedOut)
        warnScoresNotSaved(scoreRun.lockedOutWhy);
    endRetries();
}

int32_t insertHighScore(uint32_t newScore) { return insertInto(scoreBook.highScores, newScore); }

int32_t recordFinalScore(uint32_t finalScore)
{
    endNaming();
    scoreRun.endNamingOnceSaved = false;
    scoreRun.own = RunRow{HighScoreEntry{finalScore, {}}, false, {}};
    scoreRun.naming = true;
    saveHighScores();
    scoreRun.naming = scoreBook.newEntryIndex >= 0;
    if (scoreBook.newEntryIndex >= 0)
        scoreBook.nameLength = 0;
    return scoreBook.newEntryIndex;
}

static void appendNameLetter(int32_t letter)
{
    if (scoreBook.nameLength < NameBytes)
        scoreBook.nameLetters[scoreBook.nameLength++] = letter;
}

static void typeCharacterKey(int32_t symbol)
{
    if (symbol >= FirstLowerKey && symbol < FirstLowerKey + LetterCount)
        appendNameLetter(symbol - FirstLowerKey);
    else if (symbol >= FirstUpperKey && symbol < FirstUpperKey + LetterCount)
        appendNameLetter(symbol - FirstUpperKey);
    else if (symbol == KeySpace && scoreBook.nameLength > 0)
        appendNameLetter(SpaceLetter); // a leading one would push the name off its column
}

// Done on every key, so the row always shows exactly the letters typed.
static void writeNameRow()
{
    if (scoreBook.newEntryIndex < 0 || scoreBook.newEntryIndex >= HighScoreRows)
        return; // no row is being named; there is nothing to write into
    uint8_t *name = scoreBook.highScores.rows[scoreBook.newEntryIndex].name;
    std::memset(name, 0, NameBytes);
    for (int i = 0; i < scoreBook.nameLength; ++i)
        name[i] = scoreBook.nameLetters[i] == SpaceLetter
                      ? NameSpaceByte
                      : static_cast<uint8_t>('a' + scoreBook.nameLetters[i]);
}

// Enter with a name: the name goes into the game's own row as the file holds it now.
static void confirmName()
{
    if (!scoreRun.naming && scoreBook.newEntryIndex >= 0 &&
        scoreBook.newEntryIndex < HighScoreRows) {
        // Name entry reached without a game over of this run: the row shown is taken to be on
        // disk as a game over leaves it, nameless.
        scoreRun.own = RunRow{
            HighScoreEntry{scoreBook.highScores.rows[scoreBook.newEntryIndex].score, {}}, true, {}};
        scoreRun.naming = true;
    }
    std::memcpy(scoreRun.own.entry.name, scoreBook.highScores.rows[scoreBook.newEntryIndex].name,
                NameBytes);
    saveHighScores();
    // Turned away by the lock, the row stays the one being named until its save goes through, so
    // that it is still found where the retries' merges put it.
    scoreRun.endNamingOnceSaved = scoreRun.lockedOut;
    if (!scoreRun.lockedOut)
        endNaming();
}

bool handleNameEntryKey(int32_t symbol)
{
    if (symbol < FirstSpecialKey)
        typeCharacterKey(symbol);
    if (symbol == KeyBackspace && scoreBook.nameLength > 0)
        --scoreBook.nameLength;
    writeNameRow();
    // With no leading space a name has a letter first, so spaces alone never confirm.
    const bool confirmed = symbol == KeyReturn && scoreBook.nameLength >= 1;
    if (confirmed && scoreBook.newEntryIndex >= 0 && scoreBook.newEntryIndex < HighScoreRows)
        confirmName();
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

bool isTableName(const uint8_t (&name)[NameBytes])
{
    bool ended = false;
    for (uint8_t byte : name) {
        if (byte == 0)
            ended = true;
        else if (ended || !(byte == NameSpaceByte || (byte >= 'a' && byte <= 'z')))
            return false;
    }
    return true;
}
