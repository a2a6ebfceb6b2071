// What only the store's own files share: reading its small files safely and replacing them whole.
#pragma once

#include "store/store.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// ---- paths.cpp ----------------------------------------------------------------------------------

// What has been said on standard error, each at most once per run.
struct OncePerRunMessages {
    bool scoresNotSaved = false;
    bool damagedScoresKept = false;
};

extern OncePerRunMessages messagesSaid;

// ---- the store's one read loop ----------------------------------------------------------------

constexpr size_t FileChunkBytes = 4096; // read through the stack: a file of any size needs no heap

// Reads an open file to its end, handing each chunk to `take(const uint8_t *bytes, size_t n)`,
// which returns false to stop early; a read broken by a signal is taken up again. Returns 0, or
// the errno of the read that failed.
template <typename Take>
int readEachChunk(int fd, Take take)
{
    uint8_t chunk[FileChunkBytes];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0 || !take(chunk, static_cast<size_t>(got)))
            return 0;
    }
}

// ---- files.cpp ----------------------------------------------------------------------------------

// What a look at a path found before anything reads it.
enum FileCheck {
    FileRegular,    // a regular file within the limit: open for reading
    FileMissing,    // nothing there (a link to nothing counts as nothing)
    FileUnreadable, // stat or open refused, for the reason in `error`
    FileIrregular,  // a FIFO, a device, a folder, a socket
    FileTooLarge,   // a regular file over the limit
};

struct OpenedFile {
    FileCheck check = FileMissing;
    int fd = -1;         // FileRegular only; the caller closes it
    int error = 0;       // FileUnreadable: the errno
    struct stat info {}; // what the path leads to, once it could be looked at
};

// Opens a regular file of at most maxBytes for reading, following links. Never waits on a FIFO
// or a device, and never opens one that is there when it looks.
OpenedFile openRegularFile(const std::string &path, uint64_t maxBytes);

// One kind of small file the store keeps: how it is read and what its saves say.
struct SmallFileKind {
    uint64_t maxBytes;    // the largest file read whole; a larger leftover is no temporary of ours
    bool cutsLongerFiles; // read a longer file's first maxBytes (and one more, to tell it is
                          // longer) rather than refuse it
    const char *name;     // in messages: "cannot write the new <name>"
};

enum SmallFileState { SmallFileAbsent, SmallFileRead, SmallFileUnusable };

struct SmallFileReading {
    SmallFileState state = SmallFileAbsent;
    std::string why;   // SmallFileUnusable: the file and what is wrong with it
    std::string bytes; // SmallFileRead: up to maxBytes + 1 of them
    uint32_t mode = 0; // SmallFileRead: the permission and mode bits
    uint64_t size = 0; // SmallFileRead: the whole file's length, also beyond what was read
};

SmallFileReading readSmallFile(const std::string &path, const SmallFileKind &kind);

// Where a chain of symbolic links ends: the path itself when it is no link, or the file a link
// to nothing yet would have the first save make. False, with the reason, for a chain that loops
// or cannot be read, and for a link the kernel's protected-symlinks rule would not follow: one in
// a sticky folder that anyone may write to, made by neither the player nor the folder's owner.
bool followLinks(const std::string &path, std::string &target, std::string &why);

// Why saves must leave the file a read found at `path` alone: the reading's own reason when it
// cannot be used, "<file> is read-only" (named as the file it is, not by a link to it) when its
// owner took away the write permission; empty while a save may replace it.
std::string whyLeftAlone(const SmallFileReading &reading, const std::string &path);

// How a save's bytes reach the disk: true when all of them were written. Tests put failing
// writers here to check that a broken save keeps the old file.
typedef bool (*FileBytesWriter)(int fd, const uint8_t *bytes, size_t length);
bool writeAllBytes(int fd, const uint8_t *bytes, size_t length);

// Whether a save writes its temporary unnamed (O_TMPFILE) and names it only to rename it over
// the file. Tests turn it off to run the fallback of filesystems without O_TMPFILE.
extern bool unnamedTemporaries;

