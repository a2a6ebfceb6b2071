// The settings file on real folders: written and read back, through links, missing, damaged, in a
// read-only folder, replaced by things that are not files, saves killed halfway, no usable home.
#include "store/score_fixture.h"
#include "store/store_local.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Every line the game writes to standard error begins with this prefix. The tests match said text
// against it with rfind(..., 0), which finds it only at the very start.
constexpr const char *MessageStart = "zathrowe: settings: ";
// The start of a program put where the settings belong: NULs and control bytes around an '='.
constexpr char BinaryNoise[] = "\x7f"
                               "ELF\x02\x01\x01\0\0\0volume = \x01\xff\n";

// Each test runs in a fresh temporary folder, which is also the working folder. Relative paths
// such as "config" and "config/settings" therefore land inside it. inDir is declared after dir
// because it is built from dir.path and must be torn down before the folder goes.
struct SettingsFile : ::testing::Test {
    TempDir dir;
    ScopedWorkingDir inDir{dir.path};

    // Points the game at config/settings inside the temporary folder and starts from default
    // settings. unnamedTemporaries is true unless a test switches it.
    void SetUp() override
    {
        setSettingsPath(dir.file("config/settings"));
        settings = Settings{};
        unnamedTemporaries = true;
    }
    void TearDown() override
    {
        // Runs the exit-time save while the temporary folder still exists, so a change a test
        // leaves pending is not written somewhere else. It then restores the path, the temporary
        // kind and the plain writer, so one test's substitutes never reach the next.
        saveChangedSettings();
        setSettingsPath(dir.file("config/settings"));
        unnamedTemporaries = true;
        settingsFileWriter = writeAllBytes;
    }
};

bool sameSettings(const Settings &a, const Settings &b)
{
    // Compares only the three fields the settings file stores: fullscreen, volumeTenths and muted.
    return a.fullscreen == b.fullscreen && a.volumeTenths == b.volumeTenths && a.muted == b.muted;
}

std::string describe(const Settings &s)
{
    // Builds the text that failure messages show. For example, {true, 3, false} reads "fullscreen
    // yes, volume 3, muted no".
    return std::string("fullscreen ") + (s.fullscreen ? "yes" : "no") + ", volume " +
           std::to_string(s.volumeTenths) + ", muted " + (s.muted ? "yes" : "no");
}

int lineCount(const std::string &text)
{
    // Counts newline characters rather than lines. A message without a trailing newline therefore
    // counts 0, and "a\nb\n" counts 2.
    int lines = 0;
    for (char letter : text)
        lines += letter == '\n';
    return lines;
}

// Loads with standard error captured; what the game said.
std::string loadSaying()
{
    ::testing::internal::CaptureStderr();
    // Only this load is captured. Anything the game prints before or after goes to the real
    // standard error.
    loadSettings();
    return ::testing::internal::GetCapturedStderr();
}

// The "says once per run" rules need a fresh process each: the body runs in a forked child
// whose standard error goes to a file, which is given back.
int runInChildSaying(const std::string &errorFile, const std::function<int()> &body,
                     std::string &said)
{
    // Standard error is pointed at the file only inside the forked child, so the parent's stream
    // is untouched. Exit code 101 marks a failed redirect, distinct from the 100 that some bodies
    // use for their own setup failures.
    const int status = runInChild([&] {
        const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || dup2(fd, STDERR_FILENO) < 0)
            return 101;
        // dup2 has already copied the descriptor onto STDERR_FILENO, so the original fd is no
        // longer needed. The copy does not carry O_CLOEXEC.
        close(fd);
        return body();
    });
    // The file is read after the child has finished, so it holds everything the child wrote to
    // standard error.
    said = readWholeFile(errorFile);
    return status;
}

// Every entry of a folder with its mode, inode and size: equal snapshots mean nothing was
// replaced, added or removed.
std::string snapshotOf(const std::string &folder)
{
    // lstat records a symbolic link itself rather than what it points to, so a link swapped for a
    // file changes the snapshot. Folder sizes are written as 0 because a folder's st_size depends
    // on the file system, not on its content.
    std::string snapshot;
    for (const std::string &name : filesIn(folder)) {
        struct stat info;
        if (lstat((folder + "/" + name).c_str(), &info) == 0)
            snapshot += name + " " + std::to_string(info.st_mode) + " " +
                        std::to_string(info.st_ino) + " " +
                        std::to_string(S_ISDIR(info.st_mode) ? 0 : info.st_size) + "\n";
    }
    return snapshot;
}

// ---- written and read back ------------------------------------------------------------------

