// The recorder: every game from the Enter that starts it to its hand-off, kept as last.zrp, as
// the replay of the table row it earned (for as long as the row stays), and in the file that
// --record names.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string_view>
#include <sys/stat.h>

#include "game/game_local.h"

constexpr const char *RowReplayPrefix = "row-";
constexpr size_t ScoreDigits = 10;
constexpr size_t GameIdHexDigits = 16;
constexpr const char *RowIndexFileName = "rows.index";
constexpr const char *RowIndexHeading =
    "# Which game's replay each row of the score table has, best row first. Written by the game.\n";
constexpr const char *NoReplayMark = "-"; // after a row's prefix: the row has no known replay
// How long a look-up of a row's replay waits for the row files still being written, and how
// long the exit waits for them.
constexpr uint32_t RowLookupWaitMs = 3000;
constexpr uint32_t ExitReplayWaitMs = 300;

struct Recorder {
    bool active = false;
    bool endPending = false; // the hand-off ran in this tick: the recording ends with it
    int32_t pendingRow = -1;
    Replay replay;
    std::string alsoTo; // --record
    // The last game's row replay, until the player has named the row.
    bool naming = false;
    Replay namingReplay;
    std::string namingPath;
    std::string namedBytes; // the named row's replay, encoded, until the next game starts
    std::atomic<bool> failureSaid{false}; // said from the game's thread or the replays' own
};

// Not part of the world: a copy of the world (the loop's blend, a replay's "before") must not
// copy the recording, and a replay played must not record itself.
static Recorder recorder;

void recordGamesAlsoTo(const std::string &path) { recorder.alsoTo = path; }

bool recordFileMayBeReplaced(const std::string &path, std::string &why)
{
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 && errno == ENOENT)
        return true;
    std::string bytes;
    if (!readRegularFileBytes(path, MaxReplayFileBytes, bytes, why))
        return false;
    if (bytes.empty() || startsAsReplay(bytes))
        return true;
    why = "holds no replay";
    return false;
}

std::string replayFolder()
{
    const std::string &scores = highScorePath();
    if (scores.empty())
        return ""; // the table lives in memory only, and so do its replays
    // A path the table is not kept at (--scores /dev/null, a folder, someone's thesis) says
    // nothing of where replays belong: none is written beside it, no folder made there.
    if (scoreFileRefused())
        return "";
    const size_t slash = scores.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : scores.substr(0, slash);
    return folder + "/" + ReplayFolderName;
}

std::string lastReplayPath()
{
    const std::string folder = replayFolder();
    return folder.empty() ? "" : folder + "/" + LastReplayFileName;
}

// Microseconds of the wall clock: unique enough between one player's games, and in the order
// they were played, which is the order of rows with equal scores and names.
static uint64_t newGameId()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

void finishRecordingBeforeReset()
{
    if (recorder.active && !world.run.replaying)
        finishRecording(recorder.endPending ? ReplayEndGameOver : ReplayEndLeft);
}

void beginRecording()
{
    finishRecordingBeforeReset(); // startNewGame has settled it already; other callers alike
    // A test's scripted generator has no state a replay could start from.
    if (world.run.replaying || randomSource != nextRandom)
        return;
    Replay &replay = recorder.replay;
    replay = Replay{};
    replay.gameVersion = gameVersionText();
    replay.gameId = newGameId();
    replay.date = static_cast<int64_t>(std::time(nullptr));
    replay.startRandomState = world.run.randomState;
    replay.startHeldArrows = heldArrowBits(world.run);
    replay.startWaterU = world.run.waterPhaseU;
    replay.startWaterV = world.run.waterPhaseV;
    recorder.active = true;
    recorder.endPending = false;
    recorder.pendingRow = -1;
    recorder.namedBytes.clear();
}

void recordKey(int32_t key, bool press)
{
    if (!recorder.active || world.run.replaying || !keyIsRecorded(key))
        return;
    recorder.replay.events.push_back({recorder.replay.tickCount, key, press});
}

