// Persistence and integrity: where the game's files are, what the programs print, the CRC-32,
// the high-score table with its file and name editor, the start-up check of the data files, the
// settings, the player's keys and pad buttons, and the replay files. No SDL here: key symbols
// are plain integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// ---- paths.cpp: where the game's files are ------------------------------------------------------

// The folder that holds the data files, and the high-score file. Start-up may point them
// elsewhere before anything reads them; every reader asks here. Functions rather than variables,
// so that code running before main (a test's set-up) finds them made.
const std::string &dataFolder();
void setDataFolder(const std::string &folder);
std::string dataFilePath(const char *fileName);
const std::string &highScorePath(); // empty: the table lives in memory only
void setHighScorePath(const std::string &path);

constexpr const char *GameFolderName = "zathrowe"; // below the user's data and config folders
constexpr const char *HighScoreFileName = "hiscores.dat";
// The game's folder below a per-user XDG folder: $VARIABLE/zathrowe when the variable names an
// absolute folder, else $HOME/belowHome/zathrowe; empty, with the reason, when neither does.
std::string userFolder(const char *variable, const char *belowHome, std::string &why);
// The high-score file by the rules the game and its tools share: the given file, else
// $ZATHROWE_SCORES, else hiscores.dat in the user's data folder; empty, with the reason, when
// there is no usable home.
std::string chooseHighScorePath(const std::string &option, std::string &why);
// Says once per run, on standard error, why the table is not being saved.
void warnScoresNotSaved(const std::string &why);

// How long a save waits for the lock on its file's folder while another program holds it (a
// backup, a sync tool, a stuck instance of the game). The lock is only ever tried, never waited
// on blindly: the game's own thread waits a moment at most, so that its window never freezes and
// a quit is never held up; a save on a thread of its own waits longer. What cannot be saved stays
// in memory, said once.
constexpr uint32_t GameThreadLockWaitMs = 100;
constexpr uint32_t SavingThreadLockWaitMs = 2000;

// ---- output.cpp: what the programs print -----------------------------------------------------

// Flushes standard output and tells whether everything printed reached it: the status when it
// did, else 1 after one "PROGRAM: write error: REASON" line on standard error, as coreutils do.
// A program's last word before it returns from main.
int finishStandardOutput(const char *program, int status);

// ---- crc32.cpp -----------------------------------------------------------------------------

struct Crc32 {
    uint32_t entries[256];
    // The same sums eight bytes at a time: slices[k][b] is byte b's entry carried through k + 1
    // more zero bytes. Built with the entries; the byte table alone gives the same values.
    uint32_t slices[7][256];
};

extern Crc32 crcTable;

uint32_t reflectBits(uint32_t value, int n);
void buildCrcTable(Crc32 &table);
void crcUpdate(const Crc32 &table, uint32_t &crcRegister, const void *data, size_t length);
uint32_t crcOfBuffer(const Crc32 &table, const void *data, size_t length);
uint32_t crcOfFile(const Crc32 &table, const char *path); // 0xFFFFFFFF when it cannot be opened
// The whole of a regular file of at most maxBytes, refused as the data check refuses it.
bool readRegularFileBytes(const char *path, uint64_t maxBytes, std::vector<uint8_t> &bytes,
                          std::string &problem);

// ---- highscores.cpp ---------------------------------------------------------------------------

constexpr int HighScoreRows = 8;
constexpr int NameBytes = 12;
constexpr uint8_t NameSpaceByte = 0xFF; // how a space is stored in a name
constexpr int HighScoreTableBytes = 128;
constexpr int HighScoreFileBytes = 132; // the scrambled table, then the CRC-32 of the plain one
// A damaged table is kept beside the file under its name with this added (then ".2" and on).
constexpr const char *DamagedScoreFileSuffix = ".damaged";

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

extern const uint8_t highScoreMask[HighScoreTableBytes];

// The file's HighScoreFileBytes for a table: scrambled, then its checksum.
void encodeHighScoreFile(const HighScoreTable &table, uint8_t *fileBytes);

