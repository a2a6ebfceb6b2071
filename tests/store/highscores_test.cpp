// The high-score table: its file format, insertion order, the game-over hand-off, the name
// editor, and saves that fail without harming the scores already on disk.
#include "store/score_fixture.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Key codes with no letter, used to show that name entry ignores them.
constexpr int32_t KeyUpArrow = 273;
constexpr int32_t KeyRightCtrl = 305;
constexpr int32_t KeyPad0 = 256;

// The file is HighScoreTableBytes bytes of the plain table XORed with highScoreMask, then four
// checksum bytes, 132 bytes in all. The checksum covers the plain bytes, not the masked ones.
TEST_F(HighScores, FileIsTheScrambledTableFollowedByItsLittleEndianCrc)
{
    const HighScoreTable table = tableOf({123456789, 70000, 300});
    std::string why;
    ASSERT_TRUE(replaceHighScoreFile(table, why)) << why;
    std::string file = readWholeFile(highScorePath());
    ASSERT_EQ(file.size(), 132u);
    std::string plain = plainBytes(table);
    std::string unmasked = file.substr(0, HighScoreTableBytes);
    for (int i = 0; i < HighScoreTableBytes; ++i)
        unmasked[i] = static_cast<char>(unmasked[i] ^ highScoreMask[i]);
    EXPECT_EQ(unmasked, plain);
    EXPECT_NE(file.substr(0, HighScoreTableBytes), plain)
        << "the table must not be stored in the clear";
    uint32_t stored = 0;
    // Byte 128 is the lowest, so the stored bytes 0x78 0x56 0x34 0x12 would read back as
    // 0x12345678.
    for (int i = 0; i < 4; ++i)
        stored |= static_cast<uint32_t>(static_cast<uint8_t>(file[128 + i])) << (8 * i);
    EXPECT_EQ(stored, checksumOf(plain));
}

TEST_F(HighScores, SavedTableLoadsBackUnchanged)
{
    // 0xFFFFFFFF shows that the full unsigned range survives, and the space byte in the last name
    // position shows that names keep all their bytes.
    HighScoreTable saved = tableOf({0xFFFFFFFF, 5000, 4000, 3000, 2000, 1000, 20, 10});
    saved.rows[0].name[11] = NameSpaceByte;
    std::string why;
    ASSERT_TRUE(replaceHighScoreFile(saved, why)) << why;
    // Memory is overwritten first, so only a real load can bring the saved table back.
    scoreBook.highScores = tableOf({1, 1, 1});
    loadHighScores();
    EXPECT_TRUE(sameTable(scoreBook.highScores, saved));
}