void noteRecordedTick()
{
    if (!recorder.active || world.run.replaying)
        return;
    Replay &replay = recorder.replay;
    ++replay.tickCount;
    if (replay.tickCount % ReplayCheckTicks == 0)
        replay.checks.push_back(checkOfWorld(replay.tickCount));
    if (recorder.endPending)
        finishRecording(ReplayEndGameOver);
    else if (replay.tickCount >= MaxReplayTicks)
        finishRecording(ReplayEndClosed); // as much as a replay may hold: kept as if closed
}

void endRecordingAtHandOff(int32_t row)
{
    if (!recorder.active || world.run.replaying)
        return;
    recorder.endPending = true;
    recorder.pendingRow = row;
}

static std::string tableRowPrefix(const HighScoreEntry &entry)
{
    char score[16];
    std::snprintf(score, sizeof score, "%010u", static_cast<unsigned>(entry.score));
    return RowReplayPrefix + std::string(score) + "-" + nameAsText(entry, '_') + "-";
}

static std::string gameIdText(uint64_t gameId)
{
    char id[GameIdHexDigits + 1];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(gameId));
    return id;
}

static std::string rowFileName(const HighScoreEntry &entry, uint64_t gameId)
{
    return tableRowPrefix(entry) + gameIdText(gameId) + ReplayFileSuffix;
}

static bool isRowFileOf(const std::string &name, const std::string &prefix)
{
    return name.size() == prefix.size() + GameIdHexDigits + std::strlen(ReplayFileSuffix) &&
           name.compare(0, prefix.size(), prefix) == 0;
}

// Not strchr: it finds the letters' own terminating NUL too, and a NUL in a name read from the
// index would cut the path short at it, naming another file.
static bool allOf(const std::string &text, size_t from, size_t count, std::string_view letters)
{
    for (size_t i = from; i < from + count; ++i)
        if (letters.find(text[i]) == std::string_view::npos)
            return false;
    return true;
}

// Exactly the names rowFileName makes: "row-", the score's ten digits, "-", the name as the
// table holds it (letters, '_' for a space, '?' for a damaged byte), "-", the game id's sixteen
// hex digits, ".zrp". Nothing else in the folder is ever taken for a row's file: the player may
// keep a "row-my-best-game.zrp" there.
static bool isGameRowFileName(const std::string &name)
{
    const size_t prefix = std::strlen(RowReplayPrefix), suffix = std::strlen(ReplayFileSuffix);
    const size_t fixed = prefix + ScoreDigits + 1 + 1 + GameIdHexDigits + suffix;
    if (name.size() < fixed || name.size() > fixed + NameBytes)
        return false;
    const size_t nameAt = prefix + ScoreDigits + 1, nameLength = name.size() - fixed;
    const size_t idAt = nameAt + nameLength + 1;
    return name.compare(0, prefix, RowReplayPrefix) == 0 &&
           allOf(name, prefix, ScoreDigits, "0123456789") && name[nameAt - 1] == '-' &&
           allOf(name, nameAt, nameLength, "abcdefghijklmnopqrstuvwxyz_?") &&
           name[idAt - 1] == '-' && allOf(name, idAt, GameIdHexDigits, "0123456789abcdef") &&
           name.compare(name.size() - suffix, suffix, ReplayFileSuffix) == 0;
}

static bool isOfGame(const std::string &line, uint64_t gameId)
{
    const std::string ending = gameIdText(gameId) + ReplayFileSuffix;
    return line.size() >= ending.size() &&
           line.compare(line.size() - ending.size(), ending.size(), ending) == 0;
}

// ---- the rows' index ------------------------------------------------------------------------
// Rows of equal score and name (all unnamed rows among them) cannot be told apart by the table,
// nor their games by the order of their ids (two games end out of order, a clock is turned
// back). So the game writes down which game's file each row has, in the table's order, in an
// index beside the replays: one line per row, its file's name, or its prefix and NoReplayMark
// when it has none (a row from before replays, or another game's row not yet written down).
// Each table has an index of its own: two tables kept in one folder share its replays folder,
// and neither takes the other's files for its own or for strays.

// The default table's index keeps the name it has always had.
static std::string rowIndexFileName(const std::string &scoresPath)
{
    const std::string table = scoresPath.substr(scoresPath.rfind('/') + 1);
    return table == HighScoreFileName ? RowIndexFileName : table + ".rows.index";
}

static std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