// What the game finds at a score file. A file it cannot use, or one that cannot be a score table
// (any length but HighScoreFileBytes), is never replaced, so that what it could not read is not
// lost to the next save. A damaged table of the right length is kept aside beside it
// ("hiscores.dat.damaged") before a new table replaces it.
enum ScoreFileState {
    ScoreFileAbsent,   // nothing there yet: the first save creates it
    ScoreFileRead,     // a regular file, read; its table is all zero when the file is damaged
    ScoreFileUnusable, // there, but unreadable or not a regular file
};

struct ScoreFileReading {
    ScoreFileState state;
    std::string why;       // ScoreFileUnusable: the file and what is wrong with it
    HighScoreTable table;  // what the game plays with: the file's table, or all zero
    size_t length;         // bytes in the file, counted up to HighScoreFileBytes + 1
    bool checksumMatches;  // of the first HighScoreFileBytes, missing bytes counting as zero
    uint32_t mode;         // ScoreFileRead: the file's permission and mode bits
    std::string notATable; // ScoreFileRead: why no save replaces it, for a file of the wrong length
};

// The table in memory and its name editor, for the whole run.
struct HighScoreBook {
    HighScoreTable highScores;
    int32_t newEntryIndex;          // the row being named; -1 when the last game earned none
    int32_t nameLetters[NameBytes]; // 0 to 25 for a to z, -1 for a space
    int32_t nameLength;
    // Why saves leave the score file alone, as the last load or save found it (unreadable, not
    // a regular file, made read-only by its owner); empty while a save may replace it.
    std::string scoreFileRefusal;
};
extern HighScoreBook scoreBook;

// Reads a score file as the game does: follows symbolic links where the kernel's protected-
// symlinks rule would, never waits on a FIFO or a device, and takes the first HighScoreFileBytes
// of a longer file.
ScoreFileReading readHighScoreFile(const std::string &path);
// The file's table with the rows this run earned merged in, those no save could put on disk
// among them; newEntryIndex follows the row being named to where it stands now.
void loadHighScores();
// Whether saves must leave the score file alone, as the last load or save found it or the path
// holds now (a device, a folder, a foreign file): nothing else is then kept beside it either.
bool scoreFileRefused();
int32_t insertHighScore(uint32_t newScore);
// Enters the score into the table the file holds now and saves it at once, nameless; returns
// the row it took, or -1 for none.
int32_t recordFinalScore(uint32_t finalScore);
// A score save the folder's lock turned away is tried again, without waiting, by the main loop
// in every pass until LockedScoreRetryMs have passed on its clock; then the rows stay in memory
// (every later save and load carries them along) and why is said once.
constexpr uint32_t LockedScoreRetryMs = 2000;
void retryLockedScoreSave(uint32_t nowMs);
// At exit: one last try, a moment long, of a save the lock turned away, or of the rows an
// earlier one left in memory; a failure is said.
void finishLockedScoreSave();
// One key of the name editor; true when Enter confirmed a name, which is then saved into the
// game's own row, found again in the file as other games have left it.
bool handleNameEntryKey(int32_t symbol);
// A row's name as text, up to its first zero byte: letters as they are, a space byte as the
// given character, any other byte (a damaged file) as '?'.
std::string nameAsText(const HighScoreEntry &entry, char space);
// A name as the editor writes it: letters and space bytes, then zeros to the end (a row not yet
// named is all zeros). Anything else came from no table and is never shown.
bool isTableName(const uint8_t (&name)[NameBytes]);

// ---- datacheck.cpp ----------------------------------------------------------------------------

// What a data file is for, where it matters: the music is the one part a platform may fetch after
// the first picture (the browser does, so that the title does not wait for its megabytes), and
// it is then checked when it comes, as strictly as the rest at start-up.
enum class DataRole : uint8_t { PictureOrCue, Music };

