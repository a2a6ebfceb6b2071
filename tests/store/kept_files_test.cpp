// Files the score table must not take the place of: whatever is no table, a damaged table (kept
// aside first), a link another user planted in a shared folder; and rows that no save can put on
// disk, which stay in the table until the game ends. Each game runs in a child of its own, so
// that what it says once per run on standard error can be counted.
#include "store/score_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The owner of the planted link in the cases where the folder belongs to nobody and the player is
// root, so this link belongs to a third user.
constexpr uid_t OtherUserId = 4242; // neither the player nor the shared folder's owner

// A file that cannot be opened gives an empty vector, because the stream fails on the first
// getline. A last line that ends in a newline adds no empty line after it.
std::vector<std::string> linesOf(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

// A whole run in a child, its standard error in `errors`.
int runGame(const std::string &errors, const std::function<int(ChildChecks &)> &body)
{
    // The child gets the closure, so the parent's state stays as it was for the next case. The
    // parent gets back only the status that is returned here.
    return runInChild([&] {
        // Mode "w" truncates the file, so the errors file that several cases share holds only this
        // run's lines. Status 100 marks a child that could not redirect its standard error.
        if (!std::freopen(errors.c_str(), "w", stderr))
            return 100;
        ChildChecks checks;
        const int status = body(checks);
        // A non-zero status from the body wins. Otherwise any failed check turns the run into 1,
        // so a body returning 0 with two failed checks still fails.
        return status != 0 ? status : (checks.failures == 0 ? 0 : 1);
    });
}

// Two games over, the first named: the second's row goes below the first's whatever became of
// the file.
void playTwoGames(ChildChecks &checks, uint32_t first, uint32_t second, int32_t firstRow)
{
    // Typing 'k' and then Return names the first row before the second game ends. For example,
    // with 900 and 800 read from disk, 500 takes row 2 and 40 takes row 3. With nothing read, they
    // take rows 0 and 1.
    checks.check(recordFinalScore(first) == firstRow, "the first score's row");
    handleNameEntryKey('k');
    checks.check(handleNameEntryKey(KeyReturn), "the name is confirmed");
    checks.check(recordFinalScore(second) == firstRow + 1, "the second score goes below the first");
    checks.check(scoreBook.highScores.rows[firstRow].score == first &&
                     scoreBook.highScores.rows[firstRow].name[0] == 'k',
                 "the first row is kept with its name");
    checks.check(scoreBook.highScores.rows[firstRow + 1].score == second, "the second row");
}

// lstat describes a link itself rather than its target. Mode, inode, change time and contents
// together change on a rewrite, on a rename over the path, or on a chmod, so any of these breaks
// equality with an earlier state.
std::string fileState(const std::string &path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return "missing";
    return std::to_string(info.st_mode) + " " + std::to_string(info.st_ino) + " " +
           std::to_string(info.st_ctim.tv_sec) + "." + std::to_string(info.st_ctim.tv_nsec) + " " +
           readWholeFile(path);
}

TEST_F(HighScores, FileThatCannotBeATableIsNeverReplaced)
{
    // The two-row table gives the 132 bytes that the expected message names. The short and long
    // cases below are cut from it or grown from it.
    const std::string table = fileBytesOf(tableOf({900, 800}));
    std::string thesis;
    // The sentence is repeated and then cut to exactly 3893 bytes, so the size in the message is
    // known.
    while (thesis.size() < 3893)
        thesis +=
            "Chapter 1. The river, its crocodiles and their piranhas, as seen from the bank. ";
    thesis.resize(3893);
    struct Case {
        const char *what;
        std::string bytes;
        // Only the 133-byte case is expected to yield the rows 900 and 800 from its first 132
        // bytes, which puts 500 in row 2. Every other case starts from an empty table.
        int32_t firstRow; // of the score 500 in the table read
    } cases[] = {
        {"a 3893-byte thesis", thesis, 0},
        {"an empty file", "", 0},
        {"one byte", "x", 0},
        {"131 bytes of a table", table.substr(0, 131), 0},
        {"133 bytes: a table and one more", table + "x", 2},
    };
    for (const Case &c : cases) {
        // The file is named after the case, so the expected message names it too.
        setHighScorePath(c.what);
        writeWholeFile(c.what, c.bytes);
        // The state is taken after the write and compared after both games. Neither save may have
        // replaced, renamed or touched the file.
        const std::string before = fileState(c.what);
        const int status = runGame(dir.file("errors"), [&c](ChildChecks &checks) {
            playTwoGames(checks, 500, 40, c.firstRow);
            return 0;
        });
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(fileState(c.what), before) << c.what;
        // Two games saved, yet exactly one line is expected, because the reason is said once per
        // run.
        EXPECT_EQ(linesOf(dir.file("errors")),
                  std::vector<std::string>{
                      "zathrowe: high scores will not be saved: " + std::string(c.what) + " is " +
                      std::to_string(c.bytes.size()) + " bytes long, not a score table of 132"})
            << c.what;
        const ScoreFileReading reading = readHighScoreFile(c.what);
        EXPECT_FALSE(reading.notATable.empty()) << c.what << ": zathrowe-scores says so too";
    }
}

TEST_F(HighScores, DamagedTableIsKeptAsideBeforeANewOneReplacesIt)
{
    const std::string good = fileBytesOf(tableOf({900, 800}));
    struct Case {
        const char *what;
        int flippedByte;
        std::vector<std::string> earlierCopies; // there before the game: never touched
        std::string copy;                       // where the damaged table is kept
    } cases[] = {
        {"a checksum bit flipped", 129, {}, "hiscores.dat.damaged"},
        {"a table bit flipped", 5, {}, "hiscores.dat.damaged"},
        {"an earlier copy there", 130, {"hiscores.dat.damaged"}, "hiscores.dat.damaged.2"},
        {"two earlier copies there",
         130,
         {"hiscores.dat.damaged", "hiscores.dat.damaged.2"},
         "hiscores.dat.damaged.3"},
    };
    // Each case starts from an empty working folder, so the names of the kept copies depend only
    // on the case's earlier copies.
    for (const Case &c : cases) {
        for (const std::string &name : filesIn("."))
            std::filesystem::remove_all(name);
        std::string damaged = good;
        // XOR with 0x08 flips a single bit of the byte at that offset. The file stays 132 bytes
        // long, so it is read as a damaged table rather than as something that is no table.
        damaged[c.flippedByte] = static_cast<char>(damaged[c.flippedByte] ^ 0x08);
        writeWholeFile(HighScoreFileName, damaged);
        // A mode that differs from the default is set here, and checked below to have been carried
        // over to the kept copy.
        ASSERT_EQ(chmod(HighScoreFileName, 0640), 0);
        for (const std::string &earlier : c.earlierCopies)
            writeWholeFile(earlier, "the player's own");
        // The errors go to a folder of their own. The listing of "." below must hold only the
        // table and its copies.
        TempDir logs;
        const int status = runGame(logs.file("errors"), [](ChildChecks &checks) {
            checks.check(recordFinalScore(50) == 0, "a damaged table counts as empty");
            handleNameEntryKey('k');
            checks.check(handleNameEntryKey(KeyReturn), "the name is confirmed");
            return 0;
        });
        EXPECT_EQ(status, 0) << c.what;
        // The new table holds only the 50 row named k, and every other row is zero, so nothing of
        // the damaged table was carried into it.
        HighScoreTable expected{};
        expected.rows[0] = HighScoreEntry{50, {'k'}};
        EXPECT_EQ(readWholeFile(HighScoreFileName), fileBytesOf(expected)) << c.what;
        EXPECT_EQ(readWholeFile(c.copy), damaged) << c.what;
        EXPECT_EQ(modeOf(c.copy), S_IFREG | 0640u)
            << c.what << ": the kept file's own permission bits";
        for (const std::string &earlier : c.earlierCopies)
            EXPECT_EQ(readWholeFile(earlier), "the player's own") << c.what;
        // Besides the earlier copies, the new table and the one new copy, nothing else may be
        // left, not even a temporary file. The expected names are sorted before the comparison
        // with filesIn.
        std::vector<std::string> expectedFiles = c.earlierCopies;
        expectedFiles.push_back(HighScoreFileName);
        expectedFiles.push_back(c.copy);
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(filesIn("."), expectedFiles) << c.what;
        EXPECT_EQ(linesOf(logs.file("errors")),
                  std::vector<std::string>{
                      "zathrowe: the high-score file hiscores.dat was damaged: kept it as " +
                      c.copy + " and began a new table"})
            << c.what;
    }
}

TEST_F(HighScores, DamagedTableFoundTwiceInARunIsKeptTwiceAndToldOnce)
{
    std::string damaged = fileBytesOf(tableOf({900}));
    // The lowest bit of the first byte is flipped, which is enough to make the table damaged.
    damaged[0] = static_cast<char>(damaged[0] ^ 1);
    writeWholeFile(HighScoreFileName, damaged);
    TempDir logs;
    const int status = runGame(logs.file("errors"), [&damaged](ChildChecks &checks) {
        checks.check(recordFinalScore(50) == 0, "the first game's row");
        // The damage is planted again between the two games. The second read must keep a second
        // copy under the next suffix, .2, while standard error still gets one line.
        writeWholeFile(HighScoreFileName, damaged);
        checks.check(recordFinalScore(60) == 0, "the second game's row, in a new table again");
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readWholeFile("hiscores.dat.damaged"), damaged);
    EXPECT_EQ(readWholeFile("hiscores.dat.damaged.2"), damaged);
    EXPECT_EQ(linesOf(logs.file("errors")).size(), 1u);
}

TEST_F(HighScores, LinkInAStickySharedFolderIsFollowedOnlyWhereTheKernelWould)
{
    const std::string notes = fileBytesOf(tableOf({700}));
    struct Case {
        const char *what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a sticky shared folder", 01777, NobodyId, OtherUserId, false},
        {"the player's own link there", 01777, NobodyId, 0, true},
        {"the folder owner's link there", 01777, NobodyId, NobodyId, true},
        {"another user's link in a sticky folder only its owner writes", 01755, NobodyId,
         OtherUserId, true},
        {"another user's link in a shared folder that is not sticky", 0777, NobodyId, OtherUserId,
         true},
    };
    // Only root can give a folder or a link to another user with chown and lchown.
    if (geteuid() != 0)
        GTEST_SKIP() << "links of other users need root to make";
    for (const Case &c : cases) {
        for (const std::string &name : filesIn("."))
            std::filesystem::remove_all(name);
        // chmod after mkdir sets the exact mode, sticky bit included, whatever the umask took
        // away.
        ASSERT_EQ(mkdir("shared", 0700), 0);
        ASSERT_EQ(chown("shared", c.folderOwner, c.folderOwner), 0);
        ASSERT_EQ(chmod("shared", c.folderMode), 0);
        writeWholeFile("notes.dat", notes);
        // The target is an absolute path, so the link resolves the same way from any working
        // folder.
        ASSERT_EQ(symlink((dir.path + "/notes.dat").c_str(), "shared/hiscores.dat"), 0);
        // lchown changes the owner of the link itself, not of notes.dat.
        ASSERT_EQ(lchown("shared/hiscores.dat", c.linkOwner, c.linkOwner), 0);
        setHighScorePath("shared/hiscores.dat");
        // The reading in the test process, before any game, must reach the same verdict as the
        // game.
        const ScoreFileReading reading = readHighScoreFile(highScorePath());
        EXPECT_EQ(reading.state, c.followed ? ScoreFileRead : ScoreFileUnusable)
            << c.what << ": as zathrowe-scores";
        const int status = runGame(dir.file("errors"), [&c](ChildChecks &checks) {
            // When the link is followed, the 700 row from notes.dat comes first and 500 lands in
            // row 1. When it is not followed, the table starts empty.
            playTwoGames(checks, 500, 40, c.followed ? 1 : 0);
            return 0;
        });
        EXPECT_EQ(status, 0) << c.what;
        // The link must still be a link, with no regular file put in its place and no temporary
        // file left beside it.
        EXPECT_TRUE(S_ISLNK(modeOf("shared/hiscores.dat"))) << c.what;
        EXPECT_EQ(filesIn("shared"), std::vector<std::string>{"hiscores.dat"}) << c.what;
        const std::vector<std::string> errors = linesOf(dir.file("errors"));
        if (c.followed) {
            // The followed case writes through the link into notes.dat: 700 first, then both
            // games' rows.
            EXPECT_EQ(scoresOf(readHighScoreFile("notes.dat").table),
                      (std::vector<uint32_t>{700, 500, 40, 0, 0, 0, 0, 0}))
                << c.what;
            EXPECT_EQ(errors, std::vector<std::string>{}) << c.what;
        } else {
            EXPECT_EQ(readWholeFile("notes.dat"), notes) << c.what;
            EXPECT_EQ(errors,
                      std::vector<std::string>{
                          "zathrowe: high scores will not be saved: shared/hiscores.dat "
                          "is a link that another user made in the shared folder "
                          "shared: not followed"})
                << c.what;
        }
    }
}

TEST_F(HighScores, RowsNoSaveCanKeepStayUntilTheGameEnds)
{
    struct Case {
        const char *what;
        std::string path;
        bool asNobody;    // root writes anywhere: the player who cannot write the folder is nobody
        const char *said; // the one line on standard error, after the common words
    } cases[] = {
        {"no usable home", "", false, nullptr},
        {"--scores naming a folder", "folder", false, "folder is not a regular file but a folder"},
        {"a folder the player cannot write", "locked/hiscores.dat", true,
         "cannot make a temporary file in locked"},
    };
    for (const Case &c : cases) {
        for (const std::string &name : filesIn("."))
            std::filesystem::remove_all(name);
        ASSERT_EQ(mkdir("folder", 0755), 0);
        ASSERT_EQ(mkdir("locked", 0755), 0);
        // The working folder must be searchable by others, or nobody could not even reach locked
        // to be turned away by it.
        ASSERT_EQ(chmod(".", 0755), 0);
        // The folders' change times move when an entry is made or removed. A temporary file made
        // and then deleted would therefore also break this comparison.
        const std::string before =
            fileState("folder") + fileState("locked") + fileState("locked/hiscores.dat");
        setHighScorePath(c.path);
        const int status = runGame(dir.file("errors"), [&c](ChildChecks &checks) {
            // Only the child gives up root, so the parent can still clear the folder for the next
            // case.
            if (c.asNobody && geteuid() == 0 && !becomeNobody())
                return 100;
            playTwoGames(checks, 500, 40, 0);
            // With no file to read, the reload must keep the rows in memory. Row 1, the 40, is
            // still the row awaiting a name.
            loadHighScores(); // what Escape in name entry does
            checks.check(scoresOf(scoreBook.highScores) ==
                             std::vector<uint32_t>{500, 40, 0, 0, 0, 0, 0, 0},
                         "a reload keeps both rows");
            checks.check(scoreBook.newEntryIndex == 1, "and highlights the row being named");
            // 700 goes on top, which moves the named 500 to row 1 with its 'k'.
            checks.check(recordFinalScore(700) == 0, "a third game over");
            checks.check(scoresOf(scoreBook.highScores) ==
                             std::vector<uint32_t>{700, 500, 40, 0, 0, 0, 0, 0},
                         "builds on both rows");
            checks.check(scoreBook.highScores.rows[1].name[0] == 'k', "and keeps the name");
            return 0;
        });
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_EQ(fileState("folder") + fileState("locked") + fileState("locked/hiscores.dat"),
                  before)
            << c.what;
        const std::vector<std::string> errors = linesOf(dir.file("errors"));
        if (c.said) {
            ASSERT_EQ(errors.size(), 1u) << c.what;
            // rfind from position 0 equal to 0 is a starts-with test. Words after the common part
            // and the case's own words are left free.
            EXPECT_EQ(errors[0].rfind(
                          "zathrowe: high scores will not be saved: " + std::string(c.said), 0),
                      0u)
                << c.what << ": " << errors[0];
        } else {
            EXPECT_EQ(errors, std::vector<std::string>{}) << c.what << ": start-up has said it";
        }
    }
}

} // namespace
