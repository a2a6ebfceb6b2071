// The controls screen's choices through real key events: a modifier is bound only when let go
// alone (so Left Alt+F4 quits and binds nothing), and no order of choices leaves start, back or
// the controls without a key that reaches them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app_fixture.h"
#include "support/test_support.h"

namespace {

struct KeyStroke {
    Uint8 type; // SDL_KEYDOWN or SDL_KEYUP
    SDLKey key;
    SDLMod mod;
};

struct ControlsScreen : FreshBindings {
    static void press(SDLKey key) { pressAndRelease(key); }
    // The first key the action answers to now.
    static void pressKeyOf(ControlAction action)
    {
        const std::vector<std::string> keys = keysInForce(controlBindings(), action);
        ASSERT_FALSE(keys.empty()) << actionInfo(action).name;
        press(static_cast<SDLKey>(sdlKeyNamed(keys.front())));
    }
    // From the title: the controls screen, the cursor on the action's line, its capture begun.
    static void beginCapture(ControlAction action)
    {
        if (world.run.gameState != StateControls)
            pressKeyOf(ActionControls);
        ASSERT_EQ(world.run.gameState, StateControls);
        while (shell.controls.row != action)
            pressKeyOf(ActionDown);
        pressKeyOf(ActionStart);
        ASSERT_TRUE(shell.controls.capturing);
    }
    std::string savedFile() const { return readWholeFile(dir.file(SettingsFileName)); }
};

struct CaptureCase {
    const char *what;
    std::vector<KeyStroke> strokes;
    std::vector<std::string> upKeys; // after the strokes
    bool quits;
};

const CaptureCase captureCases[] = {
    {"left alt then f4 quits and binds nothing",
     {{SDL_KEYDOWN, SDLK_LALT, KMOD_NONE}, {SDL_KEYDOWN, SDLK_F4, KMOD_LALT}},
     {"up"},
     true},
    {"left alt let go alone is bound",
     {{SDL_KEYDOWN, SDLK_LALT, KMOD_NONE}, {SDL_KEYUP, SDLK_LALT, KMOD_NONE}},
     {"left alt"},
     false},
    {"right ctrl let go alone is bound",
     {{SDL_KEYDOWN, SDLK_RCTRL, KMOD_NONE}, {SDL_KEYUP, SDLK_RCTRL, KMOD_NONE}},
     {"right ctrl"},
     false},
    {"shift with a letter binds the letter",
     {{SDL_KEYDOWN, SDLK_LSHIFT, KMOD_NONE},
      {SDL_KEYDOWN, SDLK_x, KMOD_LSHIFT},
      {SDL_KEYUP, SDLK_x, KMOD_LSHIFT},
      {SDL_KEYUP, SDLK_LSHIFT, KMOD_NONE}},
     {"x"},
     false},
    {"a plain key", {{SDL_KEYDOWN, SDLK_x, KMOD_NONE}}, {"x"}, false},
};

class Capture : public ControlsScreen, public ::testing::WithParamInterface<CaptureCase> {};

TEST_P(Capture, AModifierIsBoundOnlyWhenLetGoAlone)
{
    const CaptureCase &c = GetParam();
    beginCapture(ActionUp);
    for (const KeyStroke &stroke : c.strokes)
        takeEvent(keyEvent(stroke.type, stroke.key, stroke.mod));
    EXPECT_EQ(world.run.quitRequested, c.quits);
    EXPECT_EQ(keysInForce(controlBindings(), ActionUp), c.upKeys);
    if (c.quits) {
        EXPECT_EQ(savedFile().find("up ="), std::string::npos) << savedFile();
    } else {
        EXPECT_NE(savedFile().find("up = " + c.upKeys.front()), std::string::npos) << savedFile();
    }
}

INSTANTIATE_TEST_SUITE_P(ControlsScreen, Capture, ::testing::ValuesIn(captureCases),
                         [](const ::testing::TestParamInfo<CaptureCase> &info) {
                             return caseName(info.param.what);
                         });

struct StrandCase {
    const char *what;
    std::vector<std::pair<ControlAction, SDLKey>> choices;
    bool lastRefused;
};

const StrandCase strandCases[] = {
    {"start shares p with pause, then dive takes p",
     {{ActionStart, SDLK_p}, {ActionDive, SDLK_p}},
     false},
    {"pause shares enter with start, then dive takes enter",
     {{ActionPause, SDLK_RETURN}, {ActionDive, SDLK_RETURN}},
     true},
    {"up takes escape", {{ActionUp, SDLK_ESCAPE}}, false}, // Escape cancels: nothing changes
    {"down takes c", {{ActionDown, SDLK_c}}, false},
};

class Stranding : public ControlsScreen, public ::testing::WithParamInterface<StrandCase> {};

// Whatever was chosen, a key still reaches start (from the title) and back and the controls.
TEST_P(Stranding, StartBackAndTheControlsKeepAKey)
{
    const StrandCase &c = GetParam();
    for (const auto &[action, key] : c.choices) {
        beginCapture(action);
        press(key);
    }
    EXPECT_EQ(!controlsScreenView().refusal.empty(), c.lastRefused);
    if (c.lastRefused) {
        EXPECT_NE(controlsScreenView().refusal.find("start"), std::string::npos)
            << controlsScreenView().refusal;
    }
    EXPECT_EQ(vitalActionWithoutKey(controlBindings()), -1);
    // Back to the title by back's keys, then into the controls and out again, then a game.
    for (const ControlAction vital : {ActionBack, ActionControls, ActionBack, ActionStart})
        pressKeyOf(vital);
    EXPECT_EQ(world.run.gameState, StatePlaying);
}

INSTANTIATE_TEST_SUITE_P(ControlsScreen, Stranding, ::testing::ValuesIn(strandCases),
                         [](const ::testing::TestParamInfo<StrandCase> &info) {
                             return caseName(info.param.what);
                         });

} // namespace

// The last line steps the sharing choice through every word the settings file knows, saved at
// once, and takes no key.
TEST_F(ControlsScreen, TheLastLineStepsTheSharingChoice)
{
    pressKeyOf(ActionControls);
    ASSERT_EQ(world.run.gameState, StateControls);
    const ControlsView first = controlsScreenView();
    const int32_t last = static_cast<int32_t>(first.lines.size()) - 1;
    pressKeyOf(ActionUp); // round from the first line to the last
    ASSERT_EQ(shell.controls.row, last);
    for (int32_t step = 1; step <= ShareChoiceCount; ++step) {
        const ShareChoice before = settings.share;
        pressKeyOf(ActionStart);
        EXPECT_FALSE(shell.controls.capturing);
        EXPECT_NE(settings.share, before);
        EXPECT_EQ(controlsScreenView().lines[static_cast<size_t>(last)].keys,
                  std::vector<std::string>{shareChoiceName(settings.share)});
        EXPECT_EQ(parseSettingsText(savedFile(), Settings{}).settings.share, settings.share)
            << savedFile();
    }
    EXPECT_EQ(settings.share, Settings{}.share) << "round to where it began";
}