// The shipped data files, rows of dataFileTable. A loader names its file by this id, so a
// picture or a sound whose file has no row in the check does not build.
enum DataFileId : int32_t {
    FileAz1Png,
    FileAz2Png,
    FileAz3Png,
    FileAz4Png,
    FileComboPng,
    FileCrocoPng,
    FileDigitsPng,
    FileEffectPng,
    FileHeartPng,
    FileNonvPng,
    FilePiranhaPng,
    FilePlusPng,
    FileScorePng,
    FileStonePng,
    FileTitlePng,
    FileTrunkPng,
    FileWaterPng,
    FileBiteOgg,
    FileCrashOgg,
    FileDeathOgg,
    FileDiveOgg,
    FileEatOgg,
    FileExtralifeOgg,
    FileJungleOgg,
    DataFileCount
};

struct DataFileEntry {
    DataFileId file = DataFileCount; // its own id: the rows stand in the order of DataFileId
    const char *name = nullptr;      // in the data folder
    uint32_t expectedCrc = 0;
    DataRole role = DataRole::PictureOrCue;
};

// The largest file the check reads: every real data file is far smaller, and a link to an
// endless device must fail at once rather than be read for ever.
constexpr uint64_t MaxDataFileBytes = 16u << 20;

// The data files, each with its CRC-32; every picture and sound the game loads is one of them.
extern const DataFileEntry dataFileTable[DataFileCount];
// Where a row's file is read from: its name in the data folder.
std::string dataFilePathOf(DataFileId file);
// What the last checkDataFiles found.
struct DataCheckReport {
    int32_t dataFilesChecked;     // files read, for diagnosis
    std::string dataCheckFailure; // the file's path and the trouble; empty after a pass
    // The bytes each file had when it passed, by path, until a loader takes them: the game
    // decodes exactly what it checked, and reads each file once.
    std::vector<std::string> checkedPaths;
    std::vector<std::vector<uint8_t>> checkedBytes;
};
extern DataCheckReport dataCheck;

// When the music's files are checked: with the rest before anything starts, or when they come.
enum class MusicCheck : uint8_t { AtStart, WhenItComes };

// Every file of the table, or with MusicCheck::WhenItComes all but the music's, which
// checkMusicFiles then checks; false with dataCheck.dataCheckFailure saying which and why.
bool checkDataFiles(MusicCheck music = MusicCheck::AtStart);
// The music's files once they have come: each checked as at start-up, its bytes kept for the
// music's loader; false, and nothing kept, at the first that is missing or not the shipped one.
bool checkMusicFiles();
// Moves out the bytes the check read from the file at `path`; false when it holds none (the
// check did not run, or they were taken already): the loader then reads the file itself.
bool takeCheckedDataBytes(const std::string &path, std::vector<uint8_t> &bytes);
// Frees what no loader took.
void forgetCheckedDataBytes();

// ---- settings.cpp: the player's remembered choices
// -----------------------------------------------

constexpr int32_t MaxVolumeTenths = 10;
constexpr const char *SettingsFileName = "settings"; // in the game's folder below the config folder
// The largest settings file read, and so the largest written: the game's own lines are a few
// dozen bytes, and a link to an endless file must fail at once rather than be read for ever.
constexpr uint64_t MaxSettingsFileBytes = 64u << 10;

// ---- controls.cpp: the player's keys and pad buttons, by name ------------------------------
// Keys are named as SDL 1.2 names them ("right ctrl", "x", "[+]"), never numbered, so that a
// file stays right across library versions; the store keeps the names as text, and the shell
// turns them into keys. Pad buttons are named by an XInput-style pad's labels.

// An action the player can bind: a row of the action table in force. The shell owns the table
// (each row says what the action does on which screen); the store knows of the rows what the
// settings file needs: the names, the defaults, and which actions may share a key.
typedef int32_t ControlAction;
constexpr int32_t MaxControlActions = 32; // the file's bit sets hold one bit per action
constexpr int MaxDefaultKeys = 3;         // per action, in the game's own table
constexpr int MaxKeysPerAction = 8;       // per action, in the file
constexpr size_t MaxKeyNameBytes = 32;
constexpr int32_t NoPadButton = -1;
constexpr int32_t PadButtonLimit = 32; // SDL 1.2 numbers a pad's buttons from 0 below this
constexpr const char *ControlsPartName = "controls"; // the file's "[controls]" part
constexpr int32_t NoGameKey = -1;                    // an action that sends the rules nothing

