// The store's small files on disk: read without hanging on what is not a file, replaced whole.
#include "store/store_local.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <thread>
#include <unistd.h>
#include <vector>

bool unnamedTemporaries = true;

static constexpr mode_t CreatedFolderMode = 0700; // the player's own: nobody else reads it
static constexpr mode_t PermissionBits = 0777;    // all a replaced file passes on to the new one
static constexpr int MaxLinkHops = 40;            // the kernel gives up after as many
// A save's temporary is "<file>.saving.XXXXXX": the marker keeps the cleanup of killed saves away
// from a player's own "hiscores.dat.backup" and the like.
static constexpr const char *TempMarker = ".saving.";
static constexpr size_t TempSuffixLetters = 6; // as mkstemp makes them
static constexpr const char *TempFileSuffix = ".saving.XXXXXX";
static constexpr const char *TempNameLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
static constexpr int TempNameAttempts = 100;
// A copy kept aside is "<file><suffix>", then "<file><suffix>.2" up to this number.
static constexpr int CopyNameAttempts = 99;
static constexpr mode_t CopyFirstMode = 0600; // until it has the kept file's own permission bits
static constexpr uint32_t LockRetryMs = 10;   // between two tries of a lock another program holds

static std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static std::string baseNameOf(const std::string &path) { return path.substr(path.rfind('/') + 1); }

static std::string errorText(const std::string &what) { return what + ": " + std::strerror(errno); }

// ---- reading ------------------------------------------------------------------------------------

static FileCheck checkOf(const struct stat &info, uint64_t maxBytes)
{
    if (!S_ISREG(info.st_mode))
        return FileIrregular;
    return static_cast<uint64_t>(info.st_size) > maxBytes ? FileTooLarge : FileRegular;
}

static OpenedFile failedOpen(int error)
{
    OpenedFile opened;
    opened.check = error == ENOENT ? FileMissing : FileUnreadable;
    opened.error = error;
    return opened;
}

OpenedFile openRegularFile(const std::string &path, uint64_t maxBytes)
{
    // Looked at before it is opened, so that a FIFO or a device is refused without opening it;
    // the open cannot block either, should something else be put there in between.
    OpenedFile opened;
    if (stat(path.c_str(), &opened.info) != 0)
        return failedOpen(errno);
    opened.check = checkOf(opened.info, maxBytes);
    if (opened.check != FileRegular)
        return opened;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return failedOpen(errno);
    if (fstat(fd, &opened.info) != 0) {
        const int error = errno;
        close(fd);
        return failedOpen(error);
    }
    opened.check = checkOf(opened.info, maxBytes);
    if (opened.check != FileRegular) {
        close(fd);
        return opened;
    }
    opened.fd = fd;
    return opened;
}

const char *kindOfFile(mode_t mode)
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

// The words the game and zathrowe-scores say about a file they will not use.
static SmallFileReading unusableFile(const std::string &path, const OpenedFile &opened,
                                     uint64_t maxBytes)
{
    SmallFileReading reading;
    if (opened.check == FileMissing)
        return reading;
    reading.state = SmallFileUnusable;
    if (opened.check == FileUnreadable)
        reading.why = "cannot read " + path + ": " + std::strerror(opened.error);
    else if (opened.check == FileIrregular)
        reading.why = path + " is not a regular file but " + kindOfFile(opened.info.st_mode);
    else
        reading.why = path + " is larger than " + std::to_string(maxBytes) + " bytes";
    return reading;
}

// Up to `limit` bytes, so that an endless file cannot be read for ever; false when the file
// refuses to be read.
static bool readAtMost(int fd, uint64_t limit, std::string &bytes)
{
    if (bytes.size() >= limit)
        return true;
    return readEachChunk(fd, [&bytes, limit](const uint8_t *chunk, size_t n) {
               const size_t kept = static_cast<size_t>(std::min<uint64_t>(n, limit - bytes.size()));
               bytes.append(reinterpret_cast<const char *>(chunk), kept);
               return bytes.size() < limit;
           }) == 0;
}

SmallFileReading readSmallFile(const std::string &path, const SmallFileKind &kind)
{
    // The links are followed as a save follows them, so that a link no save may follow is not
    // read either; the words name the file as the player gave it.
    std::string target, unfollowed;
    if (!followLinks(path, target, unfollowed)) {
        SmallFileReading refused;
        refused.state = SmallFileUnusable;
        refused.why = unfollowed;
        return refused;
    }
    OpenedFile opened = openRegularFile(target, kind.cutsLongerFiles ? UINT64_MAX : kind.maxBytes);
    if (opened.check != FileRegular)
        return unusableFile(path, opened, kind.maxBytes);
    SmallFileReading reading;
    // One byte past the limit tells a longer file, even one grown since fstat.
    const bool read = readAtMost(opened.fd, kind.maxBytes + 1, reading.bytes);
    opened.error = errno;
    close(opened.fd);
    if (!read || (reading.bytes.size() > kind.maxBytes && !kind.cutsLongerFiles)) {
        opened.check = read ? FileTooLarge : FileUnreadable;
        return unusableFile(path, opened, kind.maxBytes);
    }
    reading.state = SmallFileRead;
    reading.mode = opened.info.st_mode & 07777;
    reading.size =
        std::max<uint64_t>(static_cast<uint64_t>(opened.info.st_size), reading.bytes.size());
    return reading;
}

