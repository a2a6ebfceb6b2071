// The settings file's [controls] part: damaged lines cost only themselves, lines the game does
// not know are kept, a choice is written back as the player would write it, a key taken from
// another action is swapped with it, and no choice leaves a vital action without a key.
#include "store/score_fixture.h"
#include "store/store_local.h"
#include "support/test_support.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Keys = std::vector<std::string>;

// A table of actions shaped as a game's is: the store works on whichever table is in force.
// Pause acts only in play and start only outside it, so they may share a key.
enum FixtureAction : int32_t {
    ActionUp,
    ActionDown,
    ActionDive,
    ActionPause,
    ActionStart,
    ActionBack,
    ActionControls,
    FixtureActionCount
};
constexpr uint32_t InPlay = 1u, OutsidePlay = 2u;
constexpr int32_t PadA = 0, PadB = 1;
const ControlActionInfo fixtureActions[FixtureActionCount] = {
    {.name = "up",
     .defaultKeys = {"up"},
     .defaultPadButton = NoPadButton,
     .screens = InPlay | OutsidePlay},
    {.name = "down",
     .defaultKeys = {"down"},
     .defaultPadButton = NoPadButton,
     .screens = InPlay | OutsidePlay},
    {.name = "dive",
     .defaultKeys = {"right ctrl", "space"},
     .defaultPadButton = PadA,
     .screens = InPlay | OutsidePlay},
    {.name = "pause", .defaultKeys = {"pause", "p"}, .defaultPadButton = 7, .screens = InPlay},
    {.name = "start",
     .defaultKeys = {"return"},
     .defaultPadButton = 7,
     .screens = OutsidePlay,
     .vital = true},
    {.name = "back",
     .defaultKeys = {"escape"},
     .defaultPadButton = 6,
     .screens = InPlay | OutsidePlay,
     .vital = true},
    {.name = "controls",
     .defaultKeys = {"c"},
     .defaultPadButton = NoPadButton,
     .screens = OutsidePlay,
     .vital = true},
};

Keys defaultKeysOf(ControlAction action)
{
    Keys keys;
    for (const char *key : fixtureActions[action].defaultKeys)
        if (key)
            keys.push_back(key);
    return keys;
}

// Every test of this file runs with the fixture's actions in force.
struct FixtureActions : ::testing::Environment {
    void SetUp() override
    {
        controlActionTable = ControlActionTable{fixtureActions, FixtureActionCount};
    }
};
[[maybe_unused]] ::testing::Environment *const fixtureActionsInForce =
    ::testing::AddGlobalTestEnvironment(new FixtureActions);

struct DamageCase {
    const char *what;
    std::string part; // the lines below "[controls]"
    Keys diveKeys;
    int32_t divePad;
    Keys upKeys; // an undamaged line beside the damaged one
    int32_t problems;
    const char *firstProblem;
};

const Keys DefaultDive = defaultKeysOf(ActionDive);
const int32_t DefaultDivePad = fixtureActions[ActionDive].defaultPadButton;
const std::string UpW = "up = w\n";