static std::string indexText(const std::vector<std::string> &lines)
{
    std::string text = RowIndexHeading;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// A folder from before the index: each row takes the files of its score and name in the order of
// their games, the oldest highest, as the table puts an equal score below those it holds. Only
// the default table's rows were kept so; none of these files is ever taken for a stray.
static std::vector<std::string> rowFilesOfOldFolder(const std::string &folder)
{
    std::vector<std::string> files;
    for (const std::string &name : filesEndingWith(folder, ReplayFileSuffix))
        if (isGameRowFileName(name))
            files.push_back(name);
    return files;
}

// The lines the table has written down; fromIndex false when they are only the old folder's.
static std::vector<std::string> linesWrittenDown(const std::string &folder,
                                                 const std::string &indexName,
                                                 const std::string &text, bool &fromIndex)
{
    fromIndex = !text.empty();
    if (fromIndex)
        return linesOf(text);
    return indexName == RowIndexFileName ? rowFilesOfOldFolder(folder) : std::vector<std::string>{};
}

static std::vector<std::string> rowIndexLines(const std::string &folder,
                                              const std::string &indexName)
{
    std::string text, why;
    if (!readRegularFileBytes(folder + "/" + indexName, MaxReplayFileBytes, text, why))
        text.clear();
    bool fromIndex = false;
    return linesWrittenDown(folder, indexName, text, fromIndex);
}

static bool isLineOf(const std::string &line, const std::string &prefix)
{
    return isRowFileOf(line, prefix) || line == prefix + NoReplayMark;
}

// How many rows above `row` have its score and name.
static size_t equalRowsAbove(const HighScoreTable &table, int32_t row)
{
    const std::string prefix = tableRowPrefix(table.rows[row]);
    size_t above = 0;
    for (int32_t r = 0; r < row; ++r)
        above += tableRowPrefix(table.rows[r]) == prefix ? 1 : 0;
    return above;
}

static size_t rowsWithPrefix(const HighScoreTable &table, const std::string &prefix)
{
    size_t rows = 0;
    for (const HighScoreEntry &entry : table.rows)
        rows += entry.score > 0 && tableRowPrefix(entry) == prefix ? 1 : 0;
    return rows;
}

// The line of table row `row`: the k-th line of its score and name, k the rows above it that
// have the same. Empty when there is none.
static std::string lineOfRow(const std::vector<std::string> &lines, const HighScoreTable &table,
                             int32_t row)
{
    const std::string prefix = tableRowPrefix(table.rows[row]);
    size_t above = equalRowsAbove(table, row);
    for (const std::string &line : lines)
        if (isLineOf(line, prefix) && above-- == 0)
            return line;
    return "";
}

// Each row's replay, "" for none, from one reading of the index.
static std::vector<std::string> rowReplayPathsIn(const std::string &folder,
                                                 const std::string &indexName,
                                                 const HighScoreTable &table)
{
    std::vector<std::string> paths(HighScoreRows);
    if (folder.empty())
        return paths;
    const std::vector<std::string> lines = rowIndexLines(folder, indexName);
    for (int32_t row = 0; row < HighScoreRows; ++row) {
        const std::string line = table.rows[row].score > 0 ? lineOfRow(lines, table, row) : "";
        if (isGameRowFileName(line))
            paths[row] = folder + "/" + line;
    }
    return paths;
}

// The game's own row in the index being made: which file, and where it stood among the rows of
// its score and name when the game ended.
struct OwnRow {
    std::string file;
    std::string prefix;
    size_t rank;
    uint64_t gameId;
};

// The index for `table`, the table as it is on disk now, whichever games have ended since this
// one: every row takes, in order, the next line of its score and name, the game's own file in
// the place its row had among them. A row no line is left for is another game's, whose own
// work writes it down.
static std::vector<std::string> indexAfter(const std::vector<std::string> &before,
                                           const HighScoreTable &table, const OwnRow &own)
{
    std::vector<std::string> lines;
    size_t equalSeen = 0;
    bool placed = false;
    for (const std::string &line : before) {
        if (isOfGame(line, own.gameId))
            continue; // its nameless file, now named
        if (!placed && isLineOf(line, own.prefix) && equalSeen++ == own.rank) {
            lines.push_back(own.file);
            placed = true;
        }
        lines.push_back(line);
    }
    if (!placed)
        lines.push_back(own.file);
    std::vector<bool> taken(lines.size(), false);
    std::vector<std::string> after;
    for (int32_t row = 0; row < HighScoreRows && table.rows[row].score > 0; ++row) {
        const std::string prefix = tableRowPrefix(table.rows[row]);
        std::string line = prefix + NoReplayMark;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (taken[i] || !isLineOf(lines[i], prefix))
                continue;
            taken[i] = true;
            line = lines[i];
            break;
        }
        after.push_back(line);
    }
    return after;
}