struct SmallFileSave {
    std::string bytes;
    mode_t createdMode; // of a file made new; a replaced one passes on its own permission bits
    FileBytesWriter writer;
};

// How long beginUpdate tries for the folder's lock before it gives up.
struct LockWait {
    uint32_t limitMs = GameThreadLockWaitMs;
    const std::atomic<bool> *giveUp = nullptr; // set by another thread: stop trying at once
};

// A save in progress: the folder of the file stays locked from beginUpdate to endUpdate, so that
// another instance of the game saving to the same file waits, and what this save read is still
// what the file holds when it is replaced.
struct FileUpdate {
    std::string target;        // the file the path's links lead to
    int folderFd = -1;         // its folder, locked
    SmallFileReading existing; // the file as it is now, read with the folder locked
    LockWait wait;             // set before beginUpdate
    bool lockedOut = false;    // another program held the lock for all of the wait
};

// Finds the file `path` leads to, makes the missing folders owner-only on the way, locks the
// folder and reads the file again. `refusal` becomes why saves must leave the file alone (see
// whyLeftAlone), or empty. False, with the reason, when no save can be made there; endUpdate
// follows either way.
bool beginUpdate(const std::string &path, const SmallFileKind &kind, FileUpdate &update,
                 std::string &refusal, std::string &why);
// Puts the bytes in place of the file, keeping the links: a save killed at any moment leaves the
// old file or the new one whole, and no temporary that the next save does not clear. False, with
// the reason, when the file was not replaced.
bool replaceInUpdate(const FileUpdate &update, const SmallFileKind &kind, const SmallFileSave &save,
                     std::string &why);
// Keeps the bytes read in a new file beside it, "<file><suffix>" or, when that is taken,
// "<file><suffix>.2" and on, with the file's permission bits; `copy` names it. Never replaces
// anything.
bool keepCopyBeside(const FileUpdate &update, const std::string &suffix, std::string &copy,
                    std::string &why);
void endUpdate(FileUpdate &update); // unlocks the folder

// beginUpdate, replaceInUpdate and endUpdate in one: puts the bytes in place of the file `path`
// leads to unless `refusal` (see beginUpdate) says to leave it alone. False, with the reason, when
// the file was not replaced; lockedOut, when given, tells another program's lock held for all of
// the wait.
bool saveSmallFile(const std::string &path, const SmallFileKind &kind, const SmallFileSave &save,
                   std::string &refusal, std::string &why, const LockWait &wait = LockWait{},
                   bool *lockedOut = nullptr);

// ---- highscores.cpp -----------------------------------------------------------------------------

// How the score file's bytes reach the disk.
extern FileBytesWriter scoreFileWriter;

// One row this run earned, as the game has it and as the file last got it from this run.
struct RunRow {
    HighScoreEntry entry;          // its score and the name the player confirmed (none yet: zeros)
    bool onDisk;                   // a save of this run put it into the file...
    uint8_t nameOnDisk[NameBytes]; // ...with this name
};

// What this run adds to the table. Every save merges it into the table the file holds at that
// moment, so that another game saving to the same file in between loses nothing, and neither
// does this one; and every load merges it in too, so that rows no save could put on disk stay
// in the table until the game ends.
struct ScoreRun {
    // Rows of earlier games of this run that the file does not hold as they are, best first, at
    // most HighScoreRows of them: rows beyond those could never show in a table.
    std::vector<RunRow> unsaved;
    bool naming = false; // the last game over earned a row, which `own` is
    RunRow own{};
    // Another program's lock turned the last save away: the main loop tries again for a while.
    bool lockedOut = false;
    std::string lockedOutWhy;
    bool endNamingOnceSaved = false; // the name was confirmed while the lock turned it away
    bool retrying = false;           // the retries' clock has started...
    uint32_t retryStartMs = 0;       // ...at this reading of the main loop's clock
};

extern ScoreRun scoreRun;

