// The player's bindings followed from the settings file's text through a real SDL key event
// into what the game does: for each (bindings, screen, key), the one thing that happens.
#include <gtest/gtest.h>

#include <string>

#include "app_fixture.h"
#include "audio/audio.h"
#include "store/store.h"
#include "support/test_support.h"

namespace {

// The one visible result a key press is judged by. effectSince picks it from the difference
// between two snapshots, and effectNames is indexed by it, so the two must stay in the same order.
enum Effect {
    EffectNothing,
    EffectDives,
    EffectPauses,
    EffectStarts,
    EffectGoesBack,
    EffectSwimsUp,
    EffectTypes,
    EffectConfirms,
    EffectMutes,
    EffectLouder,
    EffectOpensControls,
    EffectShowsScores,
    EffectQuits,
};

// Compared as strings in the test, so a failure names both effects in words rather than as
// numbers.
const char *const effectNames[] = {
    "nothing", "dives",    "pauses", "starts", "goes back",          "swims up",
    "types",   "confirms", "mutes",  "louder", "opens the controls", "shows the scores",
    "quits"};

// The volume each case starts from, so that a rise caused by the key can be seen against it.
constexpr int32_t StartVolume = 5;

// One case: a [controls] part, the screen the game is on, one key with its modifiers, and what
// must follow. An empty warning is found in any text, so for those cases the test also demands
// that nothing at all was said.
struct BindingCase {
    const char *what;
    const char *controls; // the lines of the settings file's [controls] part
    GameState state;
    SDLKey key;
    SDLMod mod;
    Effect effect;
    const char *warning; // on standard error; "" for none
};

// In the pair of cases where two actions take one key, the later pause line is refused. x then
// dives, and p still pauses because pause keeps its default keys.
const BindingCase bindingCases[] = {
    // The defaults, as the game always had them.
    {"right ctrl dives", "", StatePlaying, SDLK_RCTRL, KMOD_NONE, EffectDives, ""},
    {"space dives in a game", "", StatePlaying, SDLK_SPACE, KMOD_NONE, EffectDives, ""},
    // A key does what its action does: Space dives wherever Right Ctrl does, rebound or not.
    {"space dives on the title as right ctrl", "", StateTitle, SDLK_SPACE, KMOD_NONE, EffectDives,
     ""},
    {"p pauses", "", StatePlaying, SDLK_p, KMOD_NONE, EffectPauses, ""},
    {"enter starts", "", StateTitle, SDLK_RETURN, KMOD_NONE, EffectStarts, ""},
    {"c opens the controls", "", StateTitle, SDLK_c, KMOD_NONE, EffectOpensControls, ""},
    {"s shows the scores from the title", "", StateTitle, SDLK_s, KMOD_NONE, EffectShowsScores, ""},
    {"s does nothing in a game", "", StatePlaying, SDLK_s, KMOD_NONE, EffectNothing, ""},
    {"s types in name entry", "", StateNameEntry, SDLK_s, KMOD_NONE, EffectTypes, ""},
    {"scores rebound to h", "scores = h", StateTitle, SDLK_h, KMOD_NONE, EffectShowsScores, ""},
    {"m mutes", "", StatePlaying, SDLK_m, KMOD_NONE, EffectMutes, ""},
    {"m types in name entry", "", StateNameEntry, SDLK_m, KMOD_NONE, EffectTypes, ""},
    {"enter confirms a name", "", StateNameEntry, SDLK_RETURN, KMOD_NONE, EffectConfirms, ""},
    // A rebound action: the new key everywhere, the defaults nowhere.
    {"x dives", "dive = x", StatePlaying, SDLK_x, KMOD_NONE, EffectDives, ""},
    {"x dives on the title too", "dive = x", StateTitle, SDLK_x, KMOD_NONE, EffectDives, ""},
    {"right ctrl no longer dives", "dive = x", StatePlaying, SDLK_RCTRL, KMOD_NONE, EffectNothing,
     ""},
    {"nor on the title", "dive = x", StateTitle, SDLK_RCTRL, KMOD_NONE, EffectNothing, ""},
    {"space no longer dives", "dive = x", StatePlaying, SDLK_SPACE, KMOD_NONE, EffectNothing, ""},
    {"w swims up", "up = w", StatePlaying, SDLK_w, KMOD_NONE, EffectSwimsUp, ""},
    {"the up arrow no longer does", "up = w", StatePlaying, SDLK_UP, KMOD_NONE, EffectNothing, ""},
    {"f1 pauses", "pause = f1", StatePlaying, SDLK_F1, KMOD_NONE, EffectPauses, ""},
    {"p no longer pauses", "pause = f1", StatePlaying, SDLK_p, KMOD_NONE, EffectNothing, ""},
    {"s starts", "start = s", StateScoreList, SDLK_s, KMOD_NONE, EffectStarts, ""},
    {"enter no longer starts", "start = s", StateTitle, SDLK_RETURN, KMOD_NONE, EffectNothing, ""},
    {"q goes back", "back = q", StatePlaying, SDLK_q, KMOD_NONE, EffectGoesBack, ""},
    {"escape no longer goes back", "back = q", StatePlaying, SDLK_ESCAPE, KMOD_NONE, EffectNothing,
     ""},
    {"escape no longer quits", "back = q", StateTitle, SDLK_ESCAPE, KMOD_NONE, EffectNothing, ""},
    {"u turns it up", "volume up = u", StatePlaying, SDLK_u, KMOD_NONE, EffectLouder, ""},
    {"+ no longer does", "volume up = u", StatePlaying, SDLK_PLUS, KMOD_NONE, EffectNothing, ""},
    {"f3 opens the controls", "controls = f3", StateTitle, SDLK_F3, KMOD_NONE, EffectOpensControls,
     ""},
    {"c no longer does", "controls = f3", StateTitle, SDLK_c, KMOD_NONE, EffectNothing, ""},
    {"enter may pause as well as start", "pause = return", StatePlaying, SDLK_RETURN, KMOD_NONE,
     EffectPauses, ""},
    {"and still starts on the title", "pause = return", StateTitle, SDLK_RETURN, KMOD_NONE,
     EffectStarts, ""},
    // Name entry types letters, Space and Backspace whatever the bindings.
    {"x types in name entry", "dive = x", StateNameEntry, SDLK_x, KMOD_NONE, EffectTypes, ""},
    {"space types in name entry", "pause = space", StateNameEntry, SDLK_SPACE, KMOD_NONE,
     EffectTypes, ""},
    {"backspace takes a letter back", "back = backspace", StateNameEntry, SDLK_BACKSPACE, KMOD_NONE,
     EffectTypes, ""},
    {"f2 confirms a name", "start = f2", StateNameEntry, SDLK_F2, KMOD_NONE, EffectConfirms, ""},
    {"enter no longer confirms", "start = f2", StateNameEntry, SDLK_RETURN, KMOD_NONE,
     EffectNothing, ""},
    {"start on a letter: enter still confirms", "start = s", StateNameEntry, SDLK_RETURN, KMOD_NONE,
     EffectConfirms, ""},
    {"and the letter types", "start = s", StateNameEntry, SDLK_s, KMOD_NONE, EffectTypes, ""},
    {"a chosen sound key works in name entry", "mute = f9", StateNameEntry, SDLK_F9, KMOD_NONE,
     EffectMutes, ""},
    // Left Alt+F4 always quits.
    {"left alt f4 quits though f4 dives", "dive = f4", StatePlaying, SDLK_F4, KMOD_LALT,
     EffectQuits, ""},
    {"f4 alone dives", "dive = f4", StatePlaying, SDLK_F4, KMOD_NONE, EffectDives, ""},
    {"left alt f4 quits in name entry", "", StateNameEntry, SDLK_F4, KMOD_LALT, EffectQuits, ""},
    // What the file gets wrong costs only its own line.
    {"an unknown name keeps the defaults", "dive = banana", StatePlaying, SDLK_RCTRL, KMOD_NONE,
     EffectDives, "no key is named \"banana\"; dive keeps its default keys"},
    {"a known name beside it is dropped too", "dive = x, banana", StatePlaying, SDLK_x, KMOD_NONE,
     EffectNothing, "no key is named \"banana\""},
    {"two actions on one key: the later line loses", "dive = x\npause = x", StatePlaying, SDLK_x,
     KMOD_NONE, EffectDives, ""},
    {"and keeps its defaults", "dive = x\npause = x", StatePlaying, SDLK_p, KMOD_NONE, EffectPauses,
     ""},
    {"a later line's key beats a default", "pause = space", StatePlaying, SDLK_SPACE, KMOD_NONE,
     EffectPauses, ""},
    {"names in capitals", "dive = X", StatePlaying, SDLK_x, KMOD_NONE, EffectDives, ""},
    {"a punctuation key", "dive = ,", StatePlaying, SDLK_COMMA, KMOD_NONE, EffectDives, ""},
    {"the hash key is no comment here", "dive = #", StatePlaying, SDLK_HASH, KMOD_NONE, EffectDives,
     ""},
    {"the equals key in the value", "dive = =", StatePlaying, SDLK_EQUALS, KMOD_NONE, EffectDives,
     ""},
};

// The values that some effect changes. A field that no listed effect touches would go unseen by
// effectSince.
struct Snapshot {
    GameState state;
    bool paused;
    bool diving;
    bool upHeld;
    bool quit;
    int32_t nameLength;
    bool muted;
    int32_t volume;
};

Snapshot snapshot()
{
    return Snapshot{world.run.gameState, world.run.paused,        world.game.diving,
                    world.run.upHeld,    world.run.quitRequested, scoreBook.nameLength,
                    settings.muted,      settings.volumeTenths};
}

// Quitting is checked first, because a quit may change the state too. Next, any change of state
// chooses between starting, the controls, the scores and going back. Otherwise the first flag that
// differs decides, in order. Only a rise in volume counts, so a key that turns the sound down
// reads as nothing.
Effect effectSince(const Snapshot &before)
{
    const Snapshot after = snapshot();
    if (after.quit)
        return EffectQuits;
    if (after.state != before.state) {
        switch (after.state) {
        case StatePlaying: return EffectStarts;
        case StateControls: return EffectOpensControls;
        // Reaching the score list from the title means the scores were shown. Reaching it from
        // name entry means a name was confirmed only when row 0 now holds one: Enter after typing
        // 'a' confirms, while Escape leaves the row nameless.
        case StateScoreList:
            if (before.state == StateTitle)
                return EffectShowsScores;
            // A confirmed name is in the table; a name entry left with Escape has none.
            return nameAsText(scoreBook.highScores.rows[0], ' ').empty() ? EffectGoesBack
                                                                         : EffectConfirms;
        // Any other new state, such as the title, is taken as going back.
        default: return EffectGoesBack;
        }
    }
    if (after.diving != before.diving)
        return EffectDives;
    if (after.paused != before.paused)
        return EffectPauses;
    if (after.upHeld != before.upHeld)
        return EffectSwimsUp;
    if (after.nameLength != before.nameLength)
        return EffectTypes;
    if (after.muted != before.muted)
        return EffectMutes;
    if (after.volume > before.volume)
        return EffectLouder;
    return EffectNothing;
}

// Each case changes the global bindings and the settings path, so both are put back after every
// test whatever it chose.
struct Controls : ::testing::Test {
    std::string previousPath = settingsPath();
    void TearDown() override
    {
        chooseControls(ControlBindings{});
        setSettingsPath(previousPath);
    }
};

class KeyOnScreen : public Controls, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(KeyOnScreen, DoesWhatTheBindingsSay)
{
    const BindingCase &c = GetParam();
    SCOPED_TRACE(testing::Message() << "[" << c.controls << "]");
    TempDir dir;
    ScopedWorkingDir inDir(dir.path); // where name entry saves the table
    // The settings file points into the test's own folder, so a save made while the controls
    // change never reaches the player's file.
    setSettingsPath(dir.file(SettingsFileName));
    const SettingsParse parse =
        parseSettingsText(std::string("[controls]\n") + c.controls + "\n", Settings{});
    chooseControls(parse.controls);
    // Standard error is captured around checkControlNames alone, so only what the bindings
    // themselves say is matched against the case's warning.
    testing::internal::CaptureStderr();
    checkControlNames();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.warning), std::string::npos) << said;
    if (*c.warning == '\0') {
        EXPECT_EQ(said, "");
    }

    resetShell();
    // Known sound settings, so that mute and volume changes are measured from the same start in
    // every case.
    settings = Settings{false, StartVolume, false};
    world.run.gameState = c.state;
    // Name entry needs a row to name: row 0 gets a score, and one letter is typed so that a
    // confirming key has a name to put in the table.
    if (c.state == StateNameEntry) {
        scoreBook.highScores.rows[0].score = 100;
        pressKey('a', 0u); // a letter typed, so that Enter has a name to confirm
    }
    followRules(); // as the loop does once the rules moved
    const Snapshot before = snapshot();
    // Only the key press is judged, and before the release, because letting go clears what a press
    // holds, such as upHeld.
    takeEvent(keyEvent(SDL_KEYDOWN, c.key, c.mod));
    const Effect effect = effectSince(before);
    EXPECT_STREQ(effectNames[effect], effectNames[c.effect]);
    takeEvent(keyEvent(SDL_KEYUP, c.key, c.mod));
    EXPECT_FALSE(world.run.upHeld) << "a key let go holds nothing";
}