// The files the table had written down and no longer has: only those are removed, never a file
// another table, another version or the player keeps in the folder.
static void pruneDroppedRowFiles(const std::string &folder, const std::vector<std::string> &before,
                                 std::vector<std::string> after)
{
    std::sort(after.begin(), after.end());
    for (const std::string &line : before)
        if (isGameRowFileName(line) && !std::binary_search(after.begin(), after.end(), line))
            removeFileIfThere(folder + "/" + line);
}

std::string rowReplayPath(int32_t row)
{
    const std::string folder = replayFolder();
    if (folder.empty() || row < 0 || row >= HighScoreRows)
        return "";
    const HighScoreTable &table = scoreBook.highScores;
    if (table.rows[row].score == 0)
        return "";
    finishReplayFileWork(RowLookupWaitMs); // the row's file and index may still be on their way
    return rowReplayPathsIn(folder, rowIndexFileName(highScorePath()), table)[row];
}

// The answer to the latest question of the score list, set by the replays' work.
struct RowReplayAnswers {
    std::mutex lock;
    uint32_t asked = 0;
    uint32_t answered = 0;
    std::vector<std::string> paths;
};

// Made once and never destroyed, as the work that answers may outlive the program's end.
static RowReplayAnswers &rowReplayAnswers()
{
    static RowReplayAnswers *answers = new RowReplayAnswers;
    return *answers;
}

uint32_t askRowReplays()
{
    RowReplayAnswers &answers = rowReplayAnswers();
    uint32_t ticket = 0;
    {
        std::lock_guard<std::mutex> held(answers.lock);
        ticket = ++answers.asked;
    }
    const std::string folder = replayFolder(), indexName = rowIndexFileName(highScorePath());
    const HighScoreTable table = scoreBook.highScores;
    queueReplayFileWork([ticket, folder, indexName, table] {
        std::vector<std::string> paths = rowReplayPathsIn(folder, indexName, table);
        RowReplayAnswers &answers = rowReplayAnswers();
        std::lock_guard<std::mutex> held(answers.lock);
        if (ticket != answers.asked)
            return; // a later question stands
        answers.answered = ticket;
        answers.paths = std::move(paths);
    });
    return ticket;
}

bool rowReplaysAnswered(uint32_t ticket, std::vector<std::string> &paths)
{
    RowReplayAnswers &answers = rowReplayAnswers();
    std::lock_guard<std::mutex> held(answers.lock);
    if (answers.answered != ticket)
        return false;
    paths = answers.paths;
    return true;
}

static void sayReplayNotKept(const std::string &path, const std::string &why)
{
    if (recorder.failureSaid.exchange(true))
        return; // once per run: the game plays on without its replays
    std::fprintf(stderr, "zathrowe: cannot keep the replay %s: %s\n", path.c_str(), why.c_str());
}

static void saveReplayTo(const std::string &path, const Replay &replay)
{
    std::string why;
    if (!path.empty() && !saveReplayBytes(path, encodeReplay(replay), why))
        sayReplayNotKept(path, why);
}

// What a row's replay needs done on disk, copied for the work beside the game.
struct RowReplayWork {
    std::string folder;
    std::string indexName;
    std::string scoresPath;
    std::string bytes;
    std::string replacedPath; // the nameless file a named row's replaces; empty for none
    HighScoreTable table;     // as the game has it now, for when the file lacks its row
    OwnRow own;
};

// The table the index follows: as it is on disk, where other games' rows may have come since;
// the game's own while the file does not hold its row yet (a save turned away by a lock).
static HighScoreTable tableForIndex(const RowReplayWork &work)
{
    const ScoreFileReading onDisk = readHighScoreFile(work.scoresPath);
    if (onDisk.state == ScoreFileRead &&
        rowsWithPrefix(onDisk.table, work.own.prefix) > work.own.rank)
        return onDisk.table;
    return work.table;
}