// Writes exactly this table, with the care of every save (the lock, a damaged file kept aside,
// a file that is no score table left alone); false, with the reason, when it did not.
bool replaceHighScoreFile(const HighScoreTable &table, std::string &why);

// ---- files.cpp ---------------------------------------------------------------------------------

// What a file that is not a regular one is, in words: "a folder", "a FIFO", "a device"...
const char *kindOfFile(mode_t mode);

// ---- settings.cpp -------------------------------------------------------------------------------

// How the settings file's bytes reach the disk; on the saving thread when the main loop saves.
extern FileBytesWriter settingsFileWriter;

// ---- crc32.cpp, highscores.cpp, paths.cpp, settings.cpp: what no other subsystem calls ------

// Says once per run, on standard error, that a damaged score file was kept aside as `copy`.
void warnDamagedScoresKept(const std::string &path, const std::string &copy);

// The CRC-32 of a regular file of at most maxBytes; false, with what is wrong, for a file that
// is missing, unreadable, not a regular file (a FIFO, a device, a folder) or too large.
bool crcOfRegularFile(const Crc32 &table, const char *path, uint64_t maxBytes, uint32_t &crc,
                      std::string &problem);

// With the file's folder locked against other instances of the game: reads the file again,
// merges this run's rows (the one being named with the name it has now) into what it holds, and
// writes that back. highScores becomes the merged table whether or not the file could be written.
void saveHighScores();

// The settings file by the XDG rules: $XDG_CONFIG_HOME/zathrowe/settings, else
// ~/.config/zathrowe/settings; empty, with the reason, when there is no usable home.
std::string chooseSettingsPath(std::string &why);

// Back to the file the environment names, as on first use.
void chooseSettingsFileFromEnvironment();

// The file's text: the heading, the game's keys, then the foreign lines in their order, each
// ended with a newline. Never longer than MaxSettingsFileBytes: linesKept tells how many of the
// foreign lines fitted.
// The "[online]" part follows them, only when it says something (a choice other than the
// defaults, or lines the game keeps), and the "[controls]" part comes last, each with its
// foreign lines after the game's own.
std::string settingsText(const Settings &chosen, const std::vector<std::string> &foreignLines,
                         size_t &linesKept, const ControlBindings &controls = ControlBindings{},
                         const std::vector<std::string> &foreignControlLines = {},
                         const std::vector<std::string> &foreignOnlineLines = {});

// Writes the settings file atomically, as the score file is written: a temporary in the same
// folder renamed over the file a link leads to, so that a save killed at any moment leaves the
// old file or the new one whole, and no temporary that outlives the next save. Makes the missing
// folders owner-only on the way; a failure, or no usable home, is said once per run on standard
// error and the game plays on with the settings in memory. Waits for the disk: the game itself
// saves through markSettingsChanged and saveSettledSettings.
void saveSettings();

// ---- controls.cpp: the "[controls]" part of the settings file --------------------------------

enum ControlLineOutcome {
    ControlLineTaken,   // the line's choice is taken
    ControlLineBad,     // a known action given a value it cannot have: `problem` says why
    ControlLineUnknown, // no action of this version: the line is kept as it stands
};
// One "ACTION = KEY, KEY" or "pad ACTION = BUTTON" line of the part, its key in lower case.
// Names are taken as text: whether SDL knows a key is the shell's to tell. A line that gives an
// action a second time, or a key another line took before, loses to that earlier line.
ControlLineOutcome readControlSetting(const std::string &key, const std::string &value,
                                      int32_t lineNumber, SettingsParse &parse,
                                      std::string &problem);
struct ControlLineRefusal {
    int32_t lineNumber;
    std::string problem;
};
// Once the part is read: while the keys lines taken leave a vital action with no key, the latest
// of them is refused. What the controls screen saves reads back the same, whatever the order of
// its lines.
std::vector<ControlLineRefusal> refuseLinesStrandingVitalActions(SettingsParse &parse);

// ---- settings.cpp -------------------------------------------------------------------------------

// A value from a damaged file as it may be shown on standard error: short and printable.
std::string shownValue(const std::string &value);
