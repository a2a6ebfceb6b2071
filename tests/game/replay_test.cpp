// Replays: what a game records, that the record plays back to the same end, that every damaged or
// foreign file is refused with one line, and that the table's rows keep their own replays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "game/game_local.h"
#include "support/test_support.h"

constexpr long LongestGameTicks = 200000;
constexpr long SwimLegTicks = 120; // the crocodile swims up, then down, this long each
constexpr uint32_t RowFilesWaitMs = 60000;

// A game world on the built-in generator, with the table and its replays in a folder of its own.
struct ReplayTest : ::testing::Test {
    TempDir folder;
    ScopedWorkingDir inFolder{folder.path};
    void SetUp() override
    {
        setHighScorePath(folder.file("hiscores.dat"));
        world = worldAtProgramStart();
        std::memset(&scoreBook.highScores, 0, sizeof scoreBook.highScores);
        randomSource = nextRandom;
        soundSink = SoundSink{nullptr};
    }
    void TearDown() override
    {
        finishReplayFileWork(RowFilesWaitMs); // before the folder goes
        recordGamesAlsoTo("");
        setHighScorePath("hiscores.dat");
        world = worldAtProgramStart();
    }
    std::string replays() const { return folder.file(ReplayFolderName); }
};

struct PlayedGame {
    uint32_t score;
    long ticks; // from the Enter to the hand-off
    bool earnedRow;
};

// Up, then down, each for a leg's ticks.
static void swimLeg(long ticks)
{
    if (ticks % (2 * SwimLegTicks) == 0) {
        releaseKey(KeyDown);
        pressKey(KeyUp, 0);
    } else if (ticks % (2 * SwimLegTicks) == SwimLegTicks) {
        releaseKey(KeyUp);
        pressKey(KeyDown, 0);
    }
}

// The game is over: the arrows let go, and a row it earned named.
static PlayedGame endPlayedGame(long ticks, const char *name)
{
    releaseKey(KeyUp);
    releaseKey(KeyDown);
    const bool earnedRow = world.run.gameState == StateNameEntry;
    for (const char *letter = name; earnedRow && *letter; ++letter)
        pressKey(*letter, 0);
    if (earnedRow)
        pressKey(KeyReturn, 0);
    return {world.game.score, ticks, earnedRow};
}

// Enter on a seeded generator, then swimming up and down until the game is over; a row it earns
// is named.
static PlayedGame playGame(uint32_t seed, const char *name)
{
    seedRandomGenerator(seed);
    pressKey(KeyReturn, 0);
    releaseKey(KeyReturn);
    long ticks = 0;
    for (; world.run.gameState == StatePlaying && ticks < LongestGameTicks; ++ticks) {
        swimLeg(ticks);
        simulationTick();
    }
    return endPlayedGame(ticks, name);
}

// A known game, its keys sent before the ticks they name as the headless runner sends them, up to
// its hand-off; a row it earns is named.
static PlayedGame playKnownGame(const std::string &which, const char *name)
{
    const KnownGame known = knownGame(which);
    std::vector<ScriptedKey> script;
    std::string error;
    EXPECT_TRUE(parseKeyScript(known.keys, script, error)) << which << ": " << error;
    seedRandomGenerator(known.seed);
    size_t next = 0;
    long ticks = 0;
    for (long tick = 1; tick <= LongestGameTicks; ++tick) {
        for (; next < script.size() && script[next].tick <= tick; ++next)
            sendScriptedKey(script[next]);
        if (world.run.gameState == StatePlaying)
            ++ticks;
        else if (ticks > 0)
            break;
        simulationTick();
    }
    return endPlayedGame(ticks, name);
}

static Replay replayIn(const std::string &path)
{
    Replay replay;
    std::string why;
    EXPECT_TRUE(loadReplayFile(path, replay, why)) << path << ": " << why;
    return replay;
}

TEST_F(ReplayTest, AFinishedGamePlaysBackToTheScoreItWroteIntoTheTable)
{
    const PlayedGame game = playKnownGame("row", "bob");
    ASSERT_TRUE(game.earnedRow);
    ASSERT_EQ(game.score, knownGame("row").score);
    std::string line;
    ASSERT_TRUE(verifyReplay(replays() + "/last.zrp", line)) << line;
    EXPECT_EQ(line, "score " + std::to_string(scoreBook.highScores.rows[0].score) + " in " +
                        std::to_string(game.ticks) + " ticks, as recorded");
    const Replay replay = replayIn(replays() + "/last.zrp");
    EXPECT_EQ(replay.end, ReplayEndGameOver);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(replay.name), 3), "bob");
    EXPECT_EQ(replay.gameVersion, gameVersionText());
    EXPECT_EQ(replay.checks.size(), game.ticks / ReplayCheckTicks + 1);
}