const DamageCase damageCases[] = {
    {"nothing wrong", "dive = x, z\npad dive = b\n" + UpW, {"x", "z"}, PadB, {"w"}, 0, ""},
    {"garbage",
     "@@@ %%%\n" + UpW,
     DefaultDive,
     DefaultDivePad,
     {"w"},
     1,
     "line 2: \"@@@ %%%\" is not"},
    {"binary noise",
     std::string("dive = \x01\xff\n") + UpW,
     DefaultDive,
     DefaultDivePad,
     {"w"},
     1,
     "line 2"},
    {"a huge line",
     "dive = " + std::string(60000, 'x') + "\n" + UpW,
     DefaultDive,
     DefaultDivePad,
     {"w"},
     1,
     "line 2: dive must be a list of key names"},
    {"too many keys",
     "dive = a, b, c, d, e, f, g, h, i\n" + UpW,
     DefaultDive,
     DefaultDivePad,
     {"w"},
     1,
     "line 2"},
    {"an empty list", "dive =\n" + UpW, DefaultDive, DefaultDivePad, {"w"}, 1, "line 2"},
    {"an empty name", "dive = x, , z\n" + UpW, DefaultDive, DefaultDivePad, {"w"}, 1, "line 2"},
    {"an action given twice",
     "dive = x\n" + UpW + "dive = z\n",
     {"x"},
     DefaultDivePad,
     {"w"},
     1,
     "line 4: dive is given twice; the first line stands"},
    {"a key named twice", "dive = x, x\n" + UpW, {"x"}, DefaultDivePad, {"w"}, 0, ""},
    {"a key another line took",
     UpW + "dive = w, x\n",
     DefaultDive,
     DefaultDivePad,
     {"w"},
     1,
     "line 3: \"w\" is up's already; the later line loses"},
    {"a pad button that is not one",
     "pad dive = banana\n" + UpW,
     DefaultDive,
     DefaultDivePad,
     {"w"},
     1,
     "line 2: pad dive must name a pad button"},
    {"a pad button another line took",
     "pad back = b\npad dive = b\n" + UpW,
     DefaultDive,
     DefaultDivePad,
     {"w"},
     1,
     "line 3: pad b is back's already"},
    {"a pad button too high",
     "pad dive = button 99\n" + UpW,
     DefaultDive,
     DefaultDivePad,
     {"w"},
     1,
     "line 2"},
    {"no pad button", "pad dive = none\n" + UpW, DefaultDive, NoPadButton, {"w"}, 0, ""},
    {"a numbered button", "pad dive = button 12\n" + UpW, DefaultDive, 12, {"w"}, 0, ""},
    {"the defaults spelt out",
     "dive = right ctrl, space\n" + UpW,
     DefaultDive,
     DefaultDivePad,
     {"w"},
     0,
     ""},
    {"capitals and blanks",
     "  Dive  =   X ,Right Ctrl  \r\n" + UpW,
     {"x", "right ctrl"},
     DefaultDivePad,
     {"w"},
     0,
     ""},
};

class DamagedLine : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedLine, KeepsItsDefaultsOnly)
{
    const DamageCase &c = GetParam();
    const SettingsParse parse = parseSettingsText("[controls]\n" + c.part, Settings{});
    EXPECT_EQ(keysInForce(parse.controls, ActionDive), c.diveKeys);
    EXPECT_EQ(padButtonInForce(parse.controls, ActionDive), c.divePad);
    EXPECT_EQ(keysInForce(parse.controls, ActionUp), c.upKeys);
    EXPECT_EQ(parse.problemCount, c.problems);
    EXPECT_EQ(parse.firstProblem.rfind(c.firstProblem, 0), 0u) << parse.firstProblem;
    EXPECT_LE(parse.firstProblem.size(), 200u) << "a huge line is shown short";
}

INSTANTIATE_TEST_SUITE_P(ControlsPart, DamagedLine, ::testing::ValuesIn(damageCases),
                         [](const ::testing::TestParamInfo<DamageCase> &info) {
                             return caseName(info.param.what);
                         });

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

constexpr ControlAction NoAction = -1;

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
    {"a free key", ActionDive, "x", NoAction, {"x"}, ActionPause, defaultKeysOf(ActionPause)},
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
     NoAction,
     {"space"},
     ActionPause,
     defaultKeysOf(ActionPause)},
    {"start and pause may share",
     ActionPause,
     "return",
     NoAction,
     {"return"},
     ActionStart,
     defaultKeysOf(ActionStart)},
};

uint32_t bitsOf(ControlAction action, ControlAction other)
{
    return (1u << action) | (other == NoAction ? 0u : 1u << other);
}

class KeySwap : public ::testing::TestWithParam<SwapCase> {};

TEST_P(KeySwap, AKeyTakenFromAnotherActionIsSwapped)
{
    const SwapCase &c = GetParam();
    ControlBindings bindings;
    const BindResult result = bindKey(bindings, c.action, c.key);
    EXPECT_EQ(result.stranded, NoAction);
    EXPECT_EQ(result.changed, bitsOf(c.action, c.swappedWith));
    EXPECT_EQ(keysInForce(bindings, c.action), c.actionKeys);
    EXPECT_EQ(keysInForce(bindings, c.other), c.otherKeys);
}

