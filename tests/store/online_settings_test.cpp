// The settings file's "[online]" part: the world's score server and whether to share with it,
// read, refused where damaged, and written back with the lines the game does not own.
#include "store/score_fixture.h"
#include "store/store_local.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

struct OnlineCase {
    const char *what;
    std::string text;
    std::string server; // what the file means
    ShareChoice share;
    bool problem; // a line of it is refused
};

class OnlineSettingsText : public ::testing::TestWithParam<OnlineCase> {};

TEST_P(OnlineSettingsText, ReadsWhatTheFileMeans)
{
    const OnlineCase &c = GetParam();
    const SettingsParse parse = parseSettingsText(c.text, Settings{});
    EXPECT_EQ(parse.settings.server, c.server);
    EXPECT_EQ(parse.settings.share, c.share);
    EXPECT_EQ(parse.problemCount > 0, c.problem) << parse.firstProblem;
    // The other settings are the top part's alone.
    EXPECT_EQ(parse.settings.volumeTenths, Settings{}.volumeTenths);
}

const OnlineCase onlineCases[] = {
    {"no part", "volume = 10\n", "", ShareAsk, false},
    {"a server and yes", "[online]\nserver = http://127.0.0.1:8080\nshare = yes\n",
     "http://127.0.0.1:8080", ShareYes, false},
    {"https, capitals, spaces", "[ Online ]\n  SERVER=https://scores.example/zt  \nShare = NO\n",
     "https://scores.example/zt", ShareNo, false},
    {"ask", "[online]\nshare = ask\n", "", ShareAsk, false},
    {"an empty server", "[online]\nserver =\nshare = no\n", "", ShareNo, false},
    {"another scheme refused", "[online]\nserver = ftp://host/\n", "", ShareAsk, true},
    {"no host refused", "[online]\nserver = http://\n", "", ShareAsk, true},
    {"a space refused", "[online]\nserver = http://a b/\n", "", ShareAsk, true},
    {"too long refused", "[online]\nserver = http://" + std::string(MaxServerUrlBytes, 'a') + "\n",
     "", ShareAsk, true},
    {"an unknown share word refused", "[online]\nshare = maybe\n", "", ShareAsk, true},
    {"the online keys are the part's own", "server = http://h/\nshare = yes\n", "", ShareAsk,
     false},
    {"not in another part", "[later]\nserver = http://h/\n", "", ShareAsk, false},
    {"the part ends at the next", "[online]\nshare = yes\n[controls]\n", "", ShareYes, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, OnlineSettingsText, ::testing::ValuesIn(onlineCases),
                         [](const auto &info) { return caseName(info.param.what); });

TEST(OnlineSettings, EveryChoiceHasAWordThatReadsBack)
{
    for (int32_t choice = 0; choice < ShareChoiceCount; ++choice) {
        Settings chosen;
        chosen.share = static_cast<ShareChoice>(choice);
        size_t kept = 0;
        const SettingsParse parse = parseSettingsText(settingsText(chosen, {}, kept), Settings{});
        EXPECT_EQ(parse.settings.share, chosen.share) << shareChoiceName(chosen.share);
        EXPECT_EQ(parse.problemCount, 0);
    }
}

struct OnlineSettingsFile : ::testing::Test {
    TempDir dir;
    ScopedWorkingDir inDir{dir.path};

    void SetUp() override
    {
        setSettingsPath(dir.file("config/settings"));
        settings = Settings{};
        ASSERT_EQ(mkdir("config", 0700), 0);
    }
    void TearDown() override { settings = Settings{}; }
};

// A save and a load give back the choices and every line of the part the game does not write,
// in its part, while the top part and the controls keep theirs.
TEST_F(OnlineSettingsFile, RoundTripKeepsThePartsLines)
{
    writeWholeFile("config/settings", "language = fr\n[online]\n# where I play\nserver = "
                                      "http://127.0.0.1:9/\nlater = 1\n[controls]\n# keys\n");
    loadSettings();
    EXPECT_EQ(settings.server, "http://127.0.0.1:9/");
    settings.share = ShareNo;
    saveSettings();
    const std::string saved = readWholeFile("config/settings");
    const SettingsParse parse = parseSettingsText(saved, Settings{});
    EXPECT_EQ(parse.settings, settings) << saved;
    EXPECT_EQ(parse.foreignLines, std::vector<std::string>{"language = fr"}) << saved;
    EXPECT_EQ(parse.foreignOnlineLines, (std::vector<std::string>{"# where I play", "later = 1"}))
        << saved;
    EXPECT_EQ(parse.foreignControlLines, std::vector<std::string>{"# keys"}) << saved;
    settings = Settings{};
    loadSettings();
    saveSettings();
    EXPECT_EQ(readWholeFile("config/settings"), saved) << "a second round changes nothing";
}

// A player who never names a server finds no new part in the file.
TEST_F(OnlineSettingsFile, TheDefaultsWriteNoPart)
{
    settings.muted = true;
    saveSettings();
    EXPECT_EQ(readWholeFile("config/settings").find("[online]"), std::string::npos);
    settings.server = "http://127.0.0.1:8080";
    saveSettings();
    EXPECT_NE(readWholeFile("config/settings").find("[online]"), std::string::npos);
}

} // namespace