// caseName turns each case's words into the test's name, so a failing case is reported by what it
// describes.
INSTANTIATE_TEST_SUITE_P(Controls, KeyOnScreen, ::testing::ValuesIn(bindingCases),
                         [](const ::testing::TestParamInfo<BindingCase> &info) {
                             return caseName(info.param.what);
                         });

// The file's part says which line lost, once, and the rest of the part stands.
TEST_F(Controls, ALineThatTakesATakenKeyIsSaid)
{
    const SettingsParse parse =
        parseSettingsText("[controls]\ndive = x\npause = x\nup = w\n", Settings{});
    EXPECT_EQ(parse.problemCount, 1);
    EXPECT_NE(parse.firstProblem.find("line 3: \"x\" is dive's already"), std::string::npos)
        << parse.firstProblem;
    EXPECT_EQ(keysInForce(parse.controls, ActionUp), std::vector<std::string>{"w"});
    EXPECT_FALSE(parse.controls.actions[ActionPause].keysChosen);
}

// Every name SDL gives a key leads back to that key: the table is SDL's own, walked.
TEST_F(Controls, EveryKeyNameLeadsBackToItsKey)
{
    // Walks every key SDL numbers and skips those without a name or with "unknown key". Each named
    // key must lead back to the same name. The count above 100 shows the walk met real names
    // rather than an empty table.
    int named = 0;
    for (int key = SDLK_FIRST + 1; key < SDLK_LAST; ++key) {
        const std::string name = sdlKeyName(key);
        if (name.empty() || name == "unknown key")
            continue;
        ++named;
        EXPECT_EQ(sdlKeyName(sdlKeyNamed(name)), name);
    }
    EXPECT_GT(named, 100);
    // Spellings a settings file uses, pinned to their keys: lower case, a space inside "right
    // ctrl", "[+]" for the keypad plus, and punctuation such as "," and "#" taken as names of
    // keys.
    const struct {
        const char *name;
        SDLKey key;
    } known[] = {{"right ctrl", SDLK_RCTRL}, {"x", SDLK_x},     {"space", SDLK_SPACE},
                 {"[+]", SDLK_KP_PLUS},      {"f11", SDLK_F11}, {"pause", SDLK_PAUSE},
                 {",", SDLK_COMMA},          {"#", SDLK_HASH},  {"return", SDLK_RETURN}};
    for (const auto &k : known)
        EXPECT_EQ(sdlKeyNamed(k.name), k.key) << k.name;
    // A name SDL does not give comes back as SDLK_UNKNOWN. This is what makes a line such as "dive
    // = banana" lose and keep the action's default keys.
    EXPECT_EQ(sdlKeyNamed("banana"), SDLK_UNKNOWN);
}

} // namespace
