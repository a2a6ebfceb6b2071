// An action and a screen the game does not have, added the way a new one is: one row in a copy
// of each table and a module of their own. Nothing else of the game knows their names, yet the
// action binds, shows on the controls screen and acts, and the screen comes up, answers its
// keys and draws.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_fixture.h"
#include "window_fixture.h"

namespace {

constexpr ControlAction GongAction = ActionCount;
constexpr ScreenId GongScreen = ScreenCount;
constexpr GLubyte GongColour[3] = {255, 0, 255};

int gongsRung = 0;

// The action's handler: from the title it opens its screen.
void openGongScreen() { switchScreen(GongScreen); }

// The screen's module: the gong rings on its own action, back returns to the title.
bool actOnGong(ControlAction action, InputSource)
{
    if (action == GongAction) {
        ++gongsRung;
        return true;
    }
    if (action == ActionBack) {
        switchScreen(ScreenTitle);
        return true;
    }
    return false;
}

// The screen's drawing: one magenta panel over the river.
void drawGong(const World &)
{
    glColor3ub(GongColour[0], GongColour[1], GongColour[2]);
    glBegin(GL_QUADS);
    glVertex3f(-2.0f, -2.0f, 0.0f);
    glVertex3f(2.0f, -2.0f, 0.0f);
    glVertex3f(2.0f, 2.0f, 0.0f);
    glVertex3f(-2.0f, 2.0f, 0.0f);
    glEnd();
}

// A function key none of the game's actions holds: the gong's default meets no other key.
const char *freeFunctionKey()
{
    static const std::string found = [] {
        for (int f = 1; f <= 15; ++f) {
            const std::string name = "f" + std::to_string(f);
            bool held = false;
            for (const ControlActionInfo &row : actionRows)
                for (const char *key : row.defaultKeys)
                    held = held || (key && name == key);
            if (!held)
                return name;
        }
        return std::string();
    }();
    return found.c_str();
}

const ControlActionInfo gongRow = {
    .name = "gong",
    .defaultKeys = {freeFunctionKey()},
    .defaultPadButton = NoPadButton,
    .screens = onScreen(ScreenTitle) | (1u << GongScreen),
    .run = openGongScreen,
};

const ScreenInfo gongScreenRow = {
    .name = "gong",
    .state = StateTitle, // the river flows behind it as behind the title
    .enter = nullptr,
    .act = actOnGong,
    .takeKey = nullptr,
    .takeButton = nullptr,
    .draw = drawGong,
};

// The game's actions and screens and the gong's are in force for the record's lifetime.
struct ScopedGong {
    std::vector<ControlActionInfo> actions;
    std::vector<ScreenInfo> screens;
    ScopedGong()
        : actions(actionRows, actionRows + ActionCount),
          screens(screenRows, screenRows + ScreenCount)
    {
        actions.push_back(gongRow);
        screens.push_back(gongScreenRow);
        controlActionTable =
            ControlActionTable{actions.data(), static_cast<int32_t>(actions.size())};
        shell.screens.table = ScreenTable{screens.data(), static_cast<int32_t>(screens.size())};
    }
    ~ScopedGong()
    {
        useGameActions();
        shell.screens.table = ScreenTable{screenRows, ScreenCount};
    }
    ScopedGong(const ScopedGong &) = delete;
    ScopedGong &operator=(const ScopedGong &) = delete;
};

struct NewScreen : FreshBindings {
    void SetUp() override
    {
        FreshBindings::SetUp();
        gongsRung = 0;
    }
    static void press(SDLKey key) { pressAndRelease(key); }
};

TEST_F(NewScreen, TheActionBindsAndShowsOnTheControlsScreen)
{
    ScopedGong gong;
    EXPECT_EQ(keysInForce(controlBindings(), GongAction),
              std::vector<std::string>{freeFunctionKey()});
    const SettingsParse parse = parseSettingsText("[controls]\ngong = [5]\n", Settings{});
    EXPECT_EQ(parse.problemCount, 0) << parse.firstProblem;
    chooseControls(parse.controls);
    EXPECT_EQ(controlsText(controlBindings(), {}), "[controls]\ngong = [5]\n");

    press(SDLK_c);
    ASSERT_EQ(world.run.gameState, StateControls);
    const ControlsView view = controlsScreenView();
    ASSERT_EQ(view.lines.size(), static_cast<size_t>(ActionCount + 3))
        << "its line, reset and sharing";
    EXPECT_EQ(view.lines[GongAction].action, "gong");
    EXPECT_EQ(view.lines[GongAction].keys, std::vector<std::string>{"[5]"});

    // Chosen on the controls screen like any other line (keypad keys are no game's defaults).
    for (int line = 0; line < GongAction; ++line)
        press(SDLK_DOWN);
    press(SDLK_RETURN);
    press(SDLK_KP6);
    EXPECT_EQ(keysInForce(controlBindings(), GongAction), std::vector<std::string>{"[6]"});
    EXPECT_NE(readWholeFile(dir.file(SettingsFileName)).find("gong = [6]"), std::string::npos);
}

TEST_F(NewScreen, TheScreenIsReachedAnswersItsKeysAndDraws)
{
    ScopedGong gong;
    const SDLKey gongKey = static_cast<SDLKey>(sdlKeyNamed(freeFunctionKey()));
    ASSERT_NE(gongKey, SDLK_UNKNOWN);
    press(gongKey);
    ASSERT_EQ(shell.screens.current, GongScreen);
    EXPECT_STREQ(currentScreen().name, "gong");
    EXPECT_EQ(world.run.gameState, StateTitle);
    press(gongKey);
    press(gongKey);
    EXPECT_EQ(gongsRung, 2);
    press(SDLK_RETURN); // start does not act on this screen: no game starts behind it
    EXPECT_EQ(world.run.gameState, StateTitle);

    openGameWindow();
    glClear(GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    drawFrame();
    glPopMatrix();
    glFinish();
    GLubyte centre[3] = {};
    glReadPixels(shell.screen.videoSurface->w / 2, shell.screen.videoSurface->h / 2, 1, 1, GL_RGB,
                 GL_UNSIGNED_BYTE, centre);
    EXPECT_EQ(std::vector<GLubyte>(centre, centre + 3),
              std::vector<GLubyte>(GongColour, GongColour + 3));

    press(SDLK_ESCAPE);
    EXPECT_EQ(shell.screens.current, ScreenTitle);
    EXPECT_FALSE(world.run.quitRequested) << "back left the gong, it did not quit the title";
    press(gongKey);
    EXPECT_EQ(shell.screens.current, GongScreen) << "reached again from the title";
}

} // namespace
