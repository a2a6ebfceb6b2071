// Score files on real folders: no file at all, folders made on the first save, files the game
// must not replace (unreadable, not regular, made read-only), links, and saves killed halfway.
#include "store/score_fixture.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Eight descending scores, named 'a' to 'h' by tableOf. Tests use them as a stored table and then
// check it is left as it was.
const std::vector<uint32_t> FullTable = {800, 700, 600, 500, 400, 300, 200, 100};

std::string linkTextOf(const std::string &path)
{
    std::error_code error;
    // The error_code overload gives an empty path for anything that is not a link, so snapshotOf
    // can ask this of every entry without throwing.
    return std::filesystem::read_symlink(path, error).string();
}

// Every entry of a folder with its type, mode, inode, size, change time and link text: equal
// snapshots mean nothing was replaced, added or removed. The change time, because two saves in a
// row may hand the old inode number back.
std::string snapshotOf(const std::string &folder)
{
    std::string snapshot;
    for (const std::string &name : filesIn(folder)) {
        struct stat info;
        // An entry gone between listing and lstat is skipped. A folder's size is written as 0, so
        // folders are compared without their size.
        if (lstat((folder + "/" + name).c_str(), &info) != 0)
            continue;
        snapshot += name + " " + std::to_string(info.st_mode) + " " + std::to_string(info.st_ino) +
                    " " + std::to_string(S_ISDIR(info.st_mode) ? 0 : info.st_size) + " " +
                    std::to_string(info.st_ctim.tv_sec) + "." +
                    std::to_string(info.st_ctim.tv_nsec) + " " + linkTextOf(folder + "/" + name) +
                    "\n";
    }
    return snapshot;
}

void emptyFolder(const std::string &folder)
{
    for (const std::string &name : filesIn(folder))
        std::filesystem::remove_all(folder + "/" + name);
}

// A game over that earns row 0 and a confirmed name: two saves, after which the game goes on
// with the row in memory whatever became of the file.
void playGameOverAndName(ChildChecks &checks, uint32_t finalScore)
{
    // Works only when finalScore beats every row in memory, since it expects row 0. The confirmed
    // name is the single letter 'k'.
    checks.check(recordFinalScore(finalScore) == 0, "the score takes row 0 and name entry follows");
    handleNameEntryKey('k');
    checks.check(handleNameEntryKey(KeyReturn), "the name is confirmed");
    checks.check(scoreBook.highScores.rows[0].score == finalScore &&
                     scoreBook.highScores.rows[0].name[0] == 'k',
                 "the new row stays in memory");
}

bool bindSocketAt(const char *path)
{
    // Binding leaves a socket node at the path even once the descriptor is closed, which is all
    // the test needs. A path too long for sun_path is cut by snprintf.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    const bool bound =
        fd >= 0 && bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return bound;
}

// ---- no usable home -------------------------------------------------------------------------

TEST_F(HighScores, EmptyPathKeepsTheTableInMemoryAndTouchesNoFile)
{
    // The bytes the file holds in the second round, shown below to be neither rewritten nor
    // removed.
    const std::string onDisk = fileBytesOf(tableOf(FullTable));
    for (bool fileInFolder : {false, true}) {
        emptyFolder(".");
        scoreRun = ScoreRun{}; // a run of its own: the last one's rows live only in its memory
        if (fileInFolder)
            writeWholeFile(HighScoreFileName, onDisk);
        const std::string before = snapshotOf(".");
        setHighScorePath("");
        // Rows put in memory first show that a load with no path empties them rather than keeping
        // them.
        scoreBook.highScores = tableOf({1, 2, 3});
        loadHighScores();
        EXPECT_TRUE(sameTable(scoreBook.highScores, HighScoreTable{}))
            << "file in folder " << fileInFolder;
        ChildChecks checks;
        playGameOverAndName(checks, 50);
        // A save of its own after the naming's saves. The snapshot below shows that none of them
        // made or changed a file.
        saveHighScores();
        EXPECT_EQ(checks.failures, 0) << "file in folder " << fileInFolder;
        EXPECT_EQ(snapshotOf("."), before) << "file in folder " << fileInFolder;
        if (fileInFolder) {
            EXPECT_EQ(readWholeFile(HighScoreFileName), onDisk);
        }
    }
}