TEST_F(HighScores, LoadingTakesTheFirst132BytesAndRejectsDamage)
{
    const HighScoreTable saved = tableOf({900, 800, 700});
    const std::string good = fileBytesOf(saved);
    struct Case {
        const char *what;
        std::string file;
        bool keepsTable;
    } cases[] = {
        {"intact", good, true},
        {"longer, extra bytes ignored", good + std::string(40, '\x5A'), true},
        {"first table byte changed",
         std::string(1, static_cast<char>(good[0] ^ 1)) + good.substr(1), false},
        {"a name byte changed",
         good.substr(0, 77) + static_cast<char>(good[77] ^ 0x80) + good.substr(78), false},
        {"last table byte changed",
         good.substr(0, 127) + static_cast<char>(good[127] + 1) + good.substr(128), false},
        {"checksum byte changed",
         good.substr(0, 130) + static_cast<char>(good[130] ^ 4) + good.substr(131), false},
        {"one byte short", good.substr(0, 131), false},
        {"checksum missing", good.substr(0, 128), false},
        {"half a table", good.substr(0, 64), false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        writeWholeFile(highScorePath(), c.file);
        // The table is refilled before each load, so a rejected file visibly resets memory to the
        // empty table instead of leaving it as it was.
        scoreBook.highScores = tableOf({1, 2, 3, 4, 5, 6, 7, 8});
        loadHighScores();
        if (c.keepsTable)
            EXPECT_TRUE(sameTable(scoreBook.highScores, saved)) << c.what;
        else
            EXPECT_TRUE(sameTable(scoreBook.highScores, HighScoreTable{})) << c.what;
    }
}

TEST_F(HighScores, MissingFileGivesAnEmptyTable)
{
    scoreBook.highScores = tableOf({1, 2, 3});
    loadHighScores();
    EXPECT_TRUE(sameTable(scoreBook.highScores, HighScoreTable{}));
}

// The next test shows that missing checksum bytes read as zero. So "one byte short" fails only
// because that table's top checksum byte is not zero, and "checksum missing" fails because its
// checksum is not zero.
TEST_F(HighScores, ShortFileCountsMissingChecksumBytesAsZero)
{
    // Find a table whose checksum ends in two zero bytes: cut after 130 bytes, it still loads.
    HighScoreTable table = tableOf({1000, 500});
    uint32_t tag = 0;
    // The loop raises row 7's score (1, 2, 3, ...) until the top two checksum bytes are zero.
    // Cutting the file after 130 bytes then drops only bytes that read back as zero anyway.
    while (checksumOf(plainBytes(table)) >> 16 != 0)
        table.rows[7].score = ++tag;
    std::string file = fileBytesOf(table);
    writeWholeFile(highScorePath(), file.substr(0, 130));
    loadHighScores();
    EXPECT_TRUE(sameTable(scoreBook.highScores, table));
}

// A score enters only above the first row it beats strictly. So 400 lands below both 400s at row
// 3, 100 does not enter a full table whose last row is 100, and 0 never enters an empty table.
// 0x80000000 staying above 5 shows the comparison is unsigned.
TEST_F(HighScores, NewScoreGoesBelowEqualOnesAndPushesTheRestDown)
{
    const std::vector<uint32_t> full = {800, 700, 600, 500, 400, 300, 200, 100};
    struct Case {
        std::vector<uint32_t> before;
        uint32_t newScore;
        int32_t row;
        std::vector<uint32_t> after;
    } cases[] = {
        {{500, 400, 400, 300}, 400, 3, {500, 400, 400, 400, 300, 0, 0, 0}},
        {full, 50, -1, full},
        {full, 100, -1, full},
        {full, 101, 7, {800, 700, 600, 500, 400, 300, 200, 101}},
        {full, 450, 4, {800, 700, 600, 500, 450, 400, 300, 200}},
        {full, 900, 0, {900, 800, 700, 600, 500, 400, 300, 200}},
        {{}, 0, -1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {{}, 1, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {{0x80000000u}, 5, 1, {0x80000000u, 5, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        scoreBook.highScores = tableOf(c.before);
        HighScoreTable before = scoreBook.highScores;
        int32_t row = insertHighScore(c.newScore);
        EXPECT_EQ(row, c.row) << "score " << c.newScore;
        EXPECT_EQ(scoresOf(scoreBook.highScores), c.after) << "score " << c.newScore;
        // A score that earns no row returns -1 and must leave scores and names untouched.
        if (row < 0) {
            EXPECT_TRUE(sameTable(scoreBook.highScores, before));
            continue;
        }
        // The new row has an empty name, rows above keep theirs, and rows below carry the names
        // from one row higher.
        EXPECT_EQ(nameOf(scoreBook.highScores.rows[row]), std::string(NameBytes, '\0'));
        for (int r = 0; r < row; ++r)
            EXPECT_EQ(nameOf(scoreBook.highScores.rows[r]), nameOf(before.rows[r]));
        for (int r = row + 1; r < HighScoreRows; ++r)
            EXPECT_EQ(nameOf(scoreBook.highScores.rows[r]), nameOf(before.rows[r - 1]))
                << "row " << r;
    }
}

TEST_F(HighScores, ZeroOnAnEmptyTableShowsTheListAndWritesAnEmptyFile)
{
    // Even with no row earned, the table is saved, so a file of the empty table appears.
    EXPECT_EQ(recordFinalScore(0), -1) << "no row: the list follows";
    EXPECT_EQ(scoreBook.newEntryIndex, -1);
    EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(HighScoreTable{}));
}

// A score too low for a full table still rewrites the file, with the same bytes.
TEST_F(HighScores, ScoreBelowAFullTableSavesTheTableUnchanged)
{
    const HighScoreTable full = tableOf({800, 700, 600, 500, 400, 300, 200, 100});
    writeWholeFile(highScorePath(), fileBytesOf(full));
    EXPECT_EQ(recordFinalScore(99), -1) << "no row: the list follows";
    EXPECT_EQ(scoreBook.newEntryIndex, -1);
    EXPECT_TRUE(sameTable(scoreBook.highScores, full));
    EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(full));
}

// 400 lands at row 3 and is saved at once with an empty name. The row that was fourth keeps its
// name and moves to row 4, and the stale nameLength of 5 is reset to 0.
TEST_F(HighScores, ScoreThatEarnsARowIsOnDiskAtOnceWithAnEmptyName)
{
    writeWholeFile(highScorePath(), fileBytesOf(tableOf({500, 400, 400, 300})));
    scoreBook.nameLength = 5;
    EXPECT_EQ(recordFinalScore(400), 3) << "a row: the name entry follows";
    EXPECT_EQ(scoreBook.newEntryIndex, 3);
    EXPECT_EQ(scoreBook.nameLength, 0);
    HighScoreTable expected = tableOf({500, 400, 400, 0, 300});
    expected.rows[3] = HighScoreEntry{400, {}};
    expected.rows[4].name[0] = 'd';
    EXPECT_TRUE(sameTable(scoreBook.highScores, expected));
    EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(expected));
}

// Flipping a masked table byte breaks the checksum, so the table loads as empty. 30 then takes row
// 0, and the rewritten file holds that new table.
TEST_F(HighScores, DamagedFileCountsAsEmptyAtGameOver)
{
    std::string file = fileBytesOf(tableOf({900, 800}));
    file[5] = static_cast<char>(file[5] ^ 0x10);
    writeWholeFile(highScorePath(), file);
    recordFinalScore(30);
    EXPECT_EQ(scoreBook.newEntryIndex, 0);
    EXPECT_EQ(scoresOf(scoreBook.highScores), (std::vector<uint32_t>{30, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(scoreBook.highScores));
}

// Letters are stored in lower case, and a space becomes NameSpaceByte. Digits, punctuation and
// other codes are dropped, a name holds at most NameBytes letters, leading spaces are skipped, and
// Backspace on an empty name does nothing. Only row newEntryIndex is edited, and no key but Enter
// confirms.
TEST_F(HighScores, NameKeysBuildTheRowName)
{
    const std::string none(NameBytes, '\0');
    struct Case {
        const char *what;
        std::vector<int32_t> keys;
        std::string name;
    } cases[] = {
        {"letters, a space, a digit",
         {'b', 'o', 'b', KeySpace, '2'},
         std::string("bob\xFF") + std::string(8, '\0')},
        {"upper-case codes", {'B', 'Z', 'A'}, std::string("bza") + std::string(9, '\0')},
        {"thirteenth letter dropped",
         {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm'},
         "abcdefghijkl"},
        {"leading spaces dropped",
         {KeySpace, KeySpace, 'l', 'e', 'a', 'd'},
         std::string("lead") + std::string(8, '\0')},
        {"spaces alone are no name", {KeySpace, KeySpace, KeySpace}, none},
        {"a space after backspace to the start",
         {'a', KeyBackspace, KeySpace, 'b'},
         std::string("b") + std::string(11, '\0')},
        {"backspace with none", {KeyBackspace}, none},
        {"backspace removes the last",
         {'a', 'b', KeyBackspace, 'c'},
         std::string("ac") + std::string(10, '\0')},
        {"backspace past the start",
         {'a', KeyBackspace, KeyBackspace, 'q'},
         std::string("q") + std::string(11, '\0')},
        {"keys without a letter",
         {'[', '@', '{', '`', '0', '9', KeyUpArrow, KeyRightCtrl, KeyPad0, 300 + 'a', 127, -1},
         none},
    };
    for (const Case &c : cases) {
        scoreBook.highScores = tableOf({900, 800, 700});
        scoreBook.newEntryIndex = 1;
        scoreBook.nameLength = 0;
        bool confirmed = false;
        for (int32_t key : c.keys)
            confirmed = handleNameEntryKey(key) || confirmed;
        EXPECT_EQ(nameOf(scoreBook.highScores.rows[1]), c.name) << c.what;
        EXPECT_EQ(nameOf(scoreBook.highScores.rows[0]), std::string("a") + std::string(11, '\0'))
            << c.what;
        EXPECT_FALSE(confirmed) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(highScorePath())) << "only Enter writes the file";
}

// Enter confirms nothing while the name is empty or would be spaces alone, and the file keeps what
// game over wrote.
TEST_F(HighScores, EnterWithoutLettersDoesNothing)
{
    recordFinalScore(250);
    std::string atGameOver = readWholeFile(highScorePath());
    EXPECT_FALSE(handleNameEntryKey('x'));
    EXPECT_FALSE(handleNameEntryKey(KeyBackspace));
    EXPECT_FALSE(handleNameEntryKey(KeyReturn)) << "no name to confirm";
    EXPECT_FALSE(handleNameEntryKey(KeySpace));
    EXPECT_FALSE(handleNameEntryKey(KeyReturn)) << "spaces alone are no name";
    EXPECT_EQ(readWholeFile(highScorePath()), atGameOver);
}

// 250 lands at row 1, between 500 and 100. 'R' is stored lower case, and Enter both saves and
// returns true so the list can follow.
TEST_F(HighScores, EnterWithLettersSavesTheNameAndShowsTheList)
{
    writeWholeFile(highScorePath(), fileBytesOf(tableOf({500, 100})));
    recordFinalScore(250);
    for (int32_t key : {int32_t('R'), int32_t('i'), int32_t('v'), KeySpace, int32_t('a')})
        EXPECT_FALSE(handleNameEntryKey(key));
    EXPECT_TRUE(handleNameEntryKey(KeyReturn)) << "the name is confirmed: the list follows";
    HighScoreTable expected = tableOf({500, 0, 100});
    expected.rows[1] = HighScoreEntry{250, {'r', 'i', 'v', NameSpaceByte, 'a'}};
    expected.rows[2].name[0] = 'b';
    EXPECT_TRUE(sameTable(scoreBook.highScores, expected));
    EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(expected));
}

// Reloading drops the typed 'z' and brings back the nameless row that game over already wrote to
// disk.
TEST_F(HighScores, EscapeAfterTypingReloadsTheNamelessEntry)
{
    recordFinalScore(250);
    handleNameEntryKey('z');
    loadHighScores(); // what Escape in name entry does
    EXPECT_EQ(scoreBook.highScores.rows[0].score, 250u);
    EXPECT_EQ(nameOf(scoreBook.highScores.rows[0]), std::string(NameBytes, '\0'));
}

// ---- saves that fail -----------------------------------------------------------------------

bool writeHalfThenFail(int fd, const uint8_t *bytes, size_t length)
{
    // Writes half the bytes and then reports failure, like an interrupted write.
    writeAllBytes(fd, bytes, length / 2);
    return false;
}

// A failed write must not change the row or the table in memory. The old file stays whole, and no
// temporary is left beside it.
TEST_F(HighScores, FailedWriteKeepsTheOldFileAndLeavesNoTemporary)
{
    const HighScoreTable old = tableOf({800, 600});
    writeWholeFile(highScorePath(), fileBytesOf(old));
    scoreFileWriter = writeHalfThenFail;
    EXPECT_EQ(recordFinalScore(700), 1) << "the row must not depend on the write";
    EXPECT_EQ(scoresOf(scoreBook.highScores),
              (std::vector<uint32_t>{800, 700, 600, 0, 0, 0, 0, 0}));
    EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(old));
    EXPECT_EQ(filesIn("."), std::vector<std::string>{highScorePath()});

    // Enter still confirms after the save fails, and the file still holds the old table.
    handleNameEntryKey('q');
    EXPECT_TRUE(handleNameEntryKey(KeyReturn)) << "a failed save still confirms the name";
    EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(old));
    EXPECT_EQ(filesIn("."), std::vector<std::string>{highScorePath()});

    scoreFileWriter = writeAllBytes;
    saveHighScores(); // the next save that works brings the file up to date
    EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(scoreBook.highScores));
}

// The test forks so that the file-size limit and the ignored signal affect only the child. The
// child exits 0 only if 700 still took row 1 in memory.
TEST_F(HighScores, FileSizeLimitHitMidWriteKeepsTheOldFile)
{
    const std::string old = fileBytesOf(tableOf({800, 600}));
    writeWholeFile(highScorePath(), old);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The kernel then cuts the write short at 100 bytes, as a full disk would.
        signal(SIGXFSZ, SIG_IGN);
        // A limit of 100 bytes is below the 132 the file needs.
        struct rlimit limit = {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int32_t row = recordFinalScore(700);
        _exit(row == 1 && scoreBook.highScores.rows[1].score == 700 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readWholeFile(highScorePath()), old);
    EXPECT_EQ(filesIn("."), std::vector<std::string>{highScorePath()});
}

TEST_F(HighScores, UnwritableFolderChangesNothingButMemory)
{
    // A folder that no longer exists refuses new files even to root.
    TempDir gone;
    ScopedWorkingDir inGone(gone.path);
    // The working folder is removed while still current, so every save fails, but the score and
    // name still change in memory.
    ASSERT_EQ(rmdir(gone.path.c_str()), 0);
    EXPECT_EQ(recordFinalScore(42), 0);
    EXPECT_EQ(scoreBook.highScores.rows[0].score, 42u);
    handleNameEntryKey('a');
    EXPECT_TRUE(handleNameEntryKey(KeyReturn));
    EXPECT_EQ(scoreBook.highScores.rows[0].name[0], 'a');
}

// Something that cannot be renamed over takes the file's place while the temporary is written.
bool writeWhileAFolderAppears(int fd, const uint8_t *bytes, size_t length)
{
    // A non-empty folder now occupies the final path, so the temporary cannot be renamed over it.
    mkdir(highScorePath().c_str(), 0755);
    writeWholeFile(highScorePath() + "/kept", "x");
    return writeAllBytes(fd, bytes, length);
}

// Both kinds of temporary are tried. Either way, the only entry left in the working folder is the
// folder that took the file's place, holding just its own "kept" file.
TEST_F(HighScores, FailedReplaceRemovesTheTemporary)
{
    for (bool unnamed : {true, false}) {
        std::filesystem::remove_all(highScorePath());
        scoreRun = ScoreRun{}; // a run of its own, without the row the last one could not save
        unnamedTemporaries = unnamed;
        scoreFileWriter = writeWhileAFolderAppears;
        EXPECT_EQ(recordFinalScore(42), 0);
        EXPECT_TRUE(std::filesystem::is_directory(highScorePath())) << "unnamed " << unnamed;
        EXPECT_EQ(filesIn("."), std::vector<std::string>{highScorePath()}) << "unnamed " << unnamed;
        EXPECT_EQ(filesIn(highScorePath()), std::vector<std::string>{"kept"});
    }
}

// A new file gets 0666 less the umask, so 022 gives 0644 and 077 gives 0600. A replaced file keeps
// its permission bits whatever the umask, but setuid, setgid and sticky are cleared: 06777 becomes
// 0777.
TEST_F(HighScores, NewFileGetsTheUsualModeAndAReplacedOneKeepsItsPermissionBits)
{
    struct Case {
        mode_t umaskBits;
        int existingMode; // -1 when there is no file yet
        mode_t expected;
    } cases[] = {
        {022, -1, 0644},
        {077, -1, 0600},
        {002, -1, 0664},
        {022, 0640, 0640},
        {077, 0664, 0664},
        {000, 0604, 0604},
        {022, 04644, 0644}, // setuid, setgid and sticky
                            // bits are not passed on
        {022, 02664, 0664},
        {022, 01640, 0640},
        {077, 06777, 0777},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(highScorePath());
        if (c.existingMode >= 0) {
            writeWholeFile(highScorePath(), fileBytesOf(tableOf({3})));
            chmod(highScorePath().c_str(), static_cast<mode_t>(c.existingMode));
        }
        // The umask is restored straight after the save, so later cases and tests run under the
        // usual one.
        mode_t previous = umask(c.umaskBits);
        saveHighScores();
        umask(previous);
        struct stat info;
        ASSERT_EQ(stat(highScorePath().c_str(), &info), 0);
        // The mask includes the special bits, so a carried-over setuid, setgid or sticky bit would
        // fail here.
        EXPECT_EQ(info.st_mode & 07777, c.expected)
            << "umask " << c.umaskBits << " existing " << c.existingMode;
        EXPECT_EQ(readWholeFile(highScorePath()), fileBytesOf(scoreBook.highScores));
    }
}

} // namespace
