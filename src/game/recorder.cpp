// The recorder: every game from the Enter that starts it to its hand-off, kept as last.zrp, as
// the replay of the table row it earned (for as long as the row stays), and in the file that
// --record names.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "game/game_local.h"

constexpr const char *RowReplayPrefix = "row-";
constexpr int GameIdHexDigits = 16;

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
    bool failureSaid = false;
};

static Recorder recorder;

void recordGamesAlsoTo(const std::string &path) { recorder.alsoTo = path; }

std::string replayFolder()
{
    const std::string &scores = highScorePath();
    if (scores.empty())
        return ""; // the table lives in memory only, and so do its replays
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

void beginRecording()
{
    if (recorder.active)
        finishRecording(ReplayEndLeft);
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

static std::string rowFileName(const HighScoreEntry &entry, uint64_t gameId)
{
    char id[GameIdHexDigits + 1];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(gameId));
    return tableRowPrefix(entry) + id + ReplayFileSuffix;
}

static bool isRowFileOf(const std::string &name, const std::string &prefix)
{
    return name.size() == prefix.size() + GameIdHexDigits + std::string(ReplayFileSuffix).size() &&
           name.compare(0, prefix.size(), prefix) == 0;
}

// The row files of rows with this prefix, oldest game first.
static std::vector<std::string> rowFilesWithPrefix(const std::vector<std::string> &names,
                                                   const std::string &prefix)
{
    std::vector<std::string> matching;
    for (const std::string &name : names)
        if (isRowFileOf(name, prefix))
            matching.push_back(name);
    return matching;
}

// Rows with equal score and name take their files in table order, the oldest game highest, as
// the table itself puts an equal score below the ones it already holds.
std::string rowReplayPath(int32_t row)
{
    const std::string folder = replayFolder();
    if (folder.empty() || row < 0 || row >= HighScoreRows)
        return "";
    const HighScoreTable &table = scoreBook.highScores;
    if (table.rows[row].score == 0)
        return "";
    const std::string prefix = tableRowPrefix(table.rows[row]);
    size_t above = 0;
    for (int32_t r = 0; r < row; ++r)
        above += tableRowPrefix(table.rows[r]) == prefix ? 1 : 0;
    const std::vector<std::string> files =
        rowFilesWithPrefix(filesEndingWith(folder, ReplayFileSuffix), prefix);
    return above < files.size() ? folder + "/" + files[above] : "";
}

void pruneRowReplays()
{
    const std::string folder = replayFolder();
    if (folder.empty())
        return;
    const std::vector<std::string> names = filesEndingWith(folder, ReplayFileSuffix);
    std::vector<std::string> kept;
    for (int32_t row = 0; row < HighScoreRows; ++row) {
        const std::string path = rowReplayPath(row);
        if (!path.empty())
            kept.push_back(path.substr(folder.size() + 1));
    }
    for (const std::string &name : names) {
        if (name.compare(0, std::string(RowReplayPrefix).size(), RowReplayPrefix) != 0)
            continue;
        bool isKept = false;
        for (const std::string &keptName : kept)
            isKept = isKept || keptName == name;
        if (!isKept)
            removeFileIfThere(folder + "/" + name);
    }
}

static void saveReplayTo(const std::string &path, const Replay &replay)
{
    std::string why;
    if (path.empty() || saveReplayBytes(path, encodeReplay(replay), why) || recorder.failureSaid)
        return;
    recorder.failureSaid = true; // once per run: the game plays on without its replays
    std::fprintf(stderr, "zathrowe: cannot keep the replay %s: %s\n", path.c_str(), why.c_str());
}

static void keepRowReplay(const Replay &replay)
{
    const std::string folder = replayFolder();
    if (folder.empty() || replay.row == NoReplayRow)
        return;
    HighScoreEntry entry{replay.finalScore, {}};
    std::memcpy(entry.name, replay.name, NameBytes);
    recorder.naming = true;
    recorder.namingReplay = replay;
    recorder.namingPath = folder + "/" + rowFileName(entry, replay.gameId);
    saveReplayTo(recorder.namingPath, replay);
    pruneRowReplays();
}

void finishRecording(ReplayEnd end)
{
    if (!recorder.active)
        return;
    recorder.active = false;
    recorder.naming = false;
    Replay &replay = recorder.replay;
    replay.end = end;
    replay.finalScore = world.game.score;
    if (replay.checks.empty() || replay.checks.back().tick != replay.tickCount)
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
    if (!recorder.naming || row < 0 || row >= HighScoreRows)
        return;
    recorder.naming = false;
    Replay &replay = recorder.namingReplay;
    std::memcpy(replay.name, scoreBook.highScores.rows[row].name, NameBytes);
    const std::string folder = replayFolder();
    const std::string oldPath = recorder.namingPath;
    HighScoreEntry entry{replay.finalScore, {}};
    std::memcpy(entry.name, replay.name, NameBytes);
    saveReplayTo(folder + "/" + rowFileName(entry, replay.gameId), replay);
    removeFileIfThere(oldPath);
    // last.zrp is the same game while no other has ended since.
    if (!recorder.active)
        saveReplayTo(lastReplayPath(), replay);
    if (!recorder.alsoTo.empty())
        saveReplayTo(recorder.alsoTo, replay);
    pruneRowReplays();
}