// One action, all of it in one row: its name in the file and on the screen, its defaults, the
// screens where it acts and what it does there. The store reads the first five fields; what the
// action does is the shell's.
struct ControlActionInfo {
    const char *name;
    const char *defaultKeys[MaxDefaultKeys]; // nullptr past the last
    int32_t defaultPadButton;                // NoPadButton: none
    // Bit per screen of the shell where the action means something. Two actions that share no
    // screen never meet, so one key may serve both (start outside a game, pause in one).
    uint32_t screens;
    // The way through the screens: a choice of keys never leaves it without one that reaches it.
    bool vital = false;
    int32_t gameKey = NoGameKey; // what it sends the rules on its screens, unless `run` is given
    void (*run)() = nullptr;     // the shell's own handler
    bool held = false; // a key held down holds it (the arrows): letting go sends the release
};

// The actions in force: the shell's table, set before the settings are read, or a test's.
struct ControlActionTable {
    const ControlActionInfo *rows;
    int32_t count;
};
extern ControlActionTable controlActionTable;
const ControlActionInfo &actionInfo(ControlAction action);

// What the player chose for one action; an action not chosen answers to its defaults. The keys
// and the pad button are chosen apart: rebinding a key leaves the pad as it was.
struct ActionBinding {
    bool keysChosen = false;
    std::vector<std::string> keys; // lower case, as SDL names them
    bool padChosen = false;
    int32_t padButton = NoPadButton;
};

struct ControlBindings {
    ActionBinding actions[MaxControlActions];
};

// An "ACTION = KEY, KEY" line of the settings file's "[controls]" part, as read.
struct ControlKeyLine {
    ControlAction action;
    std::vector<std::string> keys;
    int32_t lineNumber;
    std::string value; // as the line gave it, for a refusal to quote
};

// The keys and the pad button an action answers to now: the chosen ones, else the defaults.
std::vector<std::string> keysInForce(const ControlBindings &bindings, ControlAction action);
int32_t padButtonInForce(const ControlBindings &bindings, ControlAction action);
// True once any action answers to something other than its defaults.
bool controlsRebound(const ControlBindings &bindings);
// Actions that share no screen may share a key or a button; any two others may not.
bool actionsMayShare(ControlAction first, ControlAction second);
// The actions a key answers to, the table's order within each group: first those the player
// chose it for, then those whose defaults hold it and that meet none found before (a chosen key
// takes the key from a default it would meet).
std::vector<ControlAction> actionsOfKeyName(const ControlBindings &bindings,
                                            const std::string &key);
// The first vital action no key reaches, or -1 when each has one.
ControlAction vitalActionWithoutKey(const ControlBindings &bindings);
// "a", "start", "left stick"..., or "button N" for a button an XInput pad has no label for.
std::string padButtonName(int32_t button);
bool parsePadButtonName(const std::string &name, int32_t &button);
// A comma-separated list of key names; the comma key itself is written as a lone ",".
bool parseKeyList(const std::string &value, std::vector<std::string> &keys);

// What a choice did: the actions it changed (a bit each), or the vital action it would have left
// without a key, in which case nothing changed.
struct BindResult {
    uint32_t changed;
    ControlAction stranded; // -1: the choice was taken
};
// Makes the action answer to this one key alone. Every action the key would meet loses it; the
// first of them takes in exchange the keys this one had, and one left with no key gets its
// defaults back. Refused when a vital action would be left with no key that reaches it.
BindResult bindKey(ControlBindings &bindings, ControlAction action, const std::string &key);
// The same for a pad button: the action that had it takes this action's old button.
BindResult bindPadButton(ControlBindings &bindings, ControlAction action, int32_t button);
// The "[controls]" part of the file: the heading and a line for each choice that differs from
// the defaults, then the part's lines the game does not know, as they stood.
std::string controlsText(const ControlBindings &bindings,
                         const std::vector<std::string> &keptLines);