INSTANTIATE_TEST_SUITE_P(ControlsPart, KeySwap, ::testing::ValuesIn(swapCases),
                         [](const ::testing::TestParamInfo<SwapCase> &info) {
                             return caseName(info.param.what);
                         });

// Swapped back, both are at their defaults again: nothing is left to write.
TEST(ControlsPart, ASwapUndoneLeavesNothingToWrite)
{
    ControlBindings bindings;
    bindKey(bindings, ActionDown, "up");
    bindKey(bindings, ActionDown, "down");
    bindKey(bindings, ActionUp, "up");
    EXPECT_FALSE(controlsRebound(bindings));
    EXPECT_EQ(controlsText(bindings, {}), "");
}

// Whatever the order of choices, start, back and the controls keep a key that reaches them: a
// key is taken from every action it would shadow, one left with none gets its defaults back,
// and a choice that would still strand one is refused and changes nothing.
struct StrandCase {
    const char *what;
    std::vector<std::pair<ControlAction, const char *>> choices; // the last may be refused
    ControlAction stranded;                                      // by the last; NoAction: taken
    ControlAction checked;
    Keys checkedKeys;
};

const StrandCase strandCases[] = {
    {"start shares p with pause, then dive takes p",
     {{ActionStart, "p"}, {ActionDive, "p"}},
     NoAction,
     ActionStart,
     defaultKeysOf(ActionStart)},
    {"and pause keeps a key of its own",
     {{ActionStart, "p"}, {ActionDive, "p"}},
     NoAction,
     ActionPause,
     {"pause", "right ctrl", "space"}},
    {"pause shares return with start, then dive takes return",
     {{ActionPause, "return"}, {ActionDive, "return"}},
     ActionStart,
     ActionDive,
     defaultKeysOf(ActionDive)},
    {"up takes escape: back gets up's arrow", {{ActionUp, "escape"}}, NoAction, ActionBack, {"up"}},
    {"down takes c: the controls get its arrow",
     {{ActionDown, "c"}},
     NoAction,
     ActionControls,
     {"down"}},
};

class Stranding : public ::testing::TestWithParam<StrandCase> {};

TEST_P(Stranding, NoChoiceLeavesAVitalActionWithoutAKey)
{
    const StrandCase &c = GetParam();
    ControlBindings bindings;
    BindResult last{0u, NoAction};
    ControlBindings before;
    for (const auto &[action, key] : c.choices) {
        before = bindings;
        last = bindKey(bindings, action, key);
    }
    EXPECT_EQ(last.stranded, c.stranded);
    if (c.stranded != NoAction) {
        EXPECT_EQ(controlsText(bindings, {}), controlsText(before, {}))
            << "a refusal changes nothing";
        EXPECT_EQ(last.changed, 0u);
    }
    EXPECT_EQ(vitalActionWithoutKey(bindings), NoAction);
    EXPECT_EQ(keysInForce(bindings, c.checked), c.checkedKeys);
}

INSTANTIATE_TEST_SUITE_P(ControlsPart, Stranding, ::testing::ValuesIn(strandCases),
                         [](const ::testing::TestParamInfo<StrandCase> &info) {
                             return caseName(info.param.what);
                         });

// A hand-written line that would take every key of start, back or the controls is refused as a
// whole, named in the problem, and those keep their keys.
struct HandEditCase {
    const char *what;
    const char *line;
    const char *stranded; // named in the problem; "" when the line is taken
};

const HandEditCase handEditCases[] = {
    {"up over start back and controls", "up = return, escape, c, enter, p", "start"},
    {"dive over back", "dive = escape", "back"},
    {"up over the controls", "up = c", "controls"},
    {"pause may share start's key", "pause = return", ""},
    {"back moved to another key", "back = q", ""},
};

class HandEdit : public ::testing::TestWithParam<HandEditCase> {};