static void doRowReplayWork(const RowReplayWork &work)
{
    std::string why;
    const std::string path = work.folder + "/" + work.own.file;
    if (!saveReplayBytes(path, work.bytes, why, SavingThreadLockWaitMs)) {
        sayReplayNotKept(path, why);
        return;
    }
    if (!work.replacedPath.empty())
        removeFileIfThere(work.replacedPath);
    std::vector<std::string> before, after;
    bool fromIndex = false;
    // Under the folder's lock from the reading to the writing: two games ending together each
    // merge into what the other wrote, from the table as it is on disk then.
    const auto change = [&](const std::string &text) {
        before = linesWrittenDown(work.folder, work.indexName, text, fromIndex);
        after = indexAfter(before, tableForIndex(work), work.own);
        return indexText(after);
    };
    const std::string indexPath = work.folder + "/" + work.indexName;
    if (!updateTextFile(indexPath, change, why, SavingThreadLockWaitMs)) {
        sayReplayNotKept(indexPath, why);
        return; // without its index, no file is taken for a stray
    }
    if (fromIndex)
        pruneDroppedRowFiles(work.folder, before, after);
}

static void keepRowReplayOf(const Replay &replay, int32_t row, const std::string &replacedPath)
{
    HighScoreEntry entry{replay.finalScore, {}};
    std::memcpy(entry.name, replay.name, NameBytes);
    const HighScoreTable &table = scoreBook.highScores;
    RowReplayWork work{.folder = replayFolder(),
                       .indexName = rowIndexFileName(highScorePath()),
                       .scoresPath = highScorePath(),
                       .bytes = encodeReplay(replay),
                       .replacedPath = replacedPath,
                       .table = table,
                       .own = OwnRow{.file = rowFileName(entry, replay.gameId),
                                     .prefix = tableRowPrefix(entry),
                                     .rank = equalRowsAbove(table, row),
                                     .gameId = replay.gameId}};
    recorder.namingPath = work.folder + "/" + work.own.file;
    queueReplayFileWork([work] { doRowReplayWork(work); });
}

static void keepRowReplay(const Replay &replay)
{
    if (replayFolder().empty() || replay.row == NoReplayRow)
        return;
    recorder.naming = true;
    recorder.namingReplay = replay;
    keepRowReplayOf(replay, replay.row, "");
}

bool finishReplayFiles() { return finishReplayFileWork(ExitReplayWaitMs); }

void finishRecording(ReplayEnd end)
{
    if (!recorder.active)
        return;
    recorder.active = false;
    recorder.naming = false;
    Replay &replay = recorder.replay;
    replay.end = end;
    replay.finalScore = world.game.score;
    // A game closed before its first tick has nothing to check: a check at tick 0 would be
    // refused by the reader as out of place.
    if (replay.tickCount > 0 &&
        (replay.checks.empty() || replay.checks.back().tick != replay.tickCount))
        replay.checks.push_back(checkOfWorld(replay.tickCount));
    const bool earnedRow = end == ReplayEndGameOver && recorder.pendingRow >= 0;
    replay.row = earnedRow ? static_cast<uint8_t>(recorder.pendingRow) : NoReplayRow;
    saveReplayTo(lastReplayPath(), replay);
    saveReplayTo(recorder.alsoTo, replay);
    keepRowReplay(replay);
}

void nameRowReplay()
{
    const int32_t row = scoreBook.newEntryIndex;
    if (!recorder.naming || row < 0 || row >= HighScoreRows || replayFolder().empty())
        return;
    recorder.naming = false;
    Replay &replay = recorder.namingReplay;
    std::memcpy(replay.name, scoreBook.highScores.rows[row].name, NameBytes);
    recorder.namedBytes = encodeReplay(replay);
    keepRowReplayOf(replay, row, recorder.namingPath);
    // last.zrp is the same game while no other has ended since.
    if (!recorder.active)
        saveReplayTo(lastReplayPath(), replay);
    if (!recorder.alsoTo.empty())
        saveReplayTo(recorder.alsoTo, replay);
}

std::string namedRowReplayBytes() { return recorder.namedBytes; }