// ---- folders made on the first save --------------------------------------------------------

TEST_F(HighScores, FirstSaveMakesEveryMissingFolderPrivate)
{
    // The cases mix absolute and relative paths, a doubled slash, and folders already there. In
    // each case only the missing ones among a, a/b and a/b/c are expected at 0700.
    struct Case {
        std::string file;
        std::vector<std::string> existing; // folders there before, made 0755
        mode_t umaskBits;
    } cases[] = {
        {dir.path + "/a/b/c/hiscores.dat", {}, 000},
        {dir.path + "/a/b/c/hiscores.dat", {}, 022},
        {dir.path + "/a/b/c/hiscores.dat", {"a"}, 077},
        {"a/b/c/hiscores.dat", {"a", "a/b"}, 002},
        {"a//b/c/hiscores.dat", {}, 022},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all("a");
        for (const std::string &folder : c.existing)
            ASSERT_EQ(mkdir(folder.c_str(), 0755) == 0 && chmod(folder.c_str(), 0755) == 0, true);
        setHighScorePath(c.file);
        // The umask is set only around the first save. Folders it makes are expected at 0700 under
        // each umask, from 000, which masks nothing, to 077, while those already there keep 0755.
        const mode_t previous = umask(c.umaskBits);
        EXPECT_EQ(recordFinalScore(70), 0);
        umask(previous);
        for (const std::string folder : {"a", "a/b", "a/b/c"}) {
            const bool wasThere =
                std::find(c.existing.begin(), c.existing.end(), folder) != c.existing.end();
            EXPECT_EQ(modeOf(folder), S_IFDIR | (wasThere ? 0755u : 0700u))
                << c.file << ": " << folder;
        }
        // The file holds the table as it stands in memory, with the 70 in row 0.
        EXPECT_EQ(readWholeFile("a/b/c/hiscores.dat"), fileBytesOf(scoreBook.highScores)) << c.file;
    }
}

TEST_F(HighScores, FirstGameOverMakesTheUserDataFolder)
{
    const std::string home = dir.path + "/home";
    const std::string xdg = dir.path + "/xdg";
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    // made lists the folders a first save must create, in order. The relative XDG_DATA_HOME case
    // expects the same ones as no variable at all.
    struct Case {
        bool xdgSet;
        std::string xdgValue;
        std::vector<std::string> made; // 0700 each; the last holds the file
    } cases[] = {
        {false, "", {home + "/.local", home + "/.local/share", home + "/.local/share/zathrowe"}},
        {true,
         "relative/is/ignored",
         {home + "/.local", home + "/.local/share", home + "/.local/share/zathrowe"}},
        {true, xdg, {xdg, xdg + "/zathrowe"}},
    };
    ScopedVariable homeVariable("HOME", home.c_str());
    // Unset for the whole test, so chooseHighScorePath has only HOME and XDG_DATA_HOME to go by.
    ScopedVariable noScoresVariable("ZATHROWE_SCORES", nullptr);
    for (const Case &c : cases) {
        std::filesystem::remove_all(home + "/.local");
        std::filesystem::remove_all(xdg);
        // Made inside the loop, so each case's value is undone before the next one sets its own.
        ScopedVariable xdgVariable("XDG_DATA_HOME", c.xdgSet ? c.xdgValue.c_str() : nullptr);
        std::string why;
        const std::string path = chooseHighScorePath("", why);
        ASSERT_EQ(path, c.made.back() + "/hiscores.dat");
        setHighScorePath(path);
        // Under 022 any bits left unmasked would show, yet each made folder is expected at exactly
        // 0700.
        const mode_t previous = umask(022);
        EXPECT_EQ(recordFinalScore(300), 0);
        umask(previous);
        for (const std::string &folder : c.made)
            EXPECT_EQ(modeOf(folder), S_IFDIR | 0700u) << folder;
        EXPECT_EQ(modeOf(home), S_IFDIR | 0755u) << "a folder already there keeps its mode";
        EXPECT_EQ(readWholeFile(path), fileBytesOf(scoreBook.highScores));
        // The new folder holds the file alone, with no temporary left beside it.
        EXPECT_EQ(filesIn(c.made.back()), std::vector<std::string>{"hiscores.dat"});
    }
}