TEST_P(HandEdit, ALineThatStrandsAVitalActionIsRefused)
{
    const HandEditCase &c = GetParam();
    const SettingsParse parse =
        parseSettingsText(std::string("[controls]\n") + c.line + "\n", Settings{});
    EXPECT_EQ(vitalActionWithoutKey(parse.controls), NoAction);
    if (*c.stranded == '\0') {
        EXPECT_EQ(parse.problemCount, 0) << parse.firstProblem;
        return;
    }
    EXPECT_EQ(parse.problemCount, 1);
    EXPECT_NE(parse.firstProblem.find(std::string("would leave ") + c.stranded + " with no key"),
              std::string::npos)
        << parse.firstProblem;
    EXPECT_FALSE(controlsRebound(parse.controls)) << "the line is refused as a whole";
}

INSTANTIATE_TEST_SUITE_P(ControlsPart, HandEdit, ::testing::ValuesIn(handEditCases),
                         [](const ::testing::TestParamInfo<HandEditCase> &info) {
                             return caseName(info.param.what);
                         });

// What the controls screen saves reads back the same, whatever order its lines come in: start
// given dive's Space hands its Return to dive, and the file then names dive first, before start
// has its new key.
TEST(ControlsPart, AKeyHandedOnReadsBackAsItWasSaved)
{
    ControlBindings bindings;
    ASSERT_EQ(bindKey(bindings, ActionStart, "space").stranded, NoAction);
    const std::string saved = controlsText(bindings, {});
    ASSERT_LT(saved.find("dive = "), saved.find("start = ")) << saved;
    const SettingsParse parse = parseSettingsText(saved, Settings{});
    EXPECT_EQ(parse.problemCount, 0) << parse.firstProblem;
    EXPECT_EQ(keysInForce(parse.controls, ActionStart), Keys{"space"});
    EXPECT_EQ(controlsText(parse.controls, {}), saved);
}

// The keys a choice on the screen is tried with: every key some action has, and a free one.
Keys everyDefaultKeyAndAFreeOne()
{
    Keys keys = {"x"};
    for (ControlAction a = 0; a < FixtureActionCount; ++a)
        for (const std::string &key : defaultKeysOf(a))
            keys.push_back(key);
    return keys;
}

// Every choice the screen can make from the defaults, the action given any key some action has
// or a free one: what is saved reads back without a problem to the same bindings.
class ChoiceOf : public ::testing::TestWithParam<ControlAction> {};

TEST_P(ChoiceOf, ReadsBackAsSaved)
{
    const Keys keys = everyDefaultKeyAndAFreeOne();
    for (const std::string &key : keys) {
        ControlBindings bindings;
        if (bindKey(bindings, GetParam(), key).stranded != NoAction)
            continue;
        const std::string saved = controlsText(bindings, {});
        const SettingsParse parse = parseSettingsText(saved, Settings{});
        EXPECT_EQ(parse.problemCount, 0) << saved << parse.firstProblem;
        EXPECT_EQ(controlsText(parse.controls, {}), saved);
    }
}

INSTANTIATE_TEST_SUITE_P(ControlsPart, ChoiceOf,
                         ::testing::Range(ControlAction{0}, ControlAction{FixtureActionCount}),
                         [](const ::testing::TestParamInfo<ControlAction> &info) {
                             return std::string(fixtureActions[info.param].name);
                         });

// Every two choices in a row from the defaults, the first made for the action of the case: a key
// handed on by the second must not land where a third action holds it, or the set saved would
// read back otherwise than it was chosen.
class TwoChoicesFrom : public ::testing::TestWithParam<ControlAction> {};

