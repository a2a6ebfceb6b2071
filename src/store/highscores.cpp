// The table of the eight best scores, its scrambled and checksummed file, and the name editor.
#include "store/store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

HighScoreTable highScores;
int32_t newEntryIndex = 0;
int32_t nameLetters[NameBytes];
int32_t nameLength = 0;
ScoreFileWriter scoreFileWriter = writeAllBytes;
std::string scoreFileRefusal;
bool unnamedTemporaries = true;

// Any fixed bytes would do; these were drawn at random once so the file reads as noise.
const uint8_t highScoreMask[HighScoreTableBytes] = {
    0x1C, 0x7E, 0xAC, 0x22, 0x79, 0xB1, 0x42, 0xF7, 0x1C, 0xBC, 0x03, 0x58,
    0x89, 0xD4, 0xD5, 0x1C, 0xD2, 0x83, 0xEB, 0x09, 0xA8, 0x6E, 0xC5, 0x22,
    0xDC, 0xB3, 0xFB, 0x61, 0xF4, 0x44, 0xDF, 0x5B, 0x00, 0x74, 0x84, 0x78,
    0xBF, 0x91, 0x24, 0x11, 0xEB, 0x1C, 0x0E, 0x62, 0x7A, 0x95, 0x1E, 0xEB,
    0xCB, 0xDD, 0x1A, 0xF0, 0x40, 0xF5, 0x01, 0xC0, 0x9F, 0x23, 0x8F, 0x56,
    0xB4, 0x0B, 0xA3, 0xEC, 0x05, 0x73, 0x59, 0x96, 0x3D, 0x62, 0xA8, 0x8F,
    0x12, 0x89, 0x62, 0xDE, 0xDA, 0x70, 0xB8, 0xAD, 0x91, 0x45, 0xEF, 0xDA,
    0x7D, 0x76, 0xFA, 0x6B, 0xCF, 0x03, 0xA7, 0xC9, 0x92, 0x43, 0xFA, 0xF2,
    0x71, 0xB2, 0xDB, 0x81, 0x48, 0x8A, 0xA3, 0x92, 0x6E, 0x88, 0xF2, 0xC0,
    0x81, 0x9D, 0x90, 0xD6, 0xD9, 0x8B, 0xB8, 0x00, 0x70, 0xC4, 0x13, 0xF4,
    0x67, 0xF7, 0xE4, 0x2A, 0xB6, 0x2B, 0xA6, 0x6B,
};

static constexpr int EntryBytes = 16;     // 4 score bytes, then the name
static constexpr int CrcBytes = 4;        // after the table, little-endian
static constexpr int LetterCount = 26;
static constexpr int32_t SpaceLetter = -1; // how nameLetters holds a space
static constexpr int32_t FirstLowerKey = 97; // 'a'
static constexpr int32_t FirstUpperKey = 65; // 'A'
static constexpr mode_t CreatedFileMode = 0666; // before the umask, as fopen would create it
static constexpr mode_t PermissionBits = 0777;  // all a replaced file passes on to the new one
static constexpr mode_t CreatedFolderMode = 0700; // the player's own: nobody else reads it
static constexpr size_t ReadLimitBytes = HighScoreFileBytes + 1; // one more tells a longer file
static constexpr int MaxLinkHops = 40;             // the kernel gives up after as many
// A save's temporary is "hiscores.dat.saving.XXXXXX": the marker keeps the cleanup of killed
// saves away from a player's own "hiscores.dat.backup" and the like.
static constexpr const char *TempMarker = ".saving.";
static constexpr size_t TempSuffixLetters = 6; // as mkstemp makes them
static constexpr const char *TempFileSuffix = ".saving.XXXXXX";
static constexpr const char *TempNameLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
static constexpr int TempNameAttempts = 100;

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

static std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static std::string baseNameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

static std::string errorText(const std::string &what) { return what + ": " + std::strerror(errno); }

// Players keep the file in a synced folder and link to it: the save replaces the file the link
// leads to and keeps the link. A link to nothing yet leads to the file the first save makes.
static bool followLinks(const std::string &path, std::string &target, std::string &why)
{
    target = path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::vector<char> buffer(static_cast<size_t>(info.st_size > 0 ? info.st_size : 0) + 256);
        const ssize_t length = readlink(target.c_str(), buffer.data(), buffer.size());
        if (length < 0 || static_cast<size_t>(length) == buffer.size()) {
            why = errorText("cannot follow " + target);
            return false;
        }
        const std::string next(buffer.data(), static_cast<size_t>(length));
        target = !next.empty() && next[0] == '/' ? next : folderOf(target) + "/" + next;
    }
    why = path + " leads through too many symbolic links";
    return false;
}

static ScoreFileReading unusableFile(const std::string &why)
{
    ScoreFileReading reading{};
    reading.state = ScoreFileUnusable;
    reading.why = why;
    return reading;
}

static ScoreFileReading unreadableFile(const std::string &path, int error)
{
    return unusableFile("cannot read " + path + ": " + std::strerror(error));
}

static const char *kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