TEST_F(ReplayTest, AGameLeftWithEscapeIsRecordedUpToTheEscapeAndTheTableIsNotTouched)
{
    recordGamesAlsoTo(folder.file("also.zrp"));
    seedRandomGenerator(99);
    pressKey(KeyReturn, 0);
    for (int tick = 0; tick < 600; ++tick) {
        if (tick == 100)
            pressKey(KeyRightCtrl, 0);
        if (tick == 200)
            pressKey(KeyUp, 0);
        if (tick == 260)
            releaseKey(KeyUp);
        simulationTick();
    }
    pressKey(KeyEscape, 0);
    const Replay replay = replayIn(folder.file("also.zrp"));
    EXPECT_EQ(replay.end, ReplayEndLeft);
    EXPECT_EQ(replay.tickCount, 600u);
    // The dive, the up arrow's press and release, and the Escape that ended it, after the last
    // tick.
    ASSERT_EQ(replay.events.size(), 4u);
    EXPECT_EQ(replay.events[3].key, KeyEscape);
    EXPECT_EQ(replay.events[3].tick, 600u);
    EXPECT_EQ(readWholeFile(folder.file("also.zrp")), readWholeFile(replays() + "/last.zrp"));
    std::string line;
    EXPECT_TRUE(verifyReplay(folder.file("also.zrp"), line)) << line;
    EXPECT_FALSE(access(folder.file("hiscores.dat").c_str(), F_OK) == 0)
        << "a game left with Escape and its replay wrote the table";
}

TEST_F(ReplayTest, AGameLeftInItsDyingSecondsKeepsRecordingUntilItsHandOffOnTheTitle)
{
    seedRandomGenerator(474);
    pressKey(KeyReturn, 0);
    pressKey(KeyDown, 0);
    long ticks = 0;
    for (; world.game.playerAlive && ticks < LongestGameTicks; ++ticks)
        simulationTick();
    ASSERT_FALSE(world.game.playerAlive);
    pressKey(KeyEscape, 0);
    ASSERT_EQ(world.run.gameState, StateTitle);
    pressKey(KeyRightCtrl, 0); // a dive on the title screen, while the hand-off is still to come
    while (!world.game.gameOverHandled)
        simulationTick();
    ASSERT_EQ(world.run.gameState, world.game.score > 0 ? StateNameEntry : StateScoreList);
    const Replay replay = replayIn(replays() + "/last.zrp");
    EXPECT_EQ(replay.end, ReplayEndGameOver);
    EXPECT_EQ(replay.finalScore, world.game.score);
    std::string line;
    EXPECT_TRUE(verifyReplay(replays() + "/last.zrp", line)) << line;
    if (world.game.score > 0) {
        EXPECT_NE(rowReplayPath(0), "");
    }
}

// What the player does within the two dying seconds, after Escape has left for the title: each
// way out replaces the world before the hand-off was due.
struct DyingExit {
    const char *name;
    void (*act)();
};

struct DyingSecondsExit : ReplayTest, ::testing::WithParamInterface<DyingExit> {};

TEST_P(DyingSecondsExit, HandsTheScoreOverAndKeepsTheGamesReplaysWhole)
{
    seedRandomGenerator(474);
    pressKey(KeyReturn, 0);
    releaseKey(KeyReturn);
    for (long ticks = 0; world.game.playerAlive && ticks < LongestGameTicks; ++ticks) {
        swimLeg(ticks);
        simulationTick();
    }
    ASSERT_FALSE(world.game.playerAlive);
    const uint32_t score = world.game.score;
    ASSERT_GT(score, 0u);
    for (int tick = 0; tick < 30; ++tick)
        simulationTick();
    ASSERT_FALSE(world.game.gameOverHandled);
    pressKey(KeyEscape, 0);
    GetParam().act();
    const ScoreFileReading saved = readHighScoreFile(folder.file("hiscores.dat"));
    EXPECT_EQ(saved.table.rows[0].score, score) << "the dying game's score was lost";
    const Replay last = replayIn(replays() + "/last.zrp");
    EXPECT_EQ(last.end, ReplayEndGameOver);
    EXPECT_EQ(last.finalScore, score);
    std::string line;
    EXPECT_TRUE(verifyReplay(replays() + "/last.zrp", line)) << line;
    ASSERT_TRUE(finishReplayFileWork(RowFilesWaitMs));
    loadHighScores();
    const std::string row = rowReplayPath(0);
    ASSERT_NE(row, "") << "the row has no replay";
    EXPECT_TRUE(verifyReplay(row, line)) << line;
}