TEST_P(TwoChoicesFrom, ReadBackAsSaved)
{
    const Keys keys = everyDefaultKeyAndAFreeOne();
    int failures = 0;
    for (const std::string &firstKey : keys) {
        ControlBindings first;
        if (bindKey(first, GetParam(), firstKey).stranded != NoAction)
            continue;
        for (ControlAction second = 0; second < FixtureActionCount && failures < 3; ++second)
            for (const std::string &secondKey : keys) {
                ControlBindings bindings = first;
                if (bindKey(bindings, second, secondKey).stranded != NoAction)
                    continue;
                const std::string saved = controlsText(bindings, {});
                const SettingsParse parse = parseSettingsText(saved, Settings{});
                const bool same =
                    parse.problemCount == 0 && controlsText(parse.controls, {}) == saved;
                EXPECT_TRUE(same) << fixtureActions[GetParam()].name << " = " << firstKey
                                  << ", then " << fixtureActions[second].name << " = " << secondKey
                                  << ":\n"
                                  << saved << parse.firstProblem;
                failures += same ? 0 : 1;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(ControlsPart, TwoChoicesFrom,
                         ::testing::Range(ControlAction{0}, ControlAction{FixtureActionCount}),
                         [](const ::testing::TestParamInfo<ControlAction> &info) {
                             return std::string(fixtureActions[info.param].name);
                         });

// The vital actions are judged on the whole part, so a refusal may come after later lines: the
// latest line that strands one loses, and the problem named first is still the earliest line's.
TEST(ControlsPart, TheLatestLineThatStrandsAVitalActionLoses)
{
    const SettingsParse parse =
        parseSettingsText("[controls]\nup = w\ndive = return\n@@@ %%%\n", Settings{});
    EXPECT_EQ(parse.problemCount, 2);
    EXPECT_EQ(parse.firstProblem.rfind("line 3: dive = ", 0), 0u) << parse.firstProblem;
    EXPECT_EQ(keysInForce(parse.controls, ActionUp), Keys{"w"});
    EXPECT_EQ(keysInForce(parse.controls, ActionDive), defaultKeysOf(ActionDive));
}

TEST(ControlsPart, APadButtonTakenFromAnotherActionIsSwapped)
{
    ControlBindings bindings;
    const int32_t backPad = fixtureActions[ActionBack].defaultPadButton;
    EXPECT_EQ(bindPadButton(bindings, ActionDive, backPad).changed, bitsOf(ActionDive, ActionBack));
    EXPECT_EQ(padButtonInForce(bindings, ActionDive), backPad);
    EXPECT_EQ(padButtonInForce(bindings, ActionBack), DefaultDivePad);
    EXPECT_EQ(bindPadButton(bindings, ActionStart, PadB).changed, bitsOf(ActionStart, NoAction));
    EXPECT_EQ(padButtonInForce(bindings, ActionPause), fixtureActions[ActionPause].defaultPadButton)
        << "pause keeps the shared Start";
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
    const std::string written = "# mine\n"
                                "volume = 6\n"
                                "[network]\n"
                                "host = example\n"
                                "[controls]\n"
                                "# left-handed\n"
                                "jump = space\n"
                                "pad dive = b\n";
    writeWholeFile(dir.file("settings"), written);
    loadSettings();
    ControlBindings chosen = controlBindings();
    EXPECT_EQ(padButtonInForce(chosen, ActionDive), PadB);
    bindKey(chosen, ActionDive, "x");
    chooseControls(chosen);
    saveSettings();
    // The saved file means what the written one did, but for dive's key; how the game lays its
    // own lines out is its own business.
    const SettingsParse before = parseSettingsText(written, Settings{});
    const SettingsParse after = parseSettingsText(readWholeFile(dir.file("settings")), Settings{});
    EXPECT_EQ(after.problemCount, 0) << after.firstProblem;
    EXPECT_TRUE(after.settings == before.settings);
    EXPECT_EQ(after.foreignLines, before.foreignLines);
    EXPECT_EQ(after.foreignControlLines, before.foreignControlLines);
    EXPECT_EQ(keysInForce(after.controls, ActionDive), Keys{"x"});
    EXPECT_EQ(padButtonInForce(after.controls, ActionDive), PadB);
    for (int32_t row = 0; row < controlActionTable.count; ++row) {
        const auto action = static_cast<ControlAction>(row);
        if (action == ActionDive)
            continue;
        EXPECT_EQ(keysInForce(after.controls, action), keysInForce(before.controls, action))
            << controlActionTable.rows[row].name;
    }
    chooseControls(ControlBindings{});
    loadSettings();
    EXPECT_EQ(keysInForce(controlBindings(), ActionDive), Keys{"x"});
    chooseControls(ControlBindings{});
    setSettingsPath(previous);
}

} // namespace