// Whether a game that earns a row goes to the world's table: the player is asked the first time,
// and the answer is kept.
enum ShareChoice : int32_t { ShareAsk, ShareYes, ShareNo, ShareChoiceCount };
constexpr const char *OnlinePartName = "online"; // the file's "[online]" part
constexpr size_t MaxServerUrlBytes = 200;
// Its word in the file and on the screen: "ask", "yes", "no".
const char *shareChoiceName(ShareChoice choice);
// An http:// or https:// address with a host, of printable ASCII with no spaces and at most
// MaxServerUrlBytes; the empty address (no server) too.
bool serverUrlAcceptable(const std::string &url);

// What the game remembers between runs, in $XDG_CONFIG_HOME/zathrowe/settings.
struct Settings {
    bool fullscreen = false;
    int32_t volumeTenths = MaxVolumeTenths; // music and cues together, 0 to 10
    bool muted = false;
    bool interpolation = true; // frames blended between ticks; off: only the ticks' own frames
    std::string server{};      // the world's score table; empty: none, nothing is ever sent
    ShareChoice share = ShareAsk;
    bool operator==(const Settings &) const = default; // what two files mean, compared
};

extern Settings settings;
// Why saves leave the settings file alone (unreadable, not a regular file, made read-only by its
// owner), as the last load or save found it; empty while a save may replace it. Like the path,
// a function, so that code running before main finds it made.
const std::string &settingsFileRefusal();

// The settings file every load and save uses. Chosen from the environment on first use; tests
// point it at a temporary file. Empty: the settings live in memory only. Pointing it elsewhere
// forgets what was learnt about the previous file.
const std::string &settingsPath();
void setSettingsPath(const std::string &path);

// The parts of the file: the game's top lines, "[controls]", "[online]", and parts of other
// versions.
enum SettingsPart : int32_t { PartTop, PartControls, PartOnline, PartOther };

// What the text of a settings file says. Each line that cannot be understood, or gives a known
// key a value it cannot have, leaves that setting as it was in `base`, so one damaged line
// costs only its own setting.
struct SettingsParse {
    Settings settings;
    // Every line the game does not write itself, as it stood (a final '\r' included): comments,
    // blank lines and the keys of other versions. Not the game's heading, the lines of its keys,
    // nor damaged lines.
    std::vector<std::string> foreignLines;
    std::string firstProblem; // "line N: ...", empty when every line was understood
    int32_t problemCount = 0;
    ControlBindings controls; // the "[controls]" part, from the defaults
    // The lines of the "[controls]" part the game does not write itself (comments, the actions
    // of a later version), kept as foreignLines are; written back after the game's own.
    std::vector<std::string> foreignControlLines;
    // Likewise the lines of the "[online]" part the game does not write itself.
    std::vector<std::string> foreignOnlineLines;
    SettingsPart part = PartTop;  // the part the next line belongs to
    uint32_t controlKeyLines = 0; // bit per action: its keys were read from a line already
    uint32_t controlPadLines = 0; // bit per action: its pad button was read from a line already
    // The keys lines taken, in the file's order: the vital actions are checked on the whole set.
    std::vector<ControlKeyLine> controlKeyLinesTaken;
    int32_t firstProblemLine = 0; // the line firstProblem is of
};
SettingsParse parseSettingsText(const std::string &text, const Settings &base);
// The keys and pad buttons in force, as the settings file gave them or the player chose them
// since; saved with the other settings. Functions, as settingsPath() is.
const ControlBindings &controlBindings();
void chooseControls(const ControlBindings &chosen);
// Counts the choices: the shell's lookups are built again when it moves.
uint32_t controlsGeneration();

// Reads the settings file; a missing file means the defaults. An unreadable file (or a FIFO, a
// device, a folder, one too large) means the defaults, one line on standard error, and saves
// that leave it alone; a damaged one means the defaults for the damaged keys only, and one line
// on standard error. The game plays on either way. Lines of keys this version does not know, and
// comments, are kept and written back byte for byte by every save, so that what a newer version
// of the game remembers survives a run of an older one; only those that would make the file
// larger than the reader takes are left out, said once on standard error.
void loadSettings();