static ScoreFileReading irregularFile(const std::string &path, mode_t mode)
{
    return unusableFile(path + " is not a regular file but " + kindOfFile(mode));
}

// Reads up to `length` bytes; the count, or -1 when the file refuses to be read.
static ssize_t readAtMost(int fd, uint8_t *bytes, size_t length)
{
    size_t total = 0;
    while (total < length) {
        ssize_t got = read(fd, bytes + total, length - total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        total += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(total);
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

ScoreFileReading readHighScoreFile(const std::string &path)
{
    // Looked at before it is opened, so that a FIFO or a device is refused without opening it;
    // the open cannot block either, should something else be put there in between.
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? ScoreFileReading{} : unreadableFile(path, errno);
    if (!S_ISREG(info.st_mode))
        return irregularFile(path, info.st_mode);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? ScoreFileReading{} : unreadableFile(path, errno);
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        close(fd);
        return S_ISREG(info.st_mode) ? unreadableFile(path, error) : irregularFile(path, info.st_mode);
    }
    uint8_t fileBytes[ReadLimitBytes] = {};
    const ssize_t length = readAtMost(fd, fileBytes, sizeof fileBytes);
    const int error = errno;
    close(fd);
    if (length < 0)
        return unreadableFile(path, error);
    ScoreFileReading reading{};
    reading.state = ScoreFileRead;
    reading.length = static_cast<size_t>(length);
    reading.mode = info.st_mode & 07777;
    decodeScoreFile(fileBytes, reading);
    return reading;
}

// A file its owner made read-only is theirs to keep as it is, even where the folder would let
// a rename replace it.
static std::string whyLeftAlone(const ScoreFileReading &reading, const std::string &path)
{
    if (reading.state == ScoreFileUnusable)
        return reading.why;
    if (reading.state != ScoreFileRead || (reading.mode & S_IWUSR) != 0)
        return "";
    std::string target, unfollowed; // named as the file it is, not by a link to it
    followLinks(path, target, unfollowed);
    return target + " is read-only";
}

void loadHighScores()
{
    highScores = HighScoreTable{};
    scoreFileRefusal.clear();
    if (highScorePath().empty())
        return; // no usable home: the table lives in memory, as start-up has said
    const ScoreFileReading reading = readHighScoreFile(highScorePath());
    highScores = reading.table;
    scoreFileRefusal = whyLeftAlone(reading, highScorePath());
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

bool writeAllBytes(int fd, const uint8_t *bytes, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// A new file gets what fopen would have given it rather than mkstemp's owner-only mode.
static mode_t newFileMode()
{
    mode_t mask = umask(0);
    umask(mask);
    return CreatedFileMode & ~mask;
}

// Every missing folder on the way, so that the per-user folder appears on the first save.
static bool makeFolders(const std::string &folder, std::string &why)
{
    struct stat info;
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    size_t end = folder.find('/', 1);
    for (;;) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), CreatedFolderMode) != 0 && errno != EEXIST) {
            why = errorText("cannot make the folder " + part);
            return false;
        }
        if (end == std::string::npos)
            return true;
        end = folder.find('/', end + 1);
    }
}

static bool isOurTemporaryName(const std::string &name, const std::string &base)
{
    const std::string prefix = base + TempMarker;
    if (name.size() != prefix.size() + TempSuffixLetters || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::strchr(TempNameLetters, name[i]))
            return false;
    return true;
}

// What a save killed halfway left behind. Only called with the folder locked: every save holds
// the lock while its temporary has a name, so any such name seen now is a dead save's.
static void removeStaleTemporaries(int folderFd, const std::string &base)
{
    const int listFd = openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *folder = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!folder) {
        if (listFd >= 0)
            close(listFd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent *entry = readdir(folder)) {
        struct stat info;
        if (isOurTemporaryName(entry->d_name, base) &&
            fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == geteuid() && info.st_size <= HighScoreFileBytes)
            stale.push_back(entry->d_name);
    }
    closedir(folder);
    for (const std::string &name : stale)
        unlinkat(folderFd, name.c_str(), 0);
}

static std::string freshTemporaryName(const std::string &base)
{
    uint8_t noise[TempSuffixLetters];
    if (getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) * 2654435761u ^ static_cast<uint64_t>(getpid());
        for (uint8_t &byte : noise) {
            byte = static_cast<uint8_t>(mixed);
            mixed = mixed * 6364136223846793005u + 1442695040888963407u;
        }
    }
    std::string name = base + TempMarker;
    const size_t letterCount = std::strlen(TempNameLetters);
    for (uint8_t byte : noise)
        name += TempNameLetters[byte % letterCount];
    return name;
}

static bool fillTemporary(int fd, const uint8_t *fileBytes, mode_t mode, std::string &why)
{
    // fchmod rather than the mode of open, which the umask would cut down.
    errno = 0;
    if (fchmod(fd, mode) != 0 || !scoreFileWriter(fd, fileBytes, HighScoreFileBytes) || fsync(fd) != 0) {
        why = errno != 0 ? errorText("cannot write the new score file") : "cannot write the new score file";
        return false;
    }
    return true;
}