INSTANTIATE_TEST_SUITE_P(
    ReplayTest, DyingSecondsExit,
    ::testing::Values(DyingExit{"EnterOnTheTitle", [] { pressKey(KeyReturn, 0); }},
                      DyingExit{"EnterOnTheScoreList",
                                [] {
                                    openScoreList();
                                    pressKey(KeyReturn, 0);
                                }},
                      // What the viewer does first when a row's replay is started from the list.
                      DyingExit{"AReplayStartedFromTheScoreList",
                                [] {
                                    openScoreList();
                                    settleDyingGame();
                                }}),
    [](const ::testing::TestParamInfo<DyingExit> &info) { return info.param.name; });

TEST_F(ReplayTest, AReplayOfAGameOverLeavesTheTableAlone)
{
    writeWholeFile(folder.file("game.zrp"), readWholeFile(sourcePath("tests/replays/row.zrp")));
    std::string line;
    ASSERT_TRUE(verifyReplay(folder.file("game.zrp"), line)) << line;
    EXPECT_NE(access(folder.file("hiscores.dat").c_str(), F_OK), 0);
    EXPECT_NE(access(replays().c_str(), F_OK), 0) << "a replay recorded itself";
}

// ---- files that must be refused --------------------------------------------------------------

static void putU16At(std::string &bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// Keeps the file's checksum right after a change, so that what is tested is the change itself.
static std::string resealed(std::string bytes)
{
    bytes.resize(bytes.size() - 4);
    buildCrcTable(crcTable);
    const uint32_t crc = crcOfBuffer(crcTable, bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return bytes;
}

static std::string flipped(std::string bytes, size_t at)
{
    bytes.at(at) = static_cast<char>(bytes.at(at) ^ 0x10);
    return bytes;
}

struct BadFile {
    const char *name;
    std::string (*make)(const std::string &good);
    const char *said; // the start of the one line
};

// What a file of the next format or rules says, whichever versions this game is at.
static const std::string newerFormatSaid = "made by a newer version of the game: replay format " +
                                           std::to_string(ReplayFormatVersion + 1) +
                                           ", this game reads format " +
                                           std::to_string(ReplayFormatVersion);
static const std::string otherRulesSaid =
    "made with rules version " + std::to_string(RulesVersion + 1) +
    ", this game plays rules version " + std::to_string(RulesVersion);

static const BadFile badFiles[] = {
    {"half", [](const std::string &g) { return g.substr(0, g.size() / 2); }, "truncated: "},
    {"header only", [](const std::string &g) { return g.substr(0, 50); }, "truncated: 50 bytes"},
    {"one byte short", [](const std::string &g) { return g.substr(0, g.size() - 1); },
     "truncated: "},
    {"empty", [](const std::string &) { return std::string(); }, "not a replay file"},
    {"header byte", [](const std::string &g) { return flipped(g, 20); }, "damaged: checksum"},
    {"length", [](const std::string &g) { return flipped(g, 13); }, "truncated: "},
    {"body byte", [](const std::string &g) { return flipped(g, 100); }, "damaged: checksum"},
    {"check byte", [](const std::string &g) { return flipped(g, g.size() - 8); },
     "damaged: checksum"},
    {"checksum byte", [](const std::string &g) { return flipped(g, g.size() - 1); },
     "damaged: checksum"},
    {"wrong magic", [](const std::string &g) { return flipped(g, 1); }, "not a replay file"},
    {"text file", [](const std::string &) { return std::string("hello\n"); }, "not a replay file"},
    {"future format",
     [](const std::string &g) {
         std::string b = g;
         putU16At(b, 8, ReplayFormatVersion + 1);
         return resealed(b);
     },
     newerFormatSaid.c_str()},
    {"other rules",
     [](const std::string &g) {
         std::string b = g;
         putU16At(b, 10, RulesVersion + 1);
         return resealed(b);
     },
     otherRulesSaid.c_str()},
    {"bytes after the end", [](const std::string &g) { return g + "x"; }, "damaged: 1 bytes"},
    {"event of an unknown key",
     [](const std::string &g) {
         std::string b = g;
         b[97] = 0x7F; // the first event's key code, after its one-byte tick gap
         return resealed(b);
     },
     "damaged: event 1"},
};

TEST_F(ReplayTest, DamagedAndForeignFilesAreRefusedWithOneLine)
{
    const std::string good = readWholeFile(sourcePath("tests/replays/row.zrp"));
    for (const BadFile &bad : badFiles) {
        const std::string path = folder.file("bad.zrp");
        writeWholeFile(path, bad.make(good));
        std::string line;
        EXPECT_FALSE(verifyReplay(path, line)) << bad.name;
        EXPECT_EQ(line.rfind(bad.said, 0), 0u) << bad.name << " said: " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << bad.name;
    }
}

TEST_F(ReplayTest, FilesThatAreNoRegularFileOrTooLargeAreRefusedWithoutBeingRead)
{
    const std::string fifo = folder.file("fifo.zrp"), large = folder.file("large.zrp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int fd = open(large.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 100 << 20), 0); // 100 MB, sparse
    close(fd);
    const struct {
        std::string path;
        const char *said;
    } cases[] = {
        {fifo, "not a regular file but a FIFO"},
        {folder.path, "not a regular file but a folder"},
        {large, "too large: 104857600 bytes"},
        {folder.file("missing.zrp"), "cannot read: no such file"},
    };
    for (const auto &bad : cases) {
        std::string line;
        EXPECT_FALSE(verifyReplay(bad.path, line)) << bad.path;
        EXPECT_EQ(line.rfind(bad.said, 0), 0u) << bad.path << " said: " << line;
    }
}

TEST_F(ReplayTest, AWorldThatGoesAnotherWayIsCaughtAtTheFirstCheckWithWhatDiffers)
{
    const std::string good = readWholeFile(sourcePath("tests/replays/long.zrp"));
    Replay replay;
    std::string why;
    ASSERT_TRUE(decodeReplay(good, replay, why)) << why;
    Replay otherScore = replay;
    otherScore.checks[1].score += 10;
    Replay otherStart = replay;
    otherStart.startRandomState ^= 1;
    const struct {
        const Replay *replay;
        const char *said;
    } cases[] = {
        {&otherScore, "desync at tick 500: score "},
        {&otherStart, "desync at tick 250: "},
    };
    for (const auto &bad : cases) {
        writeWholeFile(folder.file("desync.zrp"), encodeReplay(*bad.replay));
        std::string line;
        EXPECT_FALSE(verifyReplay(folder.file("desync.zrp"), line));
        EXPECT_EQ(line.rfind(bad.said, 0), 0u) << line;
    }
}

TEST_F(ReplayTest, EncodingWhatWasDecodedGivesTheSameBytes)
{
    for (const char *name : {"row", "no_row", "long"}) {
        const std::string bytes =
            readWholeFile(sourcePath(std::string("tests/replays/") + name + ".zrp"));
        Replay replay;
        std::string why;
        ASSERT_TRUE(decodeReplay(bytes, replay, why)) << name << ": " << why;
        EXPECT_EQ(encodeReplay(replay), bytes) << name;
    }
}

// ---- the rows' replays -------------------------------------------------------------------------

static std::vector<std::string> filesIn(const std::string &folder)
{
    return filesEndingWith(folder, ReplayFileSuffix);
}

// Every row with a score has the replay of its own game: same score, same name, and among rows
// of equal score and name the older game higher up.
static void expectRowsLinked()
{
    uint64_t previousId = 0;
    for (int32_t row = 0; row < HighScoreRows; ++row) {
        const HighScoreEntry &entry = scoreBook.highScores.rows[row];
        const std::string path = rowReplayPath(row);
        if (entry.score == 0 || nameAsText(entry, ' ') == "old") {
            EXPECT_EQ(path, "") << "row " << row;
            continue;
        }
        ASSERT_NE(path, "") << "row " << row << " has no replay";
        const Replay replay = replayIn(path);
        EXPECT_EQ(replay.finalScore, entry.score) << "row " << row;
        EXPECT_EQ(std::memcmp(replay.name, entry.name, NameBytes), 0) << "row " << row;
        if (row > 0 &&
            std::memcmp(&entry, &scoreBook.highScores.rows[row - 1], sizeof entry) == 0) {
            EXPECT_GT(replay.gameId, previousId) << "row " << row;
        }
        previousId = replay.gameId;
        std::string line;
        EXPECT_TRUE(verifyReplay(path, line)) << line;
    }
}

TEST_F(ReplayTest, AfterMoreThanEightGamesOnlyTheRowsReplaysAndTheLastGameRemain)
{
    // An older table, from before replays: its rows have none, and keep having none.
    HighScoreTable old{};
    old.rows[0] = {40, {'o', 'l', 'd'}};
    uint8_t fileBytes[HighScoreFileBytes];
    encodeHighScoreFile(old, fileBytes);
    writeWholeFile(folder.file("hiscores.dat"),
                   std::string(reinterpret_cast<char *>(fileBytes), sizeof fileBytes));
    int rowGames = 0;
    const char *names[] = {"ann", "bob", "bob", "cy"};
    for (uint32_t seed = 1; seed < 2000 && rowGames < 11; ++seed) {
        const PlayedGame game = playGame(seed, names[seed % 4]);
        rowGames += game.earnedRow ? 1 : 0;
        loadHighScores();
        expectRowsLinked();
    }
    ASSERT_GE(rowGames, 9) << "too few games earned a row to push one out";
    int rowsWithReplays = 0;
    for (int32_t row = 0; row < HighScoreRows; ++row)
        rowsWithReplays += rowReplayPath(row).empty() ? 0 : 1;
    std::vector<std::string> expected = {LastReplayFileName};
    for (int32_t row = 0; row < HighScoreRows; ++row)
        if (!rowReplayPath(row).empty())
            expected.push_back(rowReplayPath(row).substr(replays().size() + 1));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesIn(replays()), expected);
    EXPECT_EQ(rowsWithReplays, HighScoreRows - 1); // all but the old row
}

// A game over with the given score, as fast as the rules allow: the lives taken at once. Its row
// is left unnamed, as Escape in the name entry leaves it. The game's id, from its replay.
static uint64_t gameOverWith(const std::string &replays, uint32_t score)
{
    pressKey(KeyReturn, 0);
    releaseKey(KeyReturn);
    simulationTick();
    world.game.score = score;
    world.game.lives = 0;
    while (!world.game.gameOverHandled)
        simulationTick();
    if (world.run.gameState == StateNameEntry)
        pressKey(KeyEscape, 0);
    return replayIn(replays + "/last.zrp").gameId;
}

static uint64_t gameIdOfRow(int32_t row)
{
    const std::string path = rowReplayPath(row);
    if (path.empty())
        return 0;
    Replay replay;
    std::string why;
    return loadReplayFile(path, replay, why) ? replay.gameId : 0;
}

TEST_F(ReplayTest, RowsOfEqualScoreAndNameFindTheirOwnGamesWhateverFileIsMissing)
{
    constexpr int Games = 3;
    uint64_t ids[Games];
    for (uint64_t &id : ids)
        id = gameOverWith(replays(), 20);
    for (int32_t row = 0; row < Games; ++row)
        ASSERT_EQ(gameIdOfRow(row), ids[row]) << "row " << row;
    const std::string middle = rowReplayPath(1);
    ASSERT_EQ(std::remove(middle.c_str()), 0);
    EXPECT_EQ(gameIdOfRow(0), ids[0]);
    EXPECT_EQ(rowReplayPath(1), middle) << "the missing file is said for its own row";
    EXPECT_EQ(gameIdOfRow(1), 0u);
    EXPECT_EQ(gameIdOfRow(2), ids[2]) << "the last row lost its replay to the missing one";
}

TEST_F(ReplayTest, AFolderFromBeforeTheIndexKeepsItsRowsLinkedOldestHighest)
{
    uint64_t ids[2];
    for (uint64_t &id : ids)
        id = gameOverWith(replays(), 30);
    ASSERT_TRUE(finishReplayFileWork(RowFilesWaitMs));
    ASSERT_EQ(std::remove((replays() + "/rows.index").c_str()), 0);
    EXPECT_EQ(gameIdOfRow(0), ids[0]);
    EXPECT_EQ(gameIdOfRow(1), ids[1]);
    const uint64_t third = gameOverWith(replays(), 40);
    EXPECT_EQ(gameIdOfRow(0), third);
    EXPECT_EQ(gameIdOfRow(1), ids[0]);
    EXPECT_EQ(gameIdOfRow(2), ids[1]);
}

// Only a file of the game's own form that the table's index wrote down, and that no row has any
// more, is removed: what the index never named (another table's, the player's) stays.
TEST_F(ReplayTest, PruningRemovesOnlyRowFilesTheTableWroteDownAndNoRowHas)
{
    const std::string good = readWholeFile(sourcePath("tests/replays/row.zrp"));
    const struct {
        const char *name;
        bool writtenDown;
        bool kept;
    } files[] = {
        {"row-my-best-game.zrp", true, true},
        {"row-notes.zrp", false, true},
        {"row-0000000020--zzzz.zrp", true, true},
        {"row-00000000x0--0123456789abcdef.zrp", true, true},
        {"row-0000000020-Bob-0123456789abcdef.zrp", true, true},
        {"row-0000000020-bob-0123456789ABCDEF.zrp", true, true},
        {"row-0000000020-bob-0123456789abcdef.zrp.keep", true, true},
        {"row-0000000030--fedcba9876543210.zrp", false, true},
        {"row-0000000099-gone-0123456789abcdef.zrp", true, false},
        {"row-0000000020--0123456789abcdef.zrp", true, false},
    };
    ASSERT_EQ(mkdir(replays().c_str(), 0700), 0);
    std::string index;
    for (const auto &file : files) {
        writeWholeFile(replays() + "/" + file.name, good);
        index += file.writtenDown ? std::string(file.name) + "\n" : "";
    }
    writeWholeFile(replays() + "/rows.index", index);
    gameOverWith(replays(), 50);
    ASSERT_TRUE(finishReplayFileWork(RowFilesWaitMs));
    for (const auto &file : files)
        EXPECT_EQ(access((replays() + "/" + file.name).c_str(), F_OK) == 0, file.kept) << file.name;
    EXPECT_NE(gameIdOfRow(0), 0u);
}

// Two tables kept in one folder share its replays folder: neither's games take the other's files
// for strays, nor its index for their own.
TEST_F(ReplayTest, TwoTablesInOneFolderKeepEachOthersRowReplays)
{
    setHighScorePath(folder.file("anna.dat"));
    const uint64_t anna = gameOverWith(replays(), 20);
    setHighScorePath(folder.file("ben.dat"));
    loadHighScores();
    const uint64_t ben = gameOverWith(replays(), 30);
    EXPECT_EQ(gameIdOfRow(0), ben);
    // Anna's own table, as her next run finds it: this run's rows are no part of it.
    setHighScorePath(folder.file("anna.dat"));
    scoreBook.highScores = readHighScoreFile(highScorePath()).table;
    EXPECT_EQ(gameIdOfRow(0), anna) << "ben's game took anna's row replay";
}

std::function<void()> heldWork;
void holdWork(std::function<void()> work) { heldWork = std::move(work); }

// Another game on the same table ends while this one's replay work waits: its row, file and index
// line are on disk when this work runs, from a table that knew nothing of it.
TEST_F(ReplayTest, TwoGamesEndingTogetherKeepBothRowReplays)
{
    runReplayFileWorkWith(holdWork);
    const uint64_t own = gameOverWith(replays(), 20);
    runReplayFileWorkWith(nullptr);
    ASSERT_TRUE(heldWork);
    const std::string other = "row-0000000030--00000000000000aa.zrp";
    writeWholeFile(replays() + "/" + other, readWholeFile(sourcePath("tests/replays/row.zrp")));
    HighScoreTable onDisk = readHighScoreFile(highScorePath()).table;
    ASSERT_EQ(onDisk.rows[0].score, 20u);
    onDisk.rows[1] = onDisk.rows[0];
    onDisk.rows[0] = HighScoreEntry{30, {}};
    uint8_t fileBytes[HighScoreFileBytes];
    encodeHighScoreFile(onDisk, fileBytes);
    writeWholeFile(highScorePath(),
                   std::string(reinterpret_cast<char *>(fileBytes), sizeof fileBytes));
    writeWholeFile(replays() + "/rows.index", other + "\nrow-0000000020---\n");
    heldWork();
    heldWork = nullptr;
    loadHighScores();
    EXPECT_EQ(rowReplayPath(0), replays() + "/" + other);
    EXPECT_EQ(access((replays() + "/" + other).c_str(), F_OK), 0) << "the other game's file went";
    EXPECT_EQ(gameIdOfRow(1), own);
}

// A NUL inside an index line would cut the path there and name another file in the folder.
TEST_F(ReplayTest, AnIndexLineWithANulByteNamesNoFile)
{
    const std::string good = readWholeFile(sourcePath("tests/replays/row.zrp"));
    ASSERT_EQ(mkdir(replays().c_str(), 0700), 0);
    scoreBook.highScores.rows[0] = HighScoreEntry{20, {}};
    const std::string cut = "row-0000000020--0123456789ab";
    writeWholeFile(replays() + "/" + cut, good);
    const std::string line = cut + std::string(1, '\0') + "def" + ReplayFileSuffix;
    writeWholeFile(replays() + "/rows.index", line + "\n");
    EXPECT_EQ(rowReplayPath(0), "");
}

// Whatever stands at a score path the table is not kept at, nothing is made beside it.
struct RefusedScorePath {
    const char *name;
    void (*make)(const std::string &path);
};

struct ReplaysBesideARefusedTable : ReplayTest, ::testing::WithParamInterface<RefusedScorePath> {};

TEST_P(ReplaysBesideARefusedTable, AreNeitherWrittenNorGivenAFolder)
{
    const std::string table = folder.file("table");
    ASSERT_EQ(mkdir(table.c_str(), 0700), 0);
    GetParam().make(table + "/scores");
    setHighScorePath(table + "/scores");
    seedRandomGenerator(7);
    pressKey(KeyReturn, 0);
    for (int tick = 0; tick < 100; ++tick)
        simulationTick();
    pressKey(KeyEscape, 0); // a game left: its last.zrp is due at once
    pressKey(KeyReturn, 0);
    simulationTick();
    world.game.score = 500;
    world.game.lives = 0;
    while (!world.game.gameOverHandled)
        simulationTick();
    ASSERT_TRUE(finishReplayFileWork(RowFilesWaitMs));
    EXPECT_NE(access((table + "/" + ReplayFolderName).c_str(), F_OK), 0);
    EXPECT_EQ(replayFolder(), "");
}

INSTANTIATE_TEST_SUITE_P(
    ReplayTest, ReplaysBesideARefusedTable,
    ::testing::Values(
        RefusedScorePath{"AFolder", [](const std::string &path) { mkdir(path.c_str(), 0700); }},
        RefusedScorePath{"AFifo", [](const std::string &path) { mkfifo(path.c_str(), 0600); }},
        RefusedScorePath{"AForeignFile",
                         [](const std::string &path) { writeWholeFile(path, "my thesis\n"); }}),
    [](const ::testing::TestParamInfo<RefusedScorePath> &info) { return info.param.name; });

// What --record may write over: nothing there yet, an empty file, or a replay; never a file that
// holds something else, nor what is no file.
struct RecordTarget {
    const char *name;
    void (*make)(const std::string &path);
    bool replaceable;
};

struct RecordFile : ReplayTest, ::testing::WithParamInterface<RecordTarget> {};

TEST_P(RecordFile, IsReplacedOnlyWhenItHoldsNothingOrAReplay)
{
    const std::string path = folder.file("record");
    GetParam().make(path);
    std::string why;
    EXPECT_EQ(recordFileMayBeReplaced(path, why), GetParam().replaceable) << why;
    EXPECT_EQ(why.empty(), GetParam().replaceable) << why;
}

INSTANTIATE_TEST_SUITE_P(
    ReplayTest, RecordFile,
    ::testing::Values(
        RecordTarget{"Nothing", [](const std::string &) {}, true},
        RecordTarget{"AnEmptyFile", [](const std::string &path) { writeWholeFile(path, ""); },
                     true},
        RecordTarget{"AReplay",
                     [](const std::string &path) {
                         writeWholeFile(path, readWholeFile(sourcePath("tests/replays/row.zrp")));
                     },
                     true},
        RecordTarget{"AReplayCutShort",
                     [](const std::string &path) {
                         writeWholeFile(
                             path,
                             readWholeFile(sourcePath("tests/replays/row.zrp")).substr(0, 20));
                     },
                     true},
        RecordTarget{"AText", [](const std::string &path) { writeWholeFile(path, "my notes\n"); },
                     false},
        RecordTarget{"AFolder", [](const std::string &path) { mkdir(path.c_str(), 0700); }, false}),
    [](const ::testing::TestParamInfo<RecordTarget> &info) { return info.param.name; });

// ---- files no recorder writes, though whole and sealed ------------------------------------------

struct ImpossibleReplay {
    const char *name;
    const char *base; // which reference replay it is made from
    void (*change)(Replay &replay);
    const char *said; // the start of the one line
};

static void escapesAt(Replay &replay, std::initializer_list<uint32_t> ticks)
{
    replay.events.clear();
    replay.checks.clear();
    for (uint32_t tick : ticks)
        replay.events.push_back({tick, KeyEscape, true});
}

static const ImpossibleReplay impossibleReplays[] = {
    {"every tick a count can hold", "no_row",
     [](Replay &r) {
         r.tickCount = UINT32_MAX;
         r.events.clear();
     },
     "damaged: 4294967295 ticks, more than the 4320000"},
    {"a tick past a day of play", "no_row", [](Replay &r) { r.tickCount = MaxReplayTicks + 1; },
     "damaged: 4320001 ticks, more than the 4320000"},
    {"left with Escape at tick 1, then 3000 ticks", "no_row",
     [](Replay &r) {
         escapesAt(r, {1});
         r.tickCount = 3000;
     },
     "damaged: the game was left with Escape at tick 1, yet the replay goes on to tick 3000"},
    {"Escape at ticks 1 and 3: the title, then quitting", "no_row",
     [](Replay &r) {
         escapesAt(r, {1, 3});
         r.tickCount = 10;
     },
     "damaged: the game was left with Escape at tick 1,"},
    {"ticks after the hand-off", "row", [](Replay &r) { r.tickCount += 500; },
     "damaged: the game was over at tick "},
    {"water phase not a number", "no_row",
     [](Replay &r) { r.startWaterU = std::numeric_limits<float>::quiet_NaN(); },
     "damaged: the water's phases"},
    {"water phase infinite", "no_row",
     [](Replay &r) { r.startWaterV = std::numeric_limits<float>::infinity(); },
     "damaged: the water's phases"},
    {"water phase minus infinity", "no_row",
     [](Replay &r) { r.startWaterU = -std::numeric_limits<float>::infinity(); },
     "damaged: the water's phases"},
    {"water phase huge", "no_row", [](Replay &r) { r.startWaterV = 3e38f; },
     "damaged: the water's phases"},
    {"water phase hugely negative", "no_row", [](Replay &r) { r.startWaterU = -3e38f; },
     "damaged: the water's phases"},
    {"water phase past its wrap", "no_row", [](Replay &r) { r.startWaterU = WaterWrap * 1.5f; },
     "damaged: the water's phases"},
};

struct ImpossibleReplayTest : ReplayTest, ::testing::WithParamInterface<ImpossibleReplay> {};

TEST_P(ImpossibleReplayTest, IsRefusedWithOneLineAndTheWatchedGameNeverLeavesItsScreen)
{
    const ImpossibleReplay &bad = GetParam();
    Replay replay;
    std::string why;
    ASSERT_TRUE(decodeReplay(
        readWholeFile(sourcePath(std::string("tests/replays/") + bad.base + ".zrp")), replay, why))
        << why;
    bad.change(replay);
    const std::string path = folder.file("crafted.zrp");
    writeWholeFile(path, encodeReplay(replay));
    std::string line;
    EXPECT_FALSE(verifyReplay(path, line));
    EXPECT_EQ(line.rfind(bad.said, 0), 0u) << "said: " << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);

    // Played as the window plays it: it stops where it goes wrong, never quitting the program
    // nor showing a screen of its own.
    ReplayRun run;
    if (!loadReplayFile(path, run.replay, why))
        return; // refused before a tick
    startReplayRun(run);
    ReplayStep step = ReplayRunning;
    while (step == ReplayRunning) {
        step = stepReplayRun(run);
        EXPECT_FALSE(world.run.quitRequested) << "at tick " << run.ticksRun;
        ASSERT_TRUE(world.run.gameState == StatePlaying || step != ReplayRunning)
            << "the replay reached state " << world.run.gameState << " at tick " << run.ticksRun;
    }
    EXPECT_EQ(step, ReplayDesync);
    EXPECT_LT(run.ticksRun, run.replay.tickCount);
}

INSTANTIATE_TEST_SUITE_P(Crafted, ImpossibleReplayTest, ::testing::ValuesIn(impossibleReplays),
                         [](const ::testing::TestParamInfo<ImpossibleReplay> &info) {
                             return caseName(info.param.name);
                         });
