// The settings file's [controls] part: damaged lines cost only themselves, lines the game does
// not know are kept, a choice is written back as the player would write it, and a key taken from
// another action is swapped with it.
#include "store/score_fixture.h"
#include "store/store_local.h"

#include <string>
#include <vector>

namespace {

using Keys = std::vector<std::string>;

struct DamageCase {
    const char *what;
    std::string part; // the lines below "[controls]"
    Keys diveKeys;
    int32_t divePad;
    Keys upKeys; // an undamaged line beside the damaged one
    int32_t problems;
    const char *firstProblem;
};

const Keys DefaultDive{"right ctrl", "space"};
const Keys DefaultUp{"up"};
constexpr int32_t PadA = 0, PadB = 1;
const std::string UpW = "up = w\n";

const DamageCase damageCases[] = {
    {"nothing wrong", "dive = x, z\npad dive = b\n" + UpW, {"x", "z"}, PadB, {"w"}, 0, ""},
    {"garbage", "@@@ %%%\n" + UpW, DefaultDive, PadA, {"w"}, 1, "line 2: \"@@@ %%%\" is not"},
    {"binary noise", std::string("dive = \x01\xff\n") + UpW, DefaultDive, PadA, {"w"}, 1, "line 2"},
    {"a huge line",
     "dive = " + std::string(60000, 'x') + "\n" + UpW,
     DefaultDive,
     PadA,
     {"w"},
     1,
     "line 2: dive must be a list of key names"},
    {"too many keys",
     "dive = a, b, c, d, e, f, g, h, i\n" + UpW,
     DefaultDive,
     PadA,
     {"w"},
     1,
     "line 2"},
    {"an empty list", "dive =\n" + UpW, DefaultDive, PadA, {"w"}, 1, "line 2"},
    {"an empty name", "dive = x, , z\n" + UpW, DefaultDive, PadA, {"w"}, 1, "line 2"},
    {"an action given twice",
     "dive = x\n" + UpW + "dive = z\n",
     {"x"},
     PadA,
     {"w"},
     1,
     "line 4: dive is given twice; the first line stands"},
    {"a key named twice", "dive = x, x\n" + UpW, {"x"}, PadA, {"w"}, 0, ""},
    {"a key another line took",
     UpW + "dive = w, x\n",
     DefaultDive,
     PadA,
     {"w"},
     1,
     "line 3: \"w\" is up's already; the later line loses"},
    {"a pad button that is not one",
     "pad dive = banana\n" + UpW,
     DefaultDive,
     PadA,
     {"w"},
     1,
     "line 2: pad dive must name a pad button"},
    {"a pad button another line took",
     "pad back = b\npad dive = b\n" + UpW,
     DefaultDive,
     PadA,
     {"w"},
     1,
     "line 3: pad b is back's already"},
    {"a pad button too high",
     "pad dive = button 99\n" + UpW,
     DefaultDive,
     PadA,
     {"w"},
     1,
     "line 2"},
    {"no pad button", "pad dive = none\n" + UpW, DefaultDive, NoPadButton, {"w"}, 0, ""},
    {"a numbered button", "pad dive = button 12\n" + UpW, DefaultDive, 12, {"w"}, 0, ""},
    {"the defaults spelt out", "dive = right ctrl, space\n" + UpW, DefaultDive, PadA, {"w"}, 0, ""},
    {"capitals and blanks",
     "  Dive  =   X ,Right Ctrl  \r\n" + UpW,
     {"x", "right ctrl"},
     PadA,
     {"w"},
     0,
     ""},
};

TEST(ControlsPart, DamagedLinesKeepTheirDefaultsOnly)
{
    for (const DamageCase &c : damageCases) {
        SCOPED_TRACE(c.what);
        const SettingsParse parse = parseSettingsText("[controls]\n" + c.part, Settings{});
        EXPECT_EQ(keysInForce(parse.controls, ActionDive), c.diveKeys);
        EXPECT_EQ(padButtonInForce(parse.controls, ActionDive), c.divePad);
        EXPECT_EQ(keysInForce(parse.controls, ActionUp), c.upKeys);
        EXPECT_EQ(parse.problemCount, c.problems);
        EXPECT_EQ(parse.firstProblem.rfind(c.firstProblem, 0), 0u) << parse.firstProblem;
        EXPECT_LE(parse.firstProblem.size(), 200u) << "a huge line is shown short";
    }
}

// The keys of the top part and of other parts are not the controls', and the other way round.
TEST(ControlsPart, EachLineBelongsToItsPart)
{
    const std::string text = "volume = 4\n"
                             "dive = x\n" // before any part: not a control
                             "[controls]\n"
                             "# my keys\n"
                             "jump = space\n" // a later version's action
                             "up = w\n"
                             "volume = 7\n" // the sound level is not a control
                             "[network]\n"
                             "volume = 2\n" // another part's own key
                             "[Controls]\n"
                             "down = s\n";
    const SettingsParse parse = parseSettingsText(text, Settings{});
    EXPECT_EQ(parse.settings.volumeTenths, 4);
    EXPECT_EQ(keysInForce(parse.controls, ActionDive), DefaultDive);
    EXPECT_EQ(keysInForce(parse.controls, ActionUp), Keys{"w"});
    EXPECT_EQ(keysInForce(parse.controls, ActionDown), Keys{"s"});
    EXPECT_EQ(parse.foreignLines, (Keys{"dive = x", "[network]", "volume = 2"}));
    EXPECT_EQ(parse.foreignControlLines, (Keys{"# my keys", "jump = space", "volume = 7"}));
    EXPECT_EQ(parse.problemCount, 0) << parse.firstProblem;
}

struct SwapCase {
    const char *what;
    ControlAction action;
    const char *key;
    ControlAction swappedWith;
    Keys actionKeys;
    ControlAction other;
    Keys otherKeys;
};

const SwapCase swapCases[] = {
    {"a free key", ActionDive, "x", ControlActionCount, {"x"}, ActionPause, {"pause", "p"}},
    {"pause's p to dive",
     ActionDive,
     "p",
     ActionPause,
     {"p"},
     ActionPause,
     {"pause", "right ctrl", "space"}},
    {"up's arrow to down", ActionDown, "up", ActionUp, {"up"}, ActionUp, {"down"}},
    {"one of its own keys",
     ActionDive,
     "space",
     ControlActionCount,
     {"space"},
     ActionPause,
     {"pause", "p"}},
    {"start and pause may share",
     ActionPause,
     "return",
     ControlActionCount,
     {"return"},
     ActionStart,
     {"return"}},
};

TEST(ControlsPart, AKeyTakenFromAnotherActionIsSwapped)
{
    for (const SwapCase &c : swapCases) {
        SCOPED_TRACE(c.what);
        ControlBindings bindings;
        EXPECT_EQ(bindKey(bindings, c.action, c.key), c.swappedWith);
        EXPECT_EQ(keysInForce(bindings, c.action), c.actionKeys);
        EXPECT_EQ(keysInForce(bindings, c.other), c.otherKeys);
    }
    // Swapped back, both are at their defaults again: nothing is left to write.
    ControlBindings bindings;
    bindKey(bindings, ActionDown, "up");
    bindKey(bindings, ActionDown, "down");
    bindKey(bindings, ActionUp, "up");
    EXPECT_FALSE(controlsRebound(bindings));
    EXPECT_EQ(controlsText(bindings, {}), "");
}

TEST(ControlsPart, APadButtonTakenFromAnotherActionIsSwapped)
{
    ControlBindings bindings;
    EXPECT_EQ(bindPadButton(bindings, ActionDive, 6), ActionBack);
    EXPECT_EQ(padButtonInForce(bindings, ActionDive), 6);
    EXPECT_EQ(padButtonInForce(bindings, ActionBack), PadA);
    EXPECT_EQ(bindPadButton(bindings, ActionStart, PadB), ControlActionCount);
    EXPECT_EQ(padButtonInForce(bindings, ActionPause), 7) << "pause keeps the shared Start";
    EXPECT_EQ(controlsText(bindings, {}),
              "[controls]\npad dive = back\npad start = b\npad back = a\n");
}

// A file of every kind of line, loaded, rebound and saved: the choice is written as a player
// would write it, and every line the game does not own comes back as it stood.
TEST(ControlsPart, AChoiceIsSavedAndForeignLinesAreKept)
{
    TempDir dir;
    const std::string previous = settingsPath();
    setSettingsPath(dir.file("settings"));
    writeWholeFile(dir.file("settings"), "# mine\n"
                                         "volume = 6\n"
                                         "[network]\n"
                                         "host = example\n"
                                         "[controls]\n"
                                         "# left-handed\n"
                                         "jump = space\n"
                                         "pad dive = b\n");
    loadSettings();
    ControlBindings chosen = controlBindings();
    EXPECT_EQ(padButtonInForce(chosen, ActionDive), PadB);
    bindKey(chosen, ActionDive, "x");
    chooseControls(chosen);
    saveSettings();
    EXPECT_EQ(readWholeFile(dir.file("settings")),
              "# Zathrowe's settings. The game rewrites this file when they change.\n"
              "fullscreen = no\nvolume = 6\nmuted = no\ninterpolation = yes\n"
              "# mine\n[network]\nhost = example\n"
              "[controls]\ndive = x\npad dive = b\n# left-handed\njump = space\n");
    chooseControls(ControlBindings{});
    loadSettings();
    EXPECT_EQ(keysInForce(controlBindings(), ActionDive), Keys{"x"});
    chooseControls(ControlBindings{});
    setSettingsPath(previous);
}

} // namespace