// How long the settings must stay unchanged before they are saved: a player pressing - ten
// times makes one save, not ten.
constexpr uint32_t SettingsSettleMs = 1000;
// A change the player made to `settings`: saved once the changes have settled, and at exit.
void markSettingsChanged();
// How a save that must not hold up play is started: the app's platform gives it a thread of its
// own where it has threads, else runs it at once. The job owns all it needs and says itself
// when it is done.
using DetachedRunner = void (*)(std::function<void()> job);
// Called by the main loop in every pass with its millisecond clock: once SettingsSettleMs have
// passed since the loop first saw the latest change, starts a save through runDetached, so that
// a slow disk never holds up play; one save at a time, the next once it is done. True when a
// save began. A failure is said on the game's thread, in a later call.
bool saveSettledSettings(uint32_t nowMs, DetachedRunner runDetached);
// At exit: waits for a save under way, then saves what changed since, and waits for that too.
void saveChangedSettings();

// ---- replayfiles.cpp: the replay files, written and read with the care of the score file ------

// The largest replay read or written: hours of play, while a 10-minute game takes a few KB.
constexpr uint64_t MaxReplayFileBytes = 4u << 20;

// A whole regular file of at most maxBytes; false with what is wrong ("not a regular file but a
// FIFO", "too large: ...", "cannot read: ..."), never waiting on a FIFO or a device.
bool readRegularFileBytes(const std::string &path, uint64_t maxBytes, std::string &bytes,
                          std::string &why);
// Replaces the file atomically, as the score file is replaced, making missing folders on the way;
// false with why. Waits for another program's lock on the folder for at most lockWaitMs.
bool saveReplayBytes(const std::string &path, const std::string &bytes, std::string &why,
                     uint32_t lockWaitMs = GameThreadLockWaitMs);
// Rewrites a small text file from what it holds now (empty when there is none), with its folder
// locked from the reading to the writing, so that two games updating it lose nothing of each
// other's; false with why.
bool updateTextFile(const std::string &path,
                    const std::function<std::string(const std::string &)> &change, std::string &why,
                    uint32_t lockWaitMs);
// The replays' slow work (a row's file, its index, the pruning, the look-ups of a folder that may
// hold many thousands of files) runs in the order it was queued, through the platform's runner,
// never on the way to the next frame.
void queueReplayFileWork(std::function<void()> work);
// What runs the queue beside the game: the platform's runner, as for the settings' save. Until
// one is given (tools, tests) the work is done at once on the caller's thread.
void runReplayFileWorkWith(DetachedRunner runner);
// Waits at most limitMs for the queued work to be done; true when it is.
bool finishReplayFileWork(uint32_t limitMs);
// The names of the regular files in a folder that end with the suffix, sorted; none when it is
// missing.
std::vector<std::string> filesEndingWith(const std::string &folder, const char *suffix);
bool removeFileIfThere(const std::string &path);

// ---- outbox.cpp: the games waiting to go to the world's table ----------------------------------

constexpr const char *OutboxFolderName = "outbox";   // beside the replays folder
constexpr const char *RefusedFolderName = "refused"; // in the outbox: never sent again
constexpr const char *ReplayFileSuffixText = ".zrp"; // what the outbox holds
constexpr uint32_t OutboxLockWaitMs = 2000; // beside the game, a locked folder may take a while
// In the outbox too: the player's best row the world's table answered with, kept for the next run.
constexpr const char *OwnBestFileName = "best.json";
constexpr uint64_t MaxOwnBestFileBytes = 4096;

struct OutboxFile {
    std::string name; // in the outbox folder
    std::string bytes;
};

// Beside the replays folder, chosen from the score file's place as the replays' is; empty while
// the table lives in memory only.
std::string outboxFolder();
// The outbox's file work, queued with the replays' in order, beside the game; a failure is said
// on standard error. A folder of "" does nothing.
void keepInOutbox(const std::string &folder, const std::string &name, const std::string &bytes);
void dropFromOutbox(const std::string &folder, const std::string &name);
// Moves the file into the refused folder, so that it is kept and never sent again.
void setAsideRefused(const std::string &folder, const std::string &name);
// Looks for the files waiting in the outbox beside the game; outboxAnswered gives them, in the
// order of their names, and the own best file's bytes (empty for none), once the look is done.
void askOutbox(const std::string &folder);
bool outboxAnswered(std::vector<OutboxFile> &files, std::string &ownBest);