// The kernel's protected-symlinks rule, which never applies here because the game follows links
// itself: in a sticky folder that anyone may write to (/tmp and the like), a link is followed only
// when the player or the folder's owner made it. Otherwise another user could plant one there that
// turns the next save against a file of the player's.
static bool mayFollow(const std::string &link, const struct stat &linkInfo, std::string &why)
{
    const std::string folder = folderOf(link);
    struct stat folderInfo;
    if (stat(folder.c_str(), &folderInfo) != 0) {
        why = errorText("cannot look at the folder " + folder);
        return false;
    }
    const bool shared = (folderInfo.st_mode & S_ISVTX) != 0 && (folderInfo.st_mode & S_IWOTH) != 0;
    if (!shared || linkInfo.st_uid == geteuid() || linkInfo.st_uid == folderInfo.st_uid)
        return true;
    why = link + " is a link that another user made in the shared folder " + folder +
          ": not followed";
    return false;
}

// Players keep their files in a synced or dotfiles folder and link to them: the save replaces the
// file the link leads to and keeps the link. A link to nothing yet leads to the file the first
// save makes.
bool followLinks(const std::string &path, std::string &target, std::string &why)
{
    target = path;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        if (!mayFollow(target, info, why))
            return false;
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

// A file its owner made read-only is theirs to keep as it is, even where the folder would let a
// rename replace it.
std::string whyLeftAlone(const SmallFileReading &reading, const std::string &path)
{
    if (reading.state == SmallFileUnusable)
        return reading.why;
    if (reading.state != SmallFileRead || (reading.mode & S_IWUSR) != 0)
        return "";
    std::string target, unfollowed;
    followLinks(path, target, unfollowed);
    return target + " is read-only";
}

// ---- replacing ----------------------------------------------------------------------------------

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
    if (name.size() != prefix.size() + TempSuffixLetters ||
        name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::strchr(TempNameLetters, name[i]))
            return false;
    return true;
}

// What a save killed halfway left behind. Only called with the folder locked: every save holds
// the lock while its temporary has a name, so any such name seen now is a dead save's. Only a
// file no larger than a save writes is taken for one.
static void removeStaleTemporaries(int folderFd, const std::string &base, uint64_t maxBytes)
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
            fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            static_cast<uint64_t>(info.st_size) <= maxBytes)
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
        uint64_t mixed =
            static_cast<uint64_t>(now.tv_nsec) * 2654435761u ^ static_cast<uint64_t>(getpid());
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

static std::string cannotWrite(const SmallFileKind &kind)
{
    return std::string("cannot write the new ") + kind.name;
}

static bool fillTemporary(int fd, const SmallFileKind &kind, const SmallFileSave &save, mode_t mode,
                          std::string &why)
{
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(save.bytes.data());
    // fchmod rather than the mode of open, which the umask would cut down.
    errno = 0;
    if (fchmod(fd, mode) != 0 || !save.writer(fd, bytes, save.bytes.size()) || fsync(fd) != 0) {
        why = errno != 0 ? errorText(cannotWrite(kind)) : cannotWrite(kind);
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

static TemporaryOutcome writeUnnamedTemporary(int folderFd, const std::string &base,
                                              const SmallFileKind &kind, const SmallFileSave &save,
                                              mode_t mode, std::string &tempName, std::string &why)
{
    const int fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return TemporaryUnsupported;
    if (!fillTemporary(fd, kind, save, mode, why)) {
        close(fd);
        return TemporaryFailed;
    }
    const bool named = nameTemporary(fd, folderFd, base, tempName);
    if (close(fd) != 0 && named) {
        why = errorText(cannotWrite(kind));
        unlinkat(folderFd, tempName.c_str(), 0);
        return TemporaryFailed;
    }
    return named ? TemporaryWritten : TemporaryUnsupported;
}

static bool writeNamedTemporary(const std::string &folder, const std::string &base,
                                const SmallFileKind &kind, const SmallFileSave &save, mode_t mode,
                                std::string &tempName, std::string &why)
{
    std::string tempPath = folder + "/" + base + TempFileSuffix;
    const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        why = errorText("cannot make a temporary file in " + folder);
        return false;
    }
    tempName = baseNameOf(tempPath);
    const bool filled = fillTemporary(fd, kind, save, mode, why);
    const bool closed = close(fd) == 0;
    if (filled && !closed)
        why = errorText(cannotWrite(kind));
    if (filled && closed)
        return true;
    unlink(tempPath.c_str());
    return false;
}

enum LockOutcome { LockTaken, LockHeldElsewhere, LockUnsupported };

// Tried again and again rather than waited on: a lock another program never lets go of must cost
// the game no more than the wait its caller allows.
static LockOutcome lockFolder(int folderFd, const LockWait &wait)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (flock(folderFd, LOCK_EX | LOCK_NB) == 0)
            return LockTaken;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return LockUnsupported; // a filesystem without locks: saved as before, unlocked
        const auto waited = std::chrono::steady_clock::now() - start;
        if (waited >= std::chrono::milliseconds(wait.limitMs) ||
            (wait.giveUp && wait.giveUp->load()))
            return LockHeldElsewhere;
        std::this_thread::sleep_for(std::chrono::milliseconds(LockRetryMs));
    }
}