// The unnamed temporary gets its name only once it is complete, just before the rename, so a
// save killed while writing leaves nothing behind.
static bool nameTemporary(int fd, int folderFd, const std::string &base, std::string &tempName)
{
    char procPath[64];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
        tempName = freshTemporaryName(base);
        if (linkat(AT_FDCWD, procPath, folderFd, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        // Without /proc, linking the descriptor itself needs a privilege some users have.
        if (linkat(fd, "", folderFd, tempName.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

enum TemporaryOutcome { TemporaryWritten, TemporaryFailed, TemporaryUnsupported };

static TemporaryOutcome writeUnnamedTemporary(int folderFd, const std::string &base, const uint8_t *fileBytes,
                                              mode_t mode, std::string &tempName, std::string &why)
{
    const int fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return TemporaryUnsupported;
    if (!fillTemporary(fd, fileBytes, mode, why)) {
        close(fd);
        return TemporaryFailed;
    }
    const bool named = nameTemporary(fd, folderFd, base, tempName);
    if (close(fd) != 0 && named) {
        why = errorText("cannot write the new score file");
        unlinkat(folderFd, tempName.c_str(), 0);
        return TemporaryFailed;
    }
    return named ? TemporaryWritten : TemporaryUnsupported;
}

static bool writeNamedTemporary(const std::string &folder, const std::string &base, const uint8_t *fileBytes,
                                mode_t mode, std::string &tempName, std::string &why)
{
    std::string tempPath = folder + "/" + base + TempFileSuffix;
    const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        why = errorText("cannot make a temporary file in " + folder);
        return false;
    }
    tempName = baseNameOf(tempPath);
    const bool filled = fillTemporary(fd, fileBytes, mode, why);
    const bool closed = close(fd) == 0;
    if (filled && !closed)
        why = errorText("cannot write the new score file");
    if (filled && closed)
        return true;
    unlink(tempPath.c_str());
    return false;
}

// Written beside the old file and renamed over it, so that a full disk, a crash or a power cut
// halfway leaves the previous scores intact instead of an emptied file.
static bool replaceAtomically(const std::string &target, const uint8_t *fileBytes, mode_t mode, std::string &why)
{
    const std::string folder = folderOf(target);
    const std::string base = baseNameOf(target);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) {
        why = errorText("cannot open the folder " + folder);
        return false;
    }
    // Held until the folder is closed; saves of other instances of the game wait for it.
    if (flock(folderFd, LOCK_EX) == 0)
        removeStaleTemporaries(folderFd, base);
    std::string tempName;
    TemporaryOutcome outcome = TemporaryUnsupported;
    if (unnamedTemporaries)
        outcome = writeUnnamedTemporary(folderFd, base, fileBytes, mode, tempName, why);
    if (outcome == TemporaryUnsupported)
        outcome = writeNamedTemporary(folder, base, fileBytes, mode, tempName, why) ? TemporaryWritten
                                                                                     : TemporaryFailed;
    bool replaced = false;
    if (outcome == TemporaryWritten) {
        replaced = renameat(folderFd, tempName.c_str(), folderFd, base.c_str()) == 0;
        if (!replaced) {
            why = errorText("cannot replace " + target);
            unlinkat(folderFd, tempName.c_str(), 0);
        }
    }
    // The rename must reach the disk too, or a power cut could bring the old file back.
    if (replaced)
        fsync(folderFd);
    close(folderFd);
    return replaced;
}

static bool writeScoreFile(std::string &why)
{
    std::string target;
    if (!followLinks(highScorePath(), target, why)) {
        scoreFileRefusal = why;
        return false;
    }
    const std::string base = baseNameOf(target);
    if (base.empty() || base == "." || base == "..") {
        scoreFileRefusal = why = target + " names a folder, not a file";
        return false;
    }
    // Looked at again: what is there now may not be what the last load found.
    const ScoreFileReading existing = readHighScoreFile(target);
    scoreFileRefusal = whyLeftAlone(existing, target);
    if (!scoreFileRefusal.empty()) {
        why = scoreFileRefusal;
        return false;
    }
    // Only the permission bits: a setuid or sticky bit on a score file is nothing to pass on.
    const mode_t mode = existing.state == ScoreFileRead ? (existing.mode & PermissionBits) : newFileMode();
    if (!makeFolders(folderOf(target), why))
        return false;
    uint8_t fileBytes[HighScoreFileBytes];
    encodeHighScoreFile(highScores, fileBytes);
    return replaceAtomically(target, fileBytes, mode, why);
}

void saveHighScores()
{
    if (highScorePath().empty())
        return; // no usable home: the table lives in memory, as start-up has said
    if (!scoreFileRefusal.empty()) {
        warnScoresNotSaved(scoreFileRefusal);
        return;
    }
    std::string why;
    if (!writeScoreFile(why))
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
        name[i] = nameLetters[i] == SpaceLetter ? NameSpaceByte : static_cast<uint8_t>('a' + nameLetters[i]);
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