// ---- files the game must not replace ---------------------------------------------------------

TEST_F(HighScores, UnreadableFileOfThePlayerIsNeverReplaced)
{
    // Root reads whatever the mode says, so as root the child plays as nobody in a folder and
    // with a file that nobody owns.
    const bool asRoot = geteuid() == 0;
    const std::string rows = fileBytesOf(tableOf(FullTable));
    // Three modes that deny the owner reading: none at all, write only, and read for group and
    // others but not the owner.
    for (mode_t mode : {0000, 0200, 0044}) {
        std::filesystem::remove_all("player");
        ASSERT_EQ(mkdir("player", 0700), 0);
        writeWholeFile("player/hiscores.dat", rows);
        // As root, the chown makes nobody the owner of both, so becomeNobody in the child plays
        // the file's owner.
        if (asRoot) {
            ASSERT_EQ(chown("player", NobodyId, NobodyId), 0);
            ASSERT_EQ(chown("player/hiscores.dat", NobodyId, NobodyId), 0);
        }
        ASSERT_EQ(chmod("player/hiscores.dat", mode), 0);
        const std::string before = snapshotOf("player");
        // Runs in a child because becoming nobody cannot be undone in that process, and so that
        // what the game does to scoreBook there stays out of the test's own state.
        const int status = runInChild([asRoot] {
            // Status 100 tells a failed set-up apart from failed checks, which give 1.
            if (chdir("player") != 0 || (asRoot && !becomeNobody()))
                return 100;
            ChildChecks checks;
            // Checks the set-up: if the owner could still open the file, the test would not be
            // testing a refusal.
            const int probe = open(HighScoreFileName, O_RDONLY);
            checks.check(probe < 0 && errno == EACCES,
                         "the file must really be unreadable to its owner");
            if (probe >= 0)
                close(probe);
            scoreBook.highScores = tableOf({5});
            saveHighScores(); // a save with no load before it looks for itself
            checks.check(scoreBook.scoreFileRefusal.find("Permission denied") != std::string::npos,
                         "a save alone refuses: '" + scoreBook.scoreFileRefusal + "'");
            // A load after the refused save also refuses. It leaves an empty table and names both
            // the file and the system's reason.
            loadHighScores();
            checks.check(sameTable(scoreBook.highScores, HighScoreTable{}),
                         "an empty table in memory");
            checks.check(scoreBook.scoreFileRefusal.find("hiscores.dat") != std::string::npos &&
                             scoreBook.scoreFileRefusal.find("Permission denied") !=
                                 std::string::npos,
                         "the reason names the file and why: '" + scoreBook.scoreFileRefusal + "'");
            // The game over and the naming still work with the file refused.
            playGameOverAndName(checks, 500);
            return checks.failures == 0 ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << "mode " << std::oct << mode
                             << (status == 100 ? ": could not become nobody" : "");
        // Equal snapshots mean the file was not replaced and nothing was left beside it.
        EXPECT_EQ(snapshotOf("player"), before) << "mode " << std::oct << mode;
        chmod("player/hiscores.dat", 0600); // readable again to a test run by its owner
        EXPECT_EQ(readWholeFile("player/hiscores.dat"), rows) << "mode " << std::oct << mode;
    }
}

TEST_F(HighScores, FifoOrDeviceIsNeitherWaitedOnNorReplaced)
{
    // make builds the entry at the table's name in the working folder; reason is text each refusal
    // must contain.
    struct Case {
        const char *what;
        bool (*make)();
        const char *reason;
    } cases[] = {
        {"a FIFO", [] { return mkfifo(HighScoreFileName, 0644) == 0; }, "a FIFO"},
        {"a link to a FIFO",
         [] { return mkfifo("pipe", 0644) == 0 && symlink("pipe", HighScoreFileName) == 0; },
         "a FIFO"},
        {"a link to /dev/zero", [] { return symlink("/dev/zero", HighScoreFileName) == 0; },
         "a device"},
        {"a link to /dev/null", [] { return symlink("/dev/null", HighScoreFileName) == 0; },
         "a device"},
        {"a folder", [] { return mkdir(HighScoreFileName, 0755) == 0; }, "a folder"},
        {"a socket", [] { return bindSocketAt(HighScoreFileName); }, "a socket"},
        {"a link to itself", [] { return symlink(HighScoreFileName, HighScoreFileName) == 0; },
         "symbolic links"},
    };
    for (const Case &c : cases) {
        emptyFolder(".");
        ASSERT_TRUE(c.make()) << c.what;
        const std::string before = snapshotOf(".");
        const std::string reason = c.reason;
        // Runs in a child with its alarm, so a save or load that blocks on the FIFO ends as 128 +
        // SIGALRM. That is reported below as a hang rather than stalling the suite.
        const int status = runInChild([&reason] {
            ChildChecks checks;
            scoreBook.highScores = tableOf({5});
            saveHighScores(); // a save with no load before it looks for itself
            checks.check(scoreBook.scoreFileRefusal.find(reason) != std::string::npos,
                         "a save alone refuses: '" + scoreBook.scoreFileRefusal + "'");
            loadHighScores();
            checks.check(sameTable(scoreBook.highScores, HighScoreTable{}),
                         "an empty table in memory");
            checks.check(scoreBook.scoreFileRefusal.find(reason) != std::string::npos,
                         "loading refuses: '" + scoreBook.scoreFileRefusal + "'");
            playGameOverAndName(checks, 500);
            return checks.failures == 0 ? 0 : 1;
        });
        EXPECT_EQ(status, 0) << c.what << (status == 128 + SIGALRM ? ": hung" : "");
        // Equal snapshots mean the special file or link is still there as it was and no file was
        // made beside it.
        EXPECT_EQ(snapshotOf("."), before) << c.what;
    }
    // Confirms the device cases point at character devices on this system.
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/zero")));
    EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
}

TEST_F(HighScores, FileRefusedAtTheGameOverTakesTheNamedRowOnceItIsATable)
{
    // Every save reads the file again: a table put where the FIFO was gets the named row merged
    // in, and keeps every row it had that is better.
    ASSERT_EQ(mkfifo(HighScoreFileName, 0644), 0);
    // With memory empty, the 500 takes row 0 while the save refuses the FIFO.
    EXPECT_EQ(recordFinalScore(500), 0);
    ASSERT_NE(scoreBook.scoreFileRefusal.find("a FIFO"), std::string::npos)
        << scoreBook.scoreFileRefusal;
    ASSERT_EQ(unlink(HighScoreFileName), 0);
    // Rows 800 down to 400, named 'a' to 'e', now stand where the FIFO was.
    writeWholeFile(HighScoreFileName, fileBytesOf(tableOf({800, 700, 600, 500, 400})));
    handleNameEntryKey('f');
    EXPECT_TRUE(handleNameEntryKey(KeyReturn));
    // The successful save leaves no refusal behind.
    EXPECT_TRUE(scoreBook.scoreFileRefusal.empty()) << scoreBook.scoreFileRefusal;
    // The named 500 goes below the stored 500 of 'd', at row 4, pushing 400 'e' to row 5. tableOf
    // gives row 4 a zero and row 5 the name 'f', so the next two lines set both rows right.
    HighScoreTable expected = tableOf({800, 700, 600, 500, 0, 400});
    expected.rows[4] = HighScoreEntry{500, {'f'}};
    expected.rows[5].name[0] = 'e';
    EXPECT_EQ(readWholeFile(HighScoreFileName), fileBytesOf(expected));
    EXPECT_TRUE(sameTable(scoreBook.highScores, expected));
    EXPECT_EQ(scoreBook.newEntryIndex, 4) << "the row as it stands now";
}

TEST_F(HighScores, FileMadeReadOnlyIsLeftAlone)
{
    // The cases are read-only for everyone, read-only for the owner alone, read-only with execute
    // bits, and a file reached through a link into another folder.
    struct Case {
        mode_t mode;
        bool throughLink;
    } cases[] = {{0444, false}, {0400, false}, {0555, false}, {0444, true}};
    const HighScoreTable stored = tableOf(FullTable);
    for (const Case &c : cases) {
        emptyFolder(".");
        scoreRun = ScoreRun{}; // a run of its own: the last one's row lives only in its memory
        ASSERT_EQ(mkdir("synced", 0755), 0);
        // Through a link, the real file is the target, and it is that file's mode that is
        // read-only; the link itself is made after.
        const std::string file = c.throughLink ? "synced/real.dat" : HighScoreFileName;
        writeWholeFile(file, fileBytesOf(stored));
        ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
        if (c.throughLink) {
            ASSERT_EQ(symlink("synced/real.dat", HighScoreFileName), 0);
        }
        // Both folders are taken, since a replacement through the link would change synced and not
        // the working folder.
        const std::string before = snapshotOf(".") + snapshotOf("synced");
        std::ostringstream what;
        what << "mode " << std::oct << c.mode << (c.throughLink ? " through a link" : "");

        scoreBook.highScores = tableOf({5});
        saveHighScores(); // a save with no load before it looks for itself
        EXPECT_NE(scoreBook.scoreFileRefusal.find("read-only"), std::string::npos)
            << what.str() << ": " << scoreBook.scoreFileRefusal;
        loadHighScores();
        // A read-only file is still loaded; only writing is refused.
        EXPECT_TRUE(sameTable(scoreBook.highScores, stored))
            << what.str() << ": the rows are readable and shown";
        EXPECT_NE(scoreBook.scoreFileRefusal.find(file + " is read-only"), std::string::npos)
            << what.str()
            << ": the file is named as it is, not by its link: " << scoreBook.scoreFileRefusal;
        ChildChecks checks;
        // 5000 beats all eight stored rows, so it takes row 0 in memory while the file keeps its
        // own rows.
        playGameOverAndName(checks, 5000);
        EXPECT_EQ(checks.failures, 0) << what.str();
        // Nothing was replaced, added or removed in either folder.
        EXPECT_EQ(snapshotOf(".") + snapshotOf("synced"), before) << what.str();
        EXPECT_EQ(readWholeFile(file), fileBytesOf(stored)) << what.str();
    }
}

// ---- links ---------------------------------------------------------------------------------

TEST_F(HighScores, LinkedFileIsReadThroughAndReplacedAtItsTarget)
{
    // Each case lists the links to make, in order. The fourth case's hop is relative to
    // synced/deeper, so ../real.dat means synced/real.dat, not a file beside the working folder.
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        bool targetThere;
    } cases[] = {
        {"a relative link", {{"hiscores.dat", "synced/real.dat"}}, true},
        {"an absolute link", {{"hiscores.dat", dir.path + "/synced/real.dat"}}, true},
        {"a link to a link", {{"hiscores.dat", "hop.dat"}, {"hop.dat", "synced/real.dat"}}, true},
        {"a link relative to its own folder",
         {{"hiscores.dat", "synced/deeper/hop"}, {"synced/deeper/hop", "../real.dat"}},
         true},
        {"a link to a file not made yet", {{"hiscores.dat", "synced/real.dat"}}, false},
    };
    const HighScoreTable stored = tableOf({900, 100});
    // Fixed at 022 so the 0644 expected of a target made new does not depend on the suite's own
    // umask.
    const mode_t previousUmask = umask(022);
    for (const Case &c : cases) {
        emptyFolder(".");
        ASSERT_EQ(mkdir("synced", 0755), 0);
        ASSERT_EQ(mkdir("synced/deeper", 0755), 0);
        if (c.targetThere) {
            writeWholeFile("synced/real.dat", fileBytesOf(stored));
            // 0640, unlike the 0644 a new file gets here, shows that the replaced target keeps its
            // mode.
            ASSERT_EQ(chmod("synced/real.dat", 0640), 0);
        }
        for (const auto &link : c.links)
            ASSERT_EQ(symlink(link.second.c_str(), link.first.c_str()), 0) << c.what;
        // The entries beside the link before any save, to show that a save adds none there.
        const std::vector<std::string> beside = filesIn(".");

        loadHighScores();
        EXPECT_TRUE(sameTable(scoreBook.highScores, c.targetThere ? stored : HighScoreTable{}))
            << c.what;
        // Below 900 and above 100, the 500 takes row 1 of the stored table. With no target the
        // table is empty and it takes row 0.
        EXPECT_EQ(recordFinalScore(500), c.targetThere ? 1 : 0) << c.what;
        handleNameEntryKey('l');
        EXPECT_TRUE(handleNameEntryKey(KeyReturn)) << c.what;

        // Each link keeps its text: the file was replaced at the end of the chain, not by
        // replacing a link.
        for (const auto &link : c.links)
            EXPECT_EQ(linkTextOf(link.first), link.second) << c.what << ": the link is kept";
        EXPECT_EQ(readWholeFile("synced/real.dat"), fileBytesOf(scoreBook.highScores)) << c.what;
        EXPECT_EQ(modeOf("synced/real.dat"), S_IFREG | (c.targetThere ? 0640u : 0644u)) << c.what;
        EXPECT_EQ(filesIn("."), beside) << c.what;
        // No temporary named after the file is left in the target's folder.
        EXPECT_EQ(temporariesIn("synced", HighScoreFileName), std::vector<std::string>{}) << c.what;
        // Only the fourth case has a hop in synced/deeper; nothing else may appear there.
        const std::vector<std::string> expectedDeeper =
            c.links.size() > 1 && c.links[1].first == "synced/deeper/hop"
                ? std::vector<std::string>{"hop"}
                : std::vector<std::string>{};
        EXPECT_EQ(filesIn("synced/deeper"), expectedDeeper) << c.what;
        const HighScoreTable written = scoreBook.highScores;
        loadHighScores();
        EXPECT_TRUE(sameTable(scoreBook.highScores, written))
            << c.what << ": read back through the link";
    }
    umask(previousUmask);
}

// ---- temporaries -----------------------------------------------------------------------------

TEST_F(HighScores, KilledSavesLeaveNoTemporaryAndAnIntactFile)
{
    constexpr int Kills = 100; // for each kind of temporary
    const HighScoreTable tables[2] = {tableOf({300, 200, 100}), tableOf(FullTable)};
    const std::string files[2] = {fileBytesOf(tables[0]), fileBytesOf(tables[1])};
    // Both kinds of temporary, unnamed and named, each get the full number of kills.
    for (bool unnamed : {true, false}) {
        unnamedTemporaries = unnamed;
        emptyFolder(".");
        writeWholeFile(HighScoreFileName, files[0]);
        // Even saves write tables[0] and odd ones tables[1], so the file changes with each save,
        // and a kill halfway would show as bytes of neither.
        const auto save = [&tables](unsigned number) {
            std::string why;
            // The result is ignored: the child goes on saving until it is killed.
            replaceHighScoreFile(tables[number % 2], why);
        };
        killSavesHalfway(Kills, save, [&](int kill) {
            const std::string file = readWholeFile(HighScoreFileName);
            ASSERT_TRUE(file == files[0] || file == files[1])
                << "unnamed " << unnamed << ", kill " << kill << ": the file is not a whole table";
            // Each save clears what the one killed before it left, so at most one is ever there.
            ASSERT_LE(temporariesIn(".", HighScoreFileName).size(), 1u)
                << "unnamed " << unnamed << ", kill " << kill;
        });
        // An ASSERT in the check stops killSavesHalfway, so the test must stop here too.
        if (HasFatalFailure())
            return;
        std::string why;
        // A save after the kills must succeed and leave only the file, so whatever the last kill
        // left is cleared by it.
        EXPECT_TRUE(replaceHighScoreFile(tables[1], why)) << why;
        EXPECT_EQ(filesIn("."), std::vector<std::string>{HighScoreFileName})
            << "unnamed " << unnamed;
        EXPECT_EQ(readWholeFile(HighScoreFileName), files[1]);
    }
}

TEST_F(HighScores, StaleTemporariesOfOurOwnGoBeforeASave)
{
    enum Kind { SmallFile, LargeFile, Folder, Link };
    // removed says whether a save should clear the entry. Only small files named
    // hiscores.dat.saving. followed by six letters or digits are cleared. Other lengths, other
    // characters, other base names, and a large file, folder or link with such a name all stay.
    struct Case {
        const char *name;
        Kind kind;
        bool removed;
    } cases[] = {
        {"hiscores.dat.saving.Ab3dE9", SmallFile, true},
        {"hiscores.dat.saving.000000", SmallFile, true},
        {"hiscores.dat.saving.zzzzzz", SmallFile, true},
        {"hiscores.dat.backup", SmallFile, false},
        {"hiscores.dat.Ab3dE9", SmallFile, false},
        {"hiscores.dat.saving.x", SmallFile, false},
        {"hiscores.dat.saving.abcdefg", SmallFile, false},
        {"hiscores.dat.saving.ab-def", SmallFile, false},
        {"hiscores.dat.saving.ab.def", SmallFile, false},
        {"hiscores.datAabcdef", SmallFile, false},
        {"other.dat.saving.ABCDEF", SmallFile, false},
        {"hiscores.dat.saving.BIGONE", LargeFile, false},
        {"hiscores.dat.saving.FOLDER", Folder, false},
        {"hiscores.dat.saving.LINKED", Link, false},
    };
    for (bool unnamed : {true, false}) {
        emptyFolder(".");
        unnamedTemporaries = unnamed;
        // Entries every save must keep: the file itself and the link target.
        std::vector<std::string> kept = {HighScoreFileName, "target"};
        writeWholeFile("target", "the link's target");
        for (const Case &c : cases) {
            if (c.kind == SmallFile)
                writeWholeFile(c.name, fileBytesOf(tableOf({1})).substr(0, 100));
            else if (c.kind == LargeFile)
                writeWholeFile(c.name, std::string(1000, 'x'));
            else if (c.kind == Folder)
                ASSERT_EQ(mkdir(c.name, 0755), 0);
            else
                ASSERT_EQ(symlink("target", c.name), 0);
            if (!c.removed)
                kept.push_back(c.name);
        }
        // Sorted to match filesIn.
        std::sort(kept.begin(), kept.end());
        scoreBook.highScores = tableOf({42});
        saveHighScores();
        EXPECT_EQ(filesIn("."), kept) << "unnamed " << unnamed;
        EXPECT_EQ(readWholeFile(HighScoreFileName), fileBytesOf(scoreBook.highScores));
    }
}

// What writeAndLook saw while the temporary was being written.
struct TemporaryWhileWritten {
    nlink_t links;
    std::vector<std::string> temporaries;
};
TemporaryWhileWritten seenWhileWriting;

// Installed as scoreFileWriter, so it runs with the temporary's descriptor open. It records the
// link count (0 for a file with no name in any folder, 99 if fstat fails) and the named
// temporaries beside it, then writes as usual.
bool writeAndLook(int fd, const uint8_t *bytes, size_t length)
{
    struct stat info;
    seenWhileWriting.links = fstat(fd, &info) == 0 ? info.st_nlink : 99;
    seenWhileWriting.temporaries = temporariesIn(".", HighScoreFileName);
    return writeAllBytes(fd, bytes, length);
}

TEST_F(HighScores, TemporaryHasNoNameWhileItIsWritten)
{
    // An unnamed temporary has no link and no name while it is written; a named one has one link
    // and shows once in the folder.
    struct Case {
        bool unnamed;
        nlink_t links;
        size_t namedTemporaries;
    } cases[] = {{true, 0, 0}, {false, 1, 1}};
    for (const Case &c : cases) {
        emptyFolder(".");
        writeWholeFile(HighScoreFileName, fileBytesOf(tableOf({7})));
        unnamedTemporaries = c.unnamed;
        scoreFileWriter = writeAndLook;
        // 99 marks a writer that was never called.
        seenWhileWriting = {99, {}};
        scoreBook.highScores = tableOf({8, 6});
        saveHighScores();
        EXPECT_EQ(seenWhileWriting.links, c.links) << "unnamed " << c.unnamed;
        EXPECT_EQ(seenWhileWriting.temporaries.size(), c.namedTemporaries)
            << "unnamed " << c.unnamed;
        EXPECT_EQ(readWholeFile(HighScoreFileName), fileBytesOf(scoreBook.highScores));
        // Once saved, only the file is left, whichever kind of temporary was used.
        EXPECT_EQ(filesIn("."), std::vector<std::string>{HighScoreFileName});
    }
}

} // namespace