bool beginUpdate(const std::string &path, const SmallFileKind &kind, FileUpdate &update,
                 std::string &refusal, std::string &why)
{
    refusal.clear();
    if (!followLinks(path, update.target, why)) {
        refusal = why;
        return false;
    }
    const std::string base = baseNameOf(update.target);
    if (base.empty() || base == "." || base == "..") {
        refusal = why = update.target + " names a folder, not a file";
        return false;
    }
    const std::string folder = folderOf(update.target);
    if (!makeFolders(folder, why))
        return false;
    update.folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (update.folderFd < 0) {
        why = errorText("cannot open the folder " + folder);
        return false;
    }
    // The folder rather than the file: the file is renamed over, and a lock on the old one
    // would let the next save in while this one still writes. Saves of other instances of the
    // game wait here, so what is read below is still in the file when it is replaced.
    const LockOutcome lock = lockFolder(update.folderFd, update.wait);
    if (lock == LockHeldElsewhere) {
        update.lockedOut = true;
        why = "the folder " + folder + " is locked by another program";
        return false;
    }
    if (lock == LockTaken)
        removeStaleTemporaries(update.folderFd, base, kind.maxBytes);
    update.existing = readSmallFile(path, kind);
    refusal = whyLeftAlone(update.existing, path);
    return true;
}

void endUpdate(FileUpdate &update)
{
    if (update.folderFd >= 0)
        close(update.folderFd); // and with it the lock
    update.folderFd = -1;
}

// Written beside the old file and renamed over it, so that a full disk, a crash or a power cut
// halfway leaves the previous file intact instead of an emptied one.
bool replaceInUpdate(const FileUpdate &update, const SmallFileKind &kind, const SmallFileSave &save,
                     std::string &why)
{
    // Only the permission bits: a setuid or sticky bit on a saved file is nothing to pass on.
    const mode_t mode = update.existing.state == SmallFileRead
                            ? (update.existing.mode & PermissionBits)
                            : save.createdMode;
    const std::string folder = folderOf(update.target);
    const std::string base = baseNameOf(update.target);
    std::string tempName;
    TemporaryOutcome outcome = TemporaryUnsupported;
    if (unnamedTemporaries)
        outcome = writeUnnamedTemporary(update.folderFd, base, kind, save, mode, tempName, why);
    if (outcome == TemporaryUnsupported)
        outcome = writeNamedTemporary(folder, base, kind, save, mode, tempName, why)
                      ? TemporaryWritten
                      : TemporaryFailed;
    if (outcome != TemporaryWritten)
        return false;
    if (renameat(update.folderFd, tempName.c_str(), update.folderFd, base.c_str()) != 0) {
        why = errorText("cannot replace " + update.target);
        unlinkat(update.folderFd, tempName.c_str(), 0);
        return false;
    }
    // The rename must reach the disk too, or a power cut could bring the old file back.
    fsync(update.folderFd);
    return true;
}

bool keepCopyBeside(const FileUpdate &update, const std::string &suffix, std::string &copy,
                    std::string &why)
{
    const std::string base = baseNameOf(update.target);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(update.existing.bytes.data());
    for (int number = 1; number <= CopyNameAttempts; ++number) {
        const std::string name = base + suffix + (number == 1 ? "" : "." + std::to_string(number));
        copy = update.target + suffix + (number == 1 ? "" : "." + std::to_string(number));
        // Never over anything already there: an earlier copy is the player's to look at.
        const int fd = openat(update.folderFd, name.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, CopyFirstMode);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            why = errorText("cannot make " + copy);
            return false;
        }
        errno = 0;
        const bool written = fchmod(fd, update.existing.mode & PermissionBits) == 0 &&
                             writeAllBytes(fd, bytes, update.existing.bytes.size()) &&
                             fsync(fd) == 0;
        const int writeError = errno;
        if (close(fd) == 0 && written)
            return true;
        why = "cannot write " + copy +
              (writeError != 0 ? std::string(": ") + std::strerror(writeError) : "");
        unlinkat(update.folderFd, name.c_str(), 0);
        return false;
    }
    why = "no free name for a copy of " + update.target + " beside it";
    return false;
}

bool saveSmallFile(const std::string &path, const SmallFileKind &kind, const SmallFileSave &save,
                   std::string &refusal, std::string &why, const LockWait &wait, bool *lockedOut)
{
    FileUpdate update;
    update.wait = wait;
    bool replaced = false;
    if (beginUpdate(path, kind, update, refusal, why)) {
        if (refusal.empty())
            replaced = replaceInUpdate(update, kind, save, why);
        else
            why = refusal;
    }
    endUpdate(update);
    if (lockedOut)
        *lockedOut = update.lockedOut;
    return replaced;
}
