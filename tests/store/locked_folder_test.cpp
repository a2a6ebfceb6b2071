// Another program holding the lock on the score file's or the settings file's folder: every save
// gives up after its short wait instead of freezing the game, keeps what it had in memory, says
// why once, and the rows reach the file once the lock is let go.
#include "store/score_fixture.h"

#include <csignal>
#include <string>
#include <unistd.h>

namespace {

constexpr const char *LockedWords = "is locked by another program";

// A save that waited on the lock for as long as it is held would never return: the watchdog
// turns that hang into a failure.
struct Watchdog {
    Watchdog() { alarm(ChildTimeLimitSeconds); }
    ~Watchdog() { alarm(0); }
};

TEST_F(HighScores, AGameOverUnderAnotherProgramsLockGoesOnWithItsRowAndSavesItOnceTheLockIsGone)
{
    Watchdog watchdog;
    HeldFolderLock lock(dir.path);
    ASSERT_GT(lock.pid, 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(recordFinalScore(50), 0) << "the row is taken in memory";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "said before the retries end";
    EXPECT_EQ(modeOf(HighScoreFileName), 0u) << "written under another program's lock";
    retryLockedScoreSave(1000);
    EXPECT_EQ(modeOf(HighScoreFileName), 0u);
    lock.release();
    retryLockedScoreSave(1000 + LockedScoreRetryMs - 1);
    ASSERT_NE(modeOf(HighScoreFileName), 0u) << "not saved once the lock was let go";
    const HighScoreTable onDisk = readHighScoreFile(HighScoreFileName).table;
    EXPECT_EQ(scoresOf(onDisk), (std::vector<uint32_t>{50, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(HighScores, ALockHeldPastTheRetriesIsSaidOnceAndTheRowsStayInMemoryForTheNextSave)
{
    Watchdog watchdog;
    HeldFolderLock lock(dir.path);
    ASSERT_GT(lock.pid, 0);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(recordFinalScore(70), 0);
    for (uint32_t now = 0; now <= LockedScoreRetryMs; now += LockedScoreRetryMs / 4)
        retryLockedScoreSave(now);
    handleNameEntryKey('k');
    EXPECT_TRUE(handleNameEntryKey(KeyReturn)) << "the name is confirmed in memory";
    for (uint32_t now = 5000; now <= 5000 + LockedScoreRetryMs; now += LockedScoreRetryMs / 4)
        retryLockedScoreSave(now);
    finishLockedScoreSave(); // as at exit
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(LockedWords), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "said more than once: " << said;
    EXPECT_EQ(modeOf(HighScoreFileName), 0u);
    EXPECT_EQ(nameAsText(scoreBook.highScores.rows[0], ' '), "k");

    lock.release();
    ASSERT_EQ(recordFinalScore(30), 1) << "the earlier row still stands above";
    HighScoreTable onDisk = readHighScoreFile(HighScoreFileName).table;
    EXPECT_EQ(scoresOf(onDisk), (std::vector<uint32_t>{70, 30, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(nameAsText(onDisk.rows[0], ' '), "k");
}

// In a child: the message is said once per run, and this run must not use up the test program's.
TEST_F(HighScores, ASettingsChangeUnderAnotherProgramsLockStaysInMemoryAndIsSavedAtTheNextChance)
{
    const std::string folder = dir.path, path = dir.file("settings");
    const int status = runInChild([&folder, &path] {
        ChildChecks checks;
        HeldFolderLock lock(folder);
        setSettingsPath(path);
        settings.muted = true;
        markSettingsChanged();
        // A save on its own thread, still trying for the lock when the game must save itself
        // (the controls screen, the exit): it gives up at once, and the game's own save says why.
        saveSettledSettings(0, onOwnThread);
        checks.check(saveSettledSettings(SettingsSettleMs, onOwnThread),
                     "a save began on its thread");
        ::testing::internal::CaptureStderr();
        saveChangedSettings();
        const std::string said = ::testing::internal::GetCapturedStderr();
        checks.check(said.find(LockedWords) != std::string::npos, "said why: " + said);
        checks.check(modeOf(path) == 0, "written under another program's lock");
        checks.check(settings.muted, "the change is kept in memory");

        lock.release();
        settings.volumeTenths = 3;
        markSettingsChanged();
        saveChangedSettings();
        const std::string text = readWholeFile(path);
        checks.check(text.find("muted = yes") != std::string::npos, "saved later: " + text);
        return checks.failures;
    });
    EXPECT_EQ(status, 0);
}

// The retries of a turned-away score ran out while the lock was held; it went before the player
// quit: the exit's last try writes the row.
TEST_F(HighScores, RowsLeftInMemoryByALockAreSavedAtExitOnceItIsGone)
{
    Watchdog watchdog;
    HeldFolderLock lock(dir.path);
    ASSERT_GT(lock.pid, 0);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(recordFinalScore(60), 0);
    for (uint32_t now = 0; now <= LockedScoreRetryMs; now += LockedScoreRetryMs / 4)
        retryLockedScoreSave(now);
    ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(modeOf(HighScoreFileName), 0u);
    lock.release();
    finishLockedScoreSave(); // as at exit
    ASSERT_NE(modeOf(HighScoreFileName), 0u) << "the row never reached the file";
    EXPECT_EQ(scoresOf(readHighScoreFile(HighScoreFileName).table),
              (std::vector<uint32_t>{60, 0, 0, 0, 0, 0, 0, 0}));
}

void atOnce(std::function<void()> job) { job(); }

// A settled save on its thread outwaited by the lock is owed still: the exit saves it once the
// lock is gone, with no change made since.
TEST_F(HighScores, ASettingsSaveOutwaitedByALockIsMadeAtExit)
{
    const std::string folder = dir.path, path = dir.file("settings");
    const int status = runInChild([&folder, &path] {
        ChildChecks checks;
        HeldFolderLock lock(folder);
        setSettingsPath(path);
        settings.muted = true;
        markSettingsChanged();
        saveSettledSettings(0, atOnce);
        checks.check(saveSettledSettings(SettingsSettleMs, atOnce), "a save began");
        checks.check(modeOf(path) == 0, "written under another program's lock");
        lock.release();
        saveChangedSettings(); // as at exit
        const std::string text = readWholeFile(path);
        checks.check(text.find("muted = yes") != std::string::npos, "not saved at exit: " + text);
        return checks.failures;
    });
    EXPECT_EQ(status, 0);
}

} // namespace