TEST_F(SettingsFile, EverySettingComesBackAfterASaveAndTheFolderIsPrivate)
{
    // Each case changes one setting away from {false, 10, false}, and the last turns two on
    // together. Volumes 0, 1 and 7 reach both ends and the middle of the range.
    const Settings cases[] = {
        {false, 10, false}, {true, 10, false}, {false, 0, false}, {false, 7, true}, {true, 1, true},
    };
    // A umask of 0 means the 0700 and 0600 checked below come from the save code itself, not from
    // the mask removing bits.
    const mode_t previousUmask = umask(0);
    for (const Settings &chosen : cases) {
        // Removing the folder each round makes every save start with no folder, so each case
        // checks that the folder is made private too.
        std::filesystem::remove_all("config");
        settings = chosen;
        saveSettings();
        EXPECT_EQ(modeOf("config"), S_IFDIR | 0700u) << describe(chosen);
        EXPECT_EQ(modeOf("config/settings"), S_IFREG | 0600u) << describe(chosen);
        EXPECT_EQ(filesIn("config"), std::vector<std::string>{"settings"})
            << "no temporary is left behind";
        // The file is for people too: one "key = value" line each.
        const std::string text = readWholeFile("config/settings");
        // The leading "\n" makes the key start a line. This holds because the game's own text
        // begins with a heading line before its keys.
        EXPECT_NE(
            text.find(std::string("\nfullscreen = ") + (chosen.fullscreen ? "yes" : "no") + "\n"),
            std::string::npos)
            << text;
        EXPECT_NE(text.find("\nvolume = " + std::to_string(chosen.volumeTenths) + "\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("\nmuted = ") + (chosen.muted ? "yes" : "no") + "\n"),
                  std::string::npos)
            << text;
        // Before the load, every field is set to differ from chosen: each flag is flipped, and the
        // volume is set to 5, or to 6 when chosen already has 5. A load that skipped a key would
        // therefore be caught.
        settings = Settings{!chosen.fullscreen, chosen.volumeTenths == 5 ? 6 : 5, !chosen.muted};
        EXPECT_EQ(loadSaying(), "") << describe(chosen);
        EXPECT_TRUE(sameSettings(settings, chosen))
            << describe(chosen) << " came back as " << describe(settings);
    }
    umask(previousUmask);
}

TEST_F(SettingsFile, ASaveKeepsTheFilesModeAndWhatALaterVersionWrote)
{
    // The folder is made with 0755 and the file is later set to 0640. This shows that a save keeps
    // the mode of a file it finds, where a new file would get 0600.
    ASSERT_EQ(mkdir("config", 0755), 0);
    // The text mixes a comment, an unknown key, a known key, an unknown key with spaces and an
    // inline comment, and another known key. Only volume and muted should be read: {false, 3,
    // true}.
    writeWholeFile("config/settings",
                   "# mine\nlanguage = fr\nvolume = 3\nHUD Size=large # big\nmuted = yes\n");
    ASSERT_EQ(chmod("config/settings", 0640), 0);
    EXPECT_EQ(loadSaying(), "");
    EXPECT_TRUE(sameSettings(settings, Settings{false, 3, true})) << describe(settings);
    struct stat old;
    ASSERT_EQ(stat("config/settings", &old), 0);
    settings.volumeTenths = 4;
    saveSettings();
    struct stat now;
    ASSERT_EQ(stat("config/settings", &now), 0);
    // A changed inode shows the old file was replaced by renaming a new one over it. Rewriting the
    // old file in place would keep its inode.
    EXPECT_NE(now.st_ino, old.st_ino)
        << "a new file renamed over the old, never the old one rewritten";
    EXPECT_EQ(modeOf("config/settings"), S_IFREG | 0640u);
    const std::string text = readWholeFile("config/settings");
    EXPECT_NE(text.find("\nlanguage = fr\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n# mine\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nHUD Size=large # big\n"), std::string::npos) << text;
    // The old "volume = 3" line must be gone entirely. The game rewrites its own keys from memory
    // instead of editing the lines it found.
    EXPECT_EQ(text.find("volume = 3"), std::string::npos)
        << "a known key is written once, as it is now: " << text;
    settings = Settings{};
    EXPECT_EQ(loadSaying(), "");
    EXPECT_TRUE(sameSettings(settings, Settings{false, 4, true})) << describe(settings);
}

// What the game writes of its own: the heading and its three keys, with no other line.
std::string ownText(const Settings &chosen)
{
    // An empty list of foreign lines gives only the heading and the three keys. linesKept is an
    // output argument that this helper ignores.
    size_t linesKept = 0;
    return settingsText(chosen, {}, linesKept);
}

TEST_F(SettingsFile, LinesTheGameDoesNotOwnComeBackByteForByte)
{
    struct Case {
        const char *what;
        std::string text;
        // kept is what the save must append after ownText(settings), in its original order. The
        // game's own keys and damaged lines are dropped.
        std::string kept; // what follows the game's own lines after a save
    } cases[] = {
        {"a value holding a '#'", "window_colour = #336699\nvolume = 3\n",
         "window_colour = #336699\n"},
        {"comments and blank lines", "# my settings\n\n   # indented\t\nvolume = 3\n# the end\n",
         "# my settings\n\n   # indented\t\n# the end\n"},
        {"a comment after an unknown key's value", "hud = large   # big\n",
         "hud = large   # big\n"},
        {"CRLF lines", "language = fr\r\n# note\r\nvolume = 2\r\n", "language = fr\r\n# note\r\n"},
        {"tabs, spaces and capitals", "\tHUD Size\t=\t large  \t\n", "\tHUD Size\t=\t large  \t\n"},
        {"a repeated unknown key", "speed = 1\nspeed = 2\n", "speed = 1\nspeed = 2\n"},
        {"UTF-8 in a value and a comment", "name = Zo\xc3\xab # \xe2\x9c\x93\n",
         "name = Zo\xc3\xab # \xe2\x9c\x93\n"},
        {"no newline at the end", "volume = 2\nlanguage = fr", "language = fr\n"},
        {"the game's keys are its own, with their comments",
         "volume = 3 # quiet\nMUTED=yes\nlanguage = fr\n", "language = fr\n"},
        {"the game's heading is not repeated", ownText(Settings{}) + "language = fr\n",
         "language = fr\n"},
        {"damaged lines are not kept", "volume 5\nlanguage = fr\ncolour = gr\x1b[2Jeen\n# \x01\n",
         "language = fr\n"},
    };
    // Each case starts from a fresh folder holding exactly its text. The test then loads, changes
    // one setting, saves, and compares the whole file.
    for (const Case &c : cases) {
        std::filesystem::remove_all("config");
        ASSERT_EQ(mkdir("config", 0700), 0);
        writeWholeFile("config/settings", c.text);
        loadSaying();
        // Flipping muted makes the saved values differ from what was loaded, so the save writes
        // the game's keys from memory.
        settings.muted = !settings.muted;
        saveSettings();
        const std::string saved = readWholeFile("config/settings");
        // The expected file is ownText(settings) followed by c.kept. For "no newline at the end",
        // "language = fr" comes back with a newline added, and the old "volume = 2" line is gone.
        EXPECT_EQ(saved, ownText(settings) + c.kept) << c.what;
        // Round and round: a load and a save give the same bytes again.
        const Settings chosen = settings;
        EXPECT_EQ(loadSaying(), "") << c.what;
        EXPECT_TRUE(sameSettings(settings, chosen)) << c.what << ": " << describe(settings);
        // A second save after a quiet load must give the same bytes. A kept line that changed on
        // each pass, such as a doubled heading or a growing blank line, would fail here.
        saveSettings();
        EXPECT_EQ(readWholeFile("config/settings"), saved) << c.what;
    }
}

// Foreign lines of 64 bytes each, the last one as long as it takes to make `bytes` in all.
std::string foreignLinesOf(size_t bytes)
{
    // Each line is "later key N = " followed by 'v's and a newline, 64 bytes in all. Once fewer
    // than 128 bytes remain, the last line takes all of them. For 640 bytes, nine 64-byte lines
    // make 576, and the tenth line is the 64 left.
    constexpr size_t LineBytes = 64;
    std::string text;
    for (int line = 0; text.size() < bytes; ++line) {
        std::string key = "later key " + std::to_string(line) + " = ";
        const size_t left = bytes - text.size();
        const size_t length = left < 2 * LineBytes ? left : LineBytes;
        text += key + std::string(length - key.size() - 1, 'v') + "\n";
    }
    return text;
}

// Returns int32_t so the counts compare with the int arithmetic in the message check below.
int32_t linesIn(const std::string &text) { return lineCount(text); }

// The reader refuses a file over MaxSettingsFileBytes, so the writer never makes one: what does
// not fit is left out, from the end, and said once.
TEST_F(SettingsFile, ASaveNeverMakesAFileTheReaderRefuses)
{
    // own is the size of the game's own text with default settings. After the two saves below, the
    // own text is the same size again, so limit - own is exactly the room left for foreign lines.
    const size_t own = ownText(Settings{}).size();
    // The cases sit around the boundary: exactly limit - own fits, one byte more does not, and a
    // file as large as the limit itself holds far more than fits.
    const size_t limit = MaxSettingsFileBytes;
    struct Case {
        const char *what;
        size_t foreignBytes;
        bool allKept;
    } cases[] = {
        {"a few lines", 640, true},
        {"exactly what fills the file", limit - own, true},
        {"one byte more", limit - own + 1, false},
        {"65,494 bytes", 65494, false},
        {"a file as large as the reader takes", limit, false},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all("config");
        ASSERT_EQ(mkdir("config", 0700), 0);
        const std::string foreign = foreignLinesOf(c.foreignBytes);
        ASSERT_EQ(foreign.size(), c.foreignBytes);
        writeWholeFile("config/settings", foreign);
        EXPECT_EQ(loadSaying(), "") << c.what;
        ::testing::internal::CaptureStderr();
        // Each save may drop lines that do not fit, but the drop is expected on standard error
        // only once across both saves.
        settings.volumeTenths = 3; // one digit fewer, then "yes" for "no": as long as the defaults
        saveSettings();
        settings.muted = true;
        saveSettings();
        const std::string said = ::testing::internal::GetCapturedStderr();
        const std::string saved = readWholeFile("config/settings");
        EXPECT_LE(saved.size(), limit) << c.what;
        // The kept foreign lines are whatever follows the game's own text. std::min keeps substr
        // in range if the saved file were somehow shorter than own.
        const std::string keptLines = saved.substr(std::min(own, saved.size()));
        // The kept part must be a prefix of the foreign text, so lines are dropped only from the
        // end and never cut mid-line.
        EXPECT_EQ(foreign.compare(0, keptLines.size(), keptLines), 0)
            << c.what << ": the first lines, whole";
        if (c.allKept) {
            EXPECT_EQ(keptLines, foreign) << c.what;
            EXPECT_EQ(said, "") << c.what;
        } else {
            EXPECT_LT(keptLines.size(), foreign.size()) << c.what;
            // keptLines ends at a line boundary, so this is the length of the first dropped line.
            // Adding it to what was kept must go past the room left, which proves that line could
            // not have fit.
            const size_t firstLeftOut = foreign.find('\n', keptLines.size()) + 1 - keptLines.size();
            EXPECT_GT(keptLines.size() + firstLeftOut, limit - own)
                << c.what << ": only what does not fit is left out";
            EXPECT_EQ(linesIn(said), 1) << c.what << ": said once for two saves: " << said;
            // The message gives the number of lines dropped. For example, 10 foreign lines with 7
            // kept must say "3 of the lines" right after the prefix.
            EXPECT_EQ(said.rfind(std::string(MessageStart) +
                                     std::to_string(linesIn(foreign) - linesIn(keptLines)) +
                                     " of the lines",
                                 0),
                      0u)
                << c.what << ": " << said;
        }
        // Resetting to the defaults before loading means the check at the next line passes only if
        // the file held 3 and yes.
        settings = Settings{};
        EXPECT_EQ(loadSaying(), "") << c.what << ": the next start reads it";
        EXPECT_TRUE(sameSettings(settings, Settings{false, 3, true}))
            << c.what << ": " << describe(settings);
    }
    size_t linesKept = 1;
    // This single line is longer than the whole limit, so it can never fit, whatever comes before
    // it.
    const std::string huge = "later = " + std::string(limit, 'v');
    // "a = 1" is kept. The huge line is dropped, and so is "b = 2" after it, even though "b = 2"
    // alone would fit, because lines are kept only as a leading run.
    EXPECT_EQ(settingsText(Settings{}, {"a = 1", huge, "b = 2"}, linesKept),
              ownText(Settings{}) + "a = 1\n");
    EXPECT_EQ(linesKept, 1u) << "a line larger than the file can be is left out with all after it";
}

TEST_F(SettingsFile, LinkedFileIsReplacedAtItsTarget)
{
    ASSERT_EQ(mkdir("dotfiles", 0755), 0);
    ASSERT_EQ(mkdir("config", 0700), 0);
    writeWholeFile("dotfiles/zathrowe", "volume = 2\n");
    // The link is relative, so it resolves against config/, the folder that holds it, and reaches
    // dotfiles/zathrowe.
    ASSERT_EQ(symlink("../dotfiles/zathrowe", "config/settings"), 0);
    loadSettings();
    EXPECT_EQ(settings.volumeTenths, 2);
    settings.volumeTenths = 9;
    saveSettings();
    // modeOf does not follow the link here: S_ISLNK is true only if config/settings is still the
    // link itself, not a file saved over it.
    EXPECT_TRUE(S_ISLNK(modeOf("config/settings"))) << "the link stays a link";
    EXPECT_NE(readWholeFile("dotfiles/zathrowe").find("\nvolume = 9\n"), std::string::npos);
    // The new file is written beside the target and renamed over it, so dotfiles must end up with
    // only the target and no leftover temporary.
    EXPECT_EQ(filesIn("dotfiles"), std::vector<std::string>{"zathrowe"});
}

TEST_F(SettingsFile, LinkedFileIsSavedAtItsTargetWhereverTheLinkLeads)
{
    struct Case {
        const char *what;
        // Links are made in order, so a link may point to a name that a later entry creates.
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        bool targetThere;
    } cases[] = {
        {"a relative link", {{"config/settings", "../dotfiles/zathrowe"}}, true},
        {"an absolute link", {{"config/settings", dir.file("dotfiles/zathrowe")}}, true},
        {"a link to a link",
         {{"config/settings", "hop"}, {"config/hop", "../dotfiles/zathrowe"}},
         true},
        {"a link to a file not made yet", {{"config/settings", "../dotfiles/zathrowe"}}, false},
        {"a link through a linked folder",
         {{"config/settings", "../linked/zathrowe"}, {"linked", "dotfiles"}},
         true},
    };
    // A umask of 022 would allow 0644, so the 0600 expected for a target made by the save comes
    // from the save code.
    const mode_t previousUmask = umask(022);
    for (const Case &c : cases) {
        // linked is a link to a folder, and remove_all removes the link without following it.
        for (const char *folder : {"config", "dotfiles", "linked"})
            std::filesystem::remove_all(folder);
        ASSERT_EQ(mkdir("config", 0700), 0);
        ASSERT_EQ(mkdir("dotfiles", 0755), 0);
        if (c.targetThere) {
            writeWholeFile("dotfiles/zathrowe", "volume = 2\nlanguage = fr\n");
            ASSERT_EQ(chmod("dotfiles/zathrowe", 0640), 0);
        }
        for (const auto &link : c.links)
            ASSERT_EQ(symlink(link.second.c_str(), link.first.c_str()), 0) << c.what;
        // The names in config are recorded after the links are made, so that a save which added a
        // file beside the link shows up.
        const std::vector<std::string> inConfig = filesIn("config");

        EXPECT_EQ(loadSaying(), "") << c.what;
        // When the target does not exist yet, the load sees no file and keeps the default volume
        // of MaxVolumeTenths.
        EXPECT_EQ(settings.volumeTenths, c.targetThere ? 2 : MaxVolumeTenths) << c.what;
        settings.volumeTenths = 9;
        saveSettings();
        EXPECT_EQ(settingsFileRefusal(), "") << c.what;

        for (const auto &link : c.links) {
            EXPECT_TRUE(S_ISLNK(modeOf(link.first)))
                << c.what << ": " << link.first << " stays a link";
            std::error_code error;
            // The link's own text must be unchanged, not only its kind, so a relative link stays
            // relative and an absolute one stays absolute.
            EXPECT_EQ(std::filesystem::read_symlink(link.first, error).string(), link.second)
                << c.what;
        }
        EXPECT_EQ(filesIn("config"), inConfig) << c.what << ": nothing made beside the link";
        EXPECT_EQ(filesIn("dotfiles"), std::vector<std::string>{"zathrowe"})
            << c.what << ": no temporary left";
        // An existing target keeps its 0640. A target first made by this save gets 0600.
        EXPECT_EQ(modeOf("dotfiles/zathrowe"), S_IFREG | (c.targetThere ? 0640u : 0600u)) << c.what;
        const std::string text = readWholeFile("dotfiles/zathrowe");
        EXPECT_NE(text.find("\nvolume = 9\n"), std::string::npos) << c.what << ": " << text;
        // language is kept only when the target existed, since a new target has no foreign lines
        // to carry over.
        EXPECT_EQ(text.find("\nlanguage = fr\n") != std::string::npos, c.targetThere)
            << c.what << ": " << text;
        settings = Settings{};
        EXPECT_EQ(loadSaying(), "") << c.what;
        EXPECT_EQ(settings.volumeTenths, 9) << c.what << ": read back through the link";
    }
    umask(previousUmask);
}

// A save killed at any moment leaves the old file or the new one, and at most the one temporary
// that the next save clears.
TEST_F(SettingsFile, KilledSavesLeaveNoTemporaryAndAnIntactFile)
{
    // Each kind of temporary, unnamed and named, is killed this many times.
    constexpr int Kills = 100;        // for each kind of temporary
    constexpr int ForeignLines = 200; // a file long enough that a kill can land inside a write
    const Settings chosen[2] = {{false, 3, true}, {true, 8, false}};
    std::string foreign;
    for (int line = 0; line < ForeignLines; ++line)
        foreign += "later version key " + std::to_string(line) + " = kept through every save\n";
    for (bool unnamed : {true, false}) {
        // Both ways of making the temporary are run, one per pass of this loop.
        unnamedTemporaries = unnamed;
        std::filesystem::remove_all("config");
        ASSERT_EQ(mkdir("config", 0700), 0);
        writeWholeFile("config/settings", foreign);
        EXPECT_EQ(loadSaying(), "");
        // The two whole files the saves alternate between, as the game writes them.
        std::string texts[2];
        // Both whole files are recorded from real saves, so each kill can be checked against the
        // only two acceptable results.
        for (int which : {1, 0}) {
            settings = chosen[which];
            saveSettings();
            texts[which] = readWholeFile("config/settings");
            ASSERT_NE(texts[which].find("\nlater version key 199 = kept through every save\n"),
                      std::string::npos);
        }
        ASSERT_NE(texts[0], texts[1]);
        // The save number picks between the two settings, so consecutive saves alternate the
        // file's content and a half-written result would show.
        const auto save = [&chosen](unsigned number) {
            settings = chosen[number % 2];
            saveSettings();
        };
        // After each kill, the file must equal one of the two recorded texts, and at most one
        // temporary may be left in config.
        killSavesHalfway(Kills, save, [&](int kill) {
            const std::string text = readWholeFile("config/settings");
            ASSERT_TRUE(text == texts[0] || text == texts[1])
                << "unnamed " << unnamed << ", kill " << kill
                << ": the file is not a whole settings file";
            ASSERT_LE(temporariesIn("config", SettingsFileName).size(), 1u)
                << "unnamed " << unnamed << ", kill " << kill;
        });
        // ASSERT inside the callback returns only from the lambda, so a fatal failure there has to
        // be checked for and acted on here.
        if (HasFatalFailure())
            return;
        // One more full save must clear any temporary left by the last kill, leaving only the
        // settings file with texts[1].
        settings = chosen[1];
        saveSettings();
        EXPECT_EQ(filesIn("config"), std::vector<std::string>{SettingsFileName})
            << "unnamed " << unnamed;
        EXPECT_EQ(readWholeFile("config/settings"), texts[1]) << "unnamed " << unnamed;
    }
}

// ---- saved once the changes settle
// ----------------------------------------------------------------

std::atomic<int> settingsWrites{0};

// Counts each call to the file writer before passing it on to writeAllBytes. The cases compare
// this count with the number of saves. It is atomic because saves begun by the loop run on another
// thread.
bool countedWrite(int fd, const uint8_t *bytes, size_t length)
{
    ++settingsWrites;
    return writeAllBytes(fd, bytes, length);
}

// A run of the main loop as the settings see it: at each step's time the player may change a
// setting, then the loop looks.
struct LoopStep {
    // ms is the loop's 32-bit clock reading at this step, which may wrap around. change says
    // whether the player changed a setting before the loop looks.
    uint32_t ms;
    bool change;
};

// Step i falls at firstMs + apartMs × i. For example, pressesEvery(0, 10, 100) gives steps at 0,
// 10, …, 990 ms.
std::vector<LoopStep> pressesEvery(uint32_t firstMs, uint32_t apartMs, int presses)
{
    std::vector<LoopStep> steps;
    for (int i = 0; i < presses; ++i)
        steps.push_back({firstMs + apartMs * static_cast<uint32_t>(i), true});
    return steps;
}

// a is taken by value, so appending to it leaves the caller's vector unchanged.
std::vector<LoopStep> operator+(std::vector<LoopStep> a, const std::vector<LoopStep> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(SettingsFile, ChangesAreSavedOnceTheyHaveSettledAndAtExit)
{
    // Four steps with no change: the loop never has anything to save.
    const std::vector<LoopStep> quietSecond = {
        {0, false}, {500, false}, {1000, false}, {1500, false}};
    struct Case {
        const char *what;
        std::vector<LoopStep> steps;
        // writes counts writer calls over the whole case, the exit save included.
        int writes;           // in all, the exit's included
        // In the two-change case, the count before exit depends on whether the first loop save is
        // still running when the second change settles, so only the total is checked.
        int writesBeforeExit; // of saves begun by the loop; -1: as the disk's speed has it
    } cases[] = {
        {"no change", quietSecond, 0, 0},
        {"100 presses 10 ms apart, then a quiet second",
         pressesEvery(0, 10, 100) +
             std::vector<LoopStep>{{1989, false}, {2000, false}, {2500, false}},
         1, 1},
        {"a change the exit catches before it settles", {{0, true}, {999, false}}, 1, 0},
        {"presses 900 ms apart never settle until the end", pressesEvery(0, 900, 5), 1, 0},
        {"a change, settled; another, settled",
         {{0, true}, {1000, false}, {1100, true}, {2100, false}, {5000, false}},
         2,
         -1},
        {"a clock that wraps around",
         {{0xFFFFFF00u, true}, {0xFFFFFF00u + 999, false}, {0x000002E8u, false}},
         1,
         1},
    };
    // Every case starts without a file, and loadSettings gives the defaults. The counter and
    // counting writer are set for each case.
    for (const Case &c : cases) {
        std::filesystem::remove_all("config");
        settingsWrites = 0;
        settingsFileWriter = countedWrite;
        loadSettings();
        for (const LoopStep &step : c.steps) {
            // Every change flips muted and marks the settings changed, which restarts the quiet
            // period the loop waits for.
            if (step.change) {
                settings.muted = !settings.muted;
                markSettingsChanged();
            }
            // Steps in the cases: after 100 presses ending at 990 ms, the step at 1989 is 999 ms
            // after the last press and 2000 is 1010 ms after. For the wrapping clock, 0x2E8 is
            // 744, and 256 ms to the wrap plus 744 makes it 1000 ms after 0xFFFFFF00.
            saveSettledSettings(step.ms, onOwnThread);
        }
        // The values as the loop left them, used for the exit save and as what the file must hold
        // at the end.
        const Settings last = settings;
        loadSettings(); // waits for a save under way
        if (c.writesBeforeExit >= 0) {
            EXPECT_EQ(settingsWrites, c.writesBeforeExit) << c.what;
        }
        // loadSettings has replaced the values with what is on disk, so the loop's final values
        // are put back before the exit save.
        settings = last;
        saveChangedSettings();
        // Presses 900 ms apart never leave the quiet period untouched, so only the exit save
        // writes, giving one write and none before exit.
        EXPECT_EQ(settingsWrites, c.writes) << c.what;
        if (c.writes > 0) {
            settings = Settings{};
            EXPECT_EQ(loadSaying(), "") << c.what;
            EXPECT_TRUE(sameSettings(settings, last)) << c.what << ": " << describe(settings);
        }
    }
}

TEST_F(SettingsFile, SavesBegunByTheLoopAreSeenOnlyAfterTheQuietSecond)
{
    // Presses land every 10 ms from 1000 to 1990 ms, each before the previous one could settle, so
    // no save begins during them.
    for (int press = 0; press < 100; ++press) {
        settings.volumeTenths = press % 11;
        markSettingsChanged();
        EXPECT_FALSE(saveSettledSettings(1000 + 10 * press, onOwnThread)) << press;
    }
    // saveSettledSettings returns true only on the call that begins a save. That call comes
    // exactly SettingsSettleMs after the last press at 1990, not a millisecond earlier.
    EXPECT_FALSE(saveSettledSettings(1990 + SettingsSettleMs - 1, onOwnThread));
    EXPECT_TRUE(saveSettledSettings(1990 + SettingsSettleMs, onOwnThread));
    // Nothing has changed since that save began, so a much later pass begins no second save.
    EXPECT_FALSE(saveSettledSettings(1990 + 10 * SettingsSettleMs, onOwnThread)) << "saved once";
    loadSettings();
    // The last press set press 99 % 11 = 0, and the reload waits for the save under way before
    // reading it.
    EXPECT_EQ(settings.volumeTenths, 99 % 11);
}

// A disk that does not answer: the writer waits until the test lets it go. Were the save made
// on the game's thread, the test could not let it go, and the writer would give up.
std::mutex diskLock;
// diskReleased is guarded by diskLock and signalled through diskSignal. diskGaveUp is read after
// the save, so it is atomic.
std::condition_variable diskSignal;
bool diskReleased = false;
std::atomic<bool> diskGaveUp{false};

bool stuckWrite(int fd, const uint8_t *bytes, size_t length)
{
    std::unique_lock<std::mutex> held(diskLock);
    // The wait ends when the test sets diskReleased or after 20 seconds. Either way the bytes are
    // still written, so a stuck save finishes eventually and only the flag records the timeout.
    if (!diskSignal.wait_for(held, std::chrono::seconds(20), [] { return diskReleased; }))
        diskGaveUp = true;
    return writeAllBytes(fd, bytes, length);
}

TEST_F(SettingsFile, ASlowDiskHoldsUpOnlyTheSavingThread)
{
    // The globals outlive a test, so each run starts with the disk held and no timeout recorded.
    diskReleased = false;
    diskGaveUp = false;
    settingsFileWriter = stuckWrite;
    settings.volumeTenths = 4;
    markSettingsChanged();
    EXPECT_FALSE(saveSettledSettings(0, onOwnThread));
    // This pass begins the save, which then blocks inside stuckWrite. It returns at once only
    // because the save runs on another thread.
    EXPECT_TRUE(saveSettledSettings(SettingsSettleMs, onOwnThread));
    // The game plays on while the disk holds the save: more changes, more passes of the loop.
    settings.volumeTenths = 7;
    markSettingsChanged();
    // Every pass over the next nine settle periods must begin nothing while the first save is
    // blocked, even though volume 7 has since settled.
    for (uint32_t ms = SettingsSettleMs; ms <= 10 * SettingsSettleMs; ms += 20)
        EXPECT_FALSE(saveSettledSettings(ms, onOwnThread)) << ms << ": one save at a time";
    {
        // diskReleased is set under the lock so the waiting writer cannot miss the change between
        // checking it and going to sleep.
        std::lock_guard<std::mutex> held(diskLock);
        diskReleased = true;
    }
    diskSignal.notify_all();
    // The exit save waits for the blocked save to finish and then writes the pending volume 7.
    saveChangedSettings();
    EXPECT_FALSE(diskGaveUp) << "the save waited on the game's thread";
    settings = Settings{};
    EXPECT_EQ(loadSaying(), "");
    EXPECT_EQ(settings.volumeTenths, 7) << "the change made during the slow save is saved at exit";
}

// ---- missing and damaged files ---------------------------------------------------------------

TEST_F(SettingsFile, MissingFileMeansTheDefaultsQuietlyAndMakesNothing)
{
    // One path is in an existing-looking folder and one is under folders that do not exist.
    // Neither may be created by a load.
    for (const std::string &path :
         {dir.file("config/settings"), dir.file("no/such/folder/settings")}) {
        setSettingsPath(path);
        // Non-default values are set first, so the check below shows the load itself put back the
        // defaults.
        settings = Settings{true, 3, true};
        EXPECT_EQ(loadSaying(), "") << path;
        EXPECT_TRUE(sameSettings(settings, Settings{})) << path << ": " << describe(settings);
        // The working folder is the empty temporary folder, so any file or folder the load made
        // would appear here.
        EXPECT_EQ(filesIn("."), std::vector<std::string>{}) << path;
    }
}

TEST_F(SettingsFile, DamagedLinesCostOnlyTheirOwnSettingAndAreSaidInOneLine)
{
    const Settings defaults;
    struct Case {
        const char *what;
        std::string text;
        Settings expected;
        // said is a part of the message to look for, not the whole of it. Every case that says
        // something is also checked for its prefix, for being one line and for containing only
        // printable ASCII.
        const char *said; // a part of the one line on standard error; nullptr: nothing said
    } cases[] = {
        {"an empty file", "", defaults, nullptr},
        {"comments and blanks", "# volume = 2\n\n   \t\n", defaults, nullptr},
        {"spaces, tabs, CRLF, capitals, a comment after the value",
         "\tFULLSCREEN=Yes\r\n  volume\t=  04 # quieter\r\nmuted =NO\r\n",
         {true, 4, false},
         nullptr},
        {"no newline at the end", "volume = 6", {false, 6, false}, nullptr},
        {"unknown keys", "colour = green\nvolume = 2\nspeed = 11\n", {false, 2, false}, nullptr},
        {"the last of a repeated key", "volume = 2\nvolume = 8\n", {false, 8, false}, nullptr},
        {"volume over 10", "muted = yes\nvolume = 11\n", {false, 10, true}, "line 2: volume"},
        {"a negative volume", "volume = -1\n", defaults, "line 1: volume"},
        {"a fraction", "volume = 5.5\nfullscreen = yes\n", {true, 10, false}, "\"5.5\""},
        {"a word", "fullscreen = yes\nvolume = eleven\nmuted = yes\n", {true, 10, true}, "line 2"},
        {"an empty value", "volume =\nmuted = yes\n", {false, 10, true}, "line 1: volume"},
        {"not yes or no",
         "fullscreen = true\nmuted = maybe\nvolume = 3\n",
         {false, 3, false},
         "line 1: fullscreen must be yes or no, not \"true\" (and 1 more)"},
        {"a line without =", "volume 5\nmuted = yes\n", {false, 10, true}, "line 1: \"volume 5\""},
        {"a value without a key", "= 5\n", defaults, "line 1"},
        {"binary noise", std::string(BinaryNoise, sizeof BinaryNoise - 1), defaults, "line 1"},
        {"a control character in an unknown key's line",
         "colour = gr\x1b[2Jeen\nvolume = 2\n",
         {false, 2, false},
         "line 1: \"colour = gr?[2Jeen\""},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all("config");
        ASSERT_EQ(mkdir("config", 0700), 0);
        writeWholeFile("config/settings", c.text);
        // Values that match no case's expectation, so a setting the load failed to set shows up as
        // a mismatch.
        settings = Settings{true, 1, true};
        const std::string said = loadSaying();
        EXPECT_TRUE(sameSettings(settings, c.expected)) << c.what << ": " << describe(settings);
        if (c.said) {
            // The message must begin with the prefix, the full file path and " line ", before the
            // part this case looks for.
            EXPECT_EQ(said.rfind(MessageStart + dir.file("config/settings") + " line ", 0), 0u)
                << c.what << ": " << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << c.what << ": " << said;
            EXPECT_EQ(lineCount(said), 1) << c.what << ": " << said;
            // Control bytes from the file must not reach the terminal. The control character case
            // expects it to appear as '?' in "gr?[2Jeen".
            for (char letter : said)
                EXPECT_TRUE(letter == '\n' || (letter >= ' ' && letter < 0x7f))
                    << c.what << ": " << said;
        } else {
            EXPECT_EQ(said, "") << c.what;
        }
        // An empty refusal means the damaged file is not treated as off-limits, so the next save
        // below may replace it.
        EXPECT_TRUE(settingsFileRefusal().empty())
            << c.what << ": a damaged file is replaced by the next save";
        // The next change writes a clean file with what was understood.
        settings.volumeTenths = 5;
        saveSettings();
        const Settings saved = settings;
        settings = Settings{};
        // After the save, the file must load silently with every understood value and volume 5, so
        // no damage survives a save.
        EXPECT_EQ(loadSaying(), "") << c.what << ": " << readWholeFile("config/settings");
        EXPECT_TRUE(sameSettings(settings, saved)) << c.what << ": " << describe(settings);
    }
}

// ---- files the game must leave as they are ----------------------------------------------------

TEST_F(SettingsFile, ReadOnlyFolderKeepsTheOldFileAndTheGamePlaysOn)
{
    // Root writes wherever it likes, so as root the child plays as nobody.
    const bool asRoot = geteuid() == 0;
    // Three saves below try volumes 4, 5 and 6. The file must still hold these two lines at the
    // end.
    const std::string stored = "volume = 3\nmuted = yes\n";
    ASSERT_EQ(mkdir("config", 0755), 0);
    writeWholeFile("config/settings", stored);
    ASSERT_EQ(chmod("config/settings", 0644), 0);
    // With the folder at 0555, no file can be made in it, so neither a temporary nor a rename can
    // happen. The file itself is still readable.
    ASSERT_EQ(chmod("config", 0555), 0);
    const std::string before = snapshotOf("config");
    std::string said;
    const int status = runInChildSaying(
        dir.file("stderr.txt"),
        [asRoot] {
            // The child works inside config with a relative settings path. Exit code 100 marks a
            // failed chdir or failed switch to nobody, and the parent reports it separately.
            if (chdir("config") != 0 || (asRoot && !becomeNobody()))
                return 100;
            ChildChecks checks;
            setSettingsPath(SettingsFileName);
            loadSettings();
            checks.check(sameSettings(settings, Settings{false, 3, true}),
                         "the file is read: " + describe(settings));
            for (int32_t level : {4, 5, 6}) {
                settings.volumeTenths = level;
                saveSettings();
            }
            // The failed saves must not undo the change in memory.
            checks.check(settings.volumeTenths == 6, "the game plays on with the level in memory");
            return checks.failures == 0 ? 0 : 1;
        },
        said);
    // Write permission is restored before the checks, so the parent and the temporary folder's
    // cleanup can still work in config.
    ASSERT_EQ(chmod("config", 0755), 0);
    EXPECT_EQ(status, 0) << (status == 100 ? "could not become nobody" : said);
    EXPECT_EQ(readWholeFile("config/settings"), stored);
    EXPECT_EQ(snapshotOf("config"), before) << "nothing replaced, nothing left behind";
    EXPECT_EQ(said.rfind(std::string(MessageStart) + "not saved: ", 0), 0u) << said;
    EXPECT_NE(said.find("Permission denied"), std::string::npos) << said;
    // Three failed saves must print a single line. This is why the saves run in a fresh child
    // process.
    EXPECT_EQ(lineCount(said), 1) << "said once for three saves: " << said;
}

TEST_F(SettingsFile, FileMadeReadOnlyIsLeftAlone)
{
    const std::string stored = "fullscreen = yes\nvolume = 2\n";
    ASSERT_EQ(mkdir("config", 0700), 0);
    writeWholeFile("config/settings", stored);
    // The folder stays writable, so a rename over the file would succeed. The 0444 mode alone must
    // stop the save.
    ASSERT_EQ(chmod("config/settings", 0444), 0);
    std::string said;
    const int status = runInChildSaying(
        dir.file("stderr.txt"),
        [] {
            ChildChecks checks;
            loadSettings();
            checks.check(sameSettings(settings, Settings{true, 2, false}),
                         "the file is read: " + describe(settings));
            settings.muted = true;
            saveSettings();
            // The second save must add no second message, so the file's read-only state is said
            // once per run.
            saveSettings();
            checks.check(settings.muted, "the game plays on muted");
            return checks.failures == 0 ? 0 : 1;
        },
        said);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(readWholeFile("config/settings"), stored);
    EXPECT_EQ(filesIn("config"), std::vector<std::string>{"settings"});
    // The whole standard error must be exactly this one line.
    EXPECT_EQ(said, std::string(MessageStart) + "not saved: " + dir.file("config/settings") +
                        " is read-only\n");
}

TEST_F(SettingsFile, FifoOrOtherNonFileIsNeitherWaitedOnNorReplaced)
{
    struct Case {
        const char *what;
        // Each make is a lambda without captures, which converts to this plain function pointer.
        bool (*make)();
        // reason is a part of the single message that names what the path turned out to be.
        const char *reason;
    } cases[] = {
        {"a FIFO", [] { return mkfifo("config/settings", 0644) == 0; },
         "is not a regular file but a FIFO"},
        {"a link to a FIFO",
         [] { return mkfifo("config/pipe", 0644) == 0 && symlink("pipe", "config/settings") == 0; },
         "a FIFO"},
        {"a link to /dev/zero", [] { return symlink("/dev/zero", "config/settings") == 0; },
         "a device"},
        {"a folder", [] { return mkdir("config/settings", 0755) == 0; }, "a folder"},
        {"a file too large",
         [] {
             // The '#' run alone is MaxSettingsFileBytes long, so the file is over the limit. It
             // is refused whole, and the volume line before it is not read either.
             writeWholeFile("config/settings",
                            "volume = 2\n" + std::string(MaxSettingsFileBytes, '#'));
             return true;
         },
         "is larger than"},
    };
    for (const Case &c : cases) {
        std::filesystem::remove_all("config");
        ASSERT_EQ(mkdir("config", 0700), 0);
        ASSERT_TRUE(c.make()) << c.what;
        const std::string before = snapshotOf("config");
        std::string said;
        const int status = runInChildSaying(
            dir.file("stderr.txt"),
            [] {
                ChildChecks checks;
                settings = Settings{true, 1, true};
                loadSettings();
                checks.check(sameSettings(settings, Settings{}),
                             "the defaults: " + describe(settings));
                settings.volumeTenths = 4;
                saveSettings();
                return checks.failures == 0 ? 0 : 1;
            },
            said);
        // A child that blocked, for example opening the FIFO, ends with the status 128 + SIGALRM,
        // and that status is reported as a hang.
        EXPECT_EQ(status, 0) << c.what << (status == 128 + SIGALRM ? ": hung" : "") << ": " << said;
        // The snapshot must be unchanged, so the save must not have replaced a FIFO, a link, a
        // folder or an oversized file.
        EXPECT_EQ(snapshotOf("config"), before) << c.what;
        EXPECT_EQ(said.rfind(MessageStart + dir.file("config/settings"), 0), 0u)
            << c.what << ": " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        // The load prints the one line, and the save that follows, refused for the same reason,
        // prints nothing more.
        EXPECT_EQ(lineCount(said), 1)
            << c.what << ": the load says it all, the save adds nothing: " << said;
    }
}

// ---- where the file is -------------------------------------------------------------------------

TEST_F(SettingsFile, FileFollowsXdgConfigHomeElseHome)
{
    struct Case {
        // xdg and home map onto the two variables. A nullptr leaves the variable unset, and an
        // empty string sets it to empty.
        const char *xdg; // nullptr: unset
        const char *home;
        // Relative or empty values are skipped: a relative XDG_CONFIG_HOME falls back to HOME.
        // With no absolute folder in either, the path is empty.
        std::string expected; // empty: no usable home
    } cases[] = {
        {"/x/config", "/h", "/x/config/zathrowe/settings"},
        {nullptr, "/h", "/h/.config/zathrowe/settings"},
        {"", "/h", "/h/.config/zathrowe/settings"},
        {"relative/config", "/h", "/h/.config/zathrowe/settings"},
        {"/x/config", nullptr, "/x/config/zathrowe/settings"},
        {nullptr, nullptr, ""},
        {"relative", "also/relative", ""},
    };
    for (const Case &c : cases) {
        // The two variables are set or unset for this case only and restored when it ends.
        ScopedVariable xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedVariable home("HOME", c.home);
        std::string why;
        EXPECT_EQ(chooseSettingsPath(why), c.expected) << (c.xdg ? c.xdg : "(unset)");
        if (c.expected.empty()) {
            // The reason given for having no path must name XDG_CONFIG_HOME.
            EXPECT_NE(why.find("XDG_CONFIG_HOME"), std::string::npos) << why;
        }
    }
}

TEST_F(SettingsFile, FirstSaveMakesThePrivateConfigFolder)
{
    // Only home exists at first, with 0755. .config and zathrowe are left for the first save to
    // make.
    const std::string home = dir.file("home");
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ScopedVariable xdg("XDG_CONFIG_HOME", nullptr);
    ScopedVariable homeVariable("HOME", home.c_str());
    chooseSettingsFileFromEnvironment();
    EXPECT_EQ(settingsPath(), home + "/.config/zathrowe/settings");
    loadSettings();
    // A umask of 022 would allow 0755, so the 0700 expected on the new folders comes from the save
    // code.
    const mode_t previousUmask = umask(022);
    settings.muted = true;
    saveSettings();
    umask(previousUmask);
    EXPECT_EQ(modeOf(home + "/.config"), S_IFDIR | 0700u);
    EXPECT_EQ(modeOf(home + "/.config/zathrowe"), S_IFDIR | 0700u);
    // mkdir is applied only to folders that are missing, so home, which already existed, keeps its
    // 0755.
    EXPECT_EQ(modeOf(home), S_IFDIR | 0755u) << "a folder already there keeps its mode";
    EXPECT_NE(readWholeFile(home + "/.config/zathrowe/settings").find("\nmuted = yes\n"),
              std::string::npos);
}

TEST_F(SettingsFile, NoUsableHomeKeepsTheSettingsInMemoryAndSaysSoOnce)
{
    std::string said;
    const int status = runInChildSaying(
        dir.file("stderr.txt"),
        [] {
            ChildChecks checks;
            // Both variables are unset in the child only, so the parent's environment is
            // untouched.
            unsetenv("XDG_CONFIG_HOME");
            unsetenv("HOME");
            chooseSettingsFileFromEnvironment();
            checks.check(settingsPath().empty(), "no file: " + settingsPath());
            settings = Settings{true, 1, true};
            loadSettings();
            checks.check(sameSettings(settings, Settings{}), "the defaults: " + describe(settings));
            settings.volumeTenths = 3;
            // Two saves with no place to save must print one line, and the values stay in memory.
            saveSettings();
            settings.muted = true;
            saveSettings();
            checks.check(sameSettings(settings, Settings{false, 3, true}),
                         "kept in memory: " + describe(settings));
            return checks.failures == 0 ? 0 : 1;
        },
        said);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said, std::string(MessageStart) +
                        "not saved: neither XDG_CONFIG_HOME nor HOME names an absolute folder\n");
    // Only the child's captured error file may appear in the temporary folder, so the saves made
    // no file or folder anywhere in it.
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"stderr.txt"});
}

} // namespace
