// The gamepad through SDL 1.2's real joystick events: a virtual pad made in SDL 2, the library
// under sdl12-compat, moved and pressed there, its events read from the SDL 1.2 queue and
// handed to the game's event handler.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "store/store.h"
#include "support/test_support.h"
#include "window_fixture.h"

namespace {

// The few SDL 2 calls the test needs, looked up in the very library sdl12-compat loads, so that
// the pad made here is one the game's SDL 1.2 lists.
struct Sdl2 {
    void *library = nullptr;
    int (*init)(uint32_t flags) = nullptr;
    const char *(*getError)() = nullptr;
    int (*attachVirtual)(int type, int axes, int buttons, int hats) = nullptr;
    int (*detachVirtual)(int deviceIndex) = nullptr;
    void *(*open)(int deviceIndex) = nullptr;
    void (*close)(void *joystick) = nullptr;
    int (*setAxis)(void *joystick, int axis, int16_t value) = nullptr;
    int (*setButton)(void *joystick, int button, uint8_t value) = nullptr;
    int (*setHat)(void *joystick, int hat, uint8_t value) = nullptr;
};

constexpr uint32_t Sdl2InitJoystick = 0x200u;
constexpr int Sdl2GameControllerType = 1;
// The virtual pad: an XInput-style controller's two sticks and two triggers, eleven buttons,
// one d-pad.
constexpr int PadAxes = 6, PadButtons = 11, PadHats = 1;
constexpr int16_t StickFull = 32767;

template <typename Function>
bool lookUp(void *library, const char *name, Function &into)
{
    into = reinterpret_cast<Function>(dlsym(library, name));
    return into != nullptr;
}

Sdl2 loadSdl2()
{
    Sdl2 sdl;
    sdl.library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!sdl.library)
        return sdl;
    const bool complete = lookUp(sdl.library, "SDL_Init", sdl.init) &&
                          lookUp(sdl.library, "SDL_GetError", sdl.getError) &&
                          lookUp(sdl.library, "SDL_JoystickAttachVirtual", sdl.attachVirtual) &&
                          lookUp(sdl.library, "SDL_JoystickDetachVirtual", sdl.detachVirtual) &&
                          lookUp(sdl.library, "SDL_JoystickOpen", sdl.open) &&
                          lookUp(sdl.library, "SDL_JoystickClose", sdl.close) &&
                          lookUp(sdl.library, "SDL_JoystickSetVirtualAxis", sdl.setAxis) &&
                          lookUp(sdl.library, "SDL_JoystickSetVirtualButton", sdl.setButton) &&
                          lookUp(sdl.library, "SDL_JoystickSetVirtualHat", sdl.setHat);
    if (!complete)
        sdl.library = nullptr;
    return sdl;
}

Sdl2 sdl2;
int padIndex = -1;
void *pad = nullptr;

std::vector<SoundCue> heardCues;
void hearCue(SoundCue cue) { heardCues.push_back(cue); }

void attachPad()
{
    ASSERT_EQ(sdl2.init(Sdl2InitJoystick), 0) << sdl2.getError();
    padIndex = sdl2.attachVirtual(Sdl2GameControllerType, PadAxes, PadButtons, PadHats);
    ASSERT_GE(padIndex, 0) << sdl2.getError();
    pad = sdl2.open(padIndex);
    ASSERT_NE(pad, nullptr) << sdl2.getError();
}

void detachPad()
{
    if (pad)
        sdl2.close(pad);
    if (padIndex >= 0)
        sdl2.detachVirtual(padIndex);
    pad = nullptr;
    padIndex = -1;
}

// SDL 2 reads the virtual pad when the SDL 1.2 queue is polled; a few rounds let every move of
// the step reach the game.
// Only the pad's own events: the test X server, shared with other tests, may move the focus
// meanwhile, and a window that loses the focus pauses its game.
void deliverPadEvents()
{
    for (int round = 0; round < 4; ++round) {
        SDL_PumpEvents();
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_JOYEVENTMASK) > 0)
            takeEvent(event);
        SDL_Delay(1);
    }
}

void setAxis(int axis, int16_t value)
{
    sdl2.setAxis(pad, axis, value);
    deliverPadEvents();
}

void setHat(uint8_t value)
{
    sdl2.setHat(pad, 0, value);
    deliverPadEvents();
}

// The pad's d-pad pressed and let go, as a player steps through a name.
void tapHat(uint8_t value)
{
    setHat(value);
    setHat(SDL_HAT_CENTERED);
}

void pushButton(int button)
{
    sdl2.setButton(pad, button, 1);
    deliverPadEvents();
    sdl2.setButton(pad, button, 0);
    deliverPadEvents();
}

class Gamepad : public ::testing::Test {
protected:
    // SDL 2 passes a pad's moves on only to a focused window unless told otherwise; the test
    // is about the moves, not about which window the test's X server focuses.
    static void SetUpTestSuite()
    {
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        sdl2 = loadSdl2();
    }

    void SetUp() override
    {
        ASSERT_NE(sdl2.library, nullptr)
            << "libSDL2-2.0.so.0 with virtual joysticks (SDL 2.0.14 or later)";
        attachPad();
        openGameWindow();
        // The game's joystick part starts after the pad exists, as it does for a pad plugged
        // in before the game starts.
        stopGamepad();
        startGamepad();
        ASSERT_TRUE(gamepadOpen());
        ASSERT_STREQ(SDL_JoystickName(0), "Virtual Controller") << "a real pad is plugged in";
        dropQueuedEvents();
        resetShell();
        heardCues.clear();
        soundSink = SoundSink{hearCue};
    }

    void TearDown() override
    {
        soundSink = SoundSink{nullptr};
        stopGamepad();
        detachPad();
    }
};

struct Held {
    bool up;
    bool down;
    bool left;
    bool right;
};

::testing::AssertionResult heldAre(const Held &expected)
{
    if (world.run.upHeld == expected.up && world.run.downHeld == expected.down &&
        world.run.leftHeld == expected.left && world.run.rightHeld == expected.right)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "held up " << world.run.upHeld << " down " << world.run.downHeld << " left "
           << world.run.leftHeld << " right " << world.run.rightHeld;
}

struct StickCase {
    int16_t x;
    int16_t y;
    Held held;
};

TEST_F(Gamepad, LeftStickSwimsOutsideTheDeadZone)
{
    world.run.gameState = StatePlaying;
    const StickCase cases[] = {
        {0, -StickFull, {true, false, false, false}},
        {0, StickFull, {false, true, false, false}},
        {-StickFull, 0, {false, false, true, false}},
        {StickFull, 0, {false, false, false, true}},
        {20000, -20000, {true, false, false, true}},
        {-20000, 20000, {false, true, true, false}},
        {-PadStickDeadZone, PadStickDeadZone, {false, false, false, false}},
        {-PadStickDeadZone - 1, PadStickDeadZone + 1, {false, true, true, false}},
        {0, 0, {false, false, false, false}},
    };
    for (const StickCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.x << ", " << c.y);
        setAxis(PadStickAxisX, c.x);
        setAxis(PadStickAxisY, c.y);
        EXPECT_TRUE(heldAre(c.held));
    }
}

struct HatCase {
    uint8_t value;
    Held held;
};

TEST_F(Gamepad, DpadSwimsAndLetsGo)
{
    world.run.gameState = StatePlaying;
    const HatCase cases[] = {
        {SDL_HAT_UP, {true, false, false, false}},
        {SDL_HAT_RIGHTUP, {true, false, false, true}},
        {SDL_HAT_RIGHT, {false, false, false, true}},
        {SDL_HAT_RIGHTDOWN, {false, true, false, true}},
        {SDL_HAT_DOWN, {false, true, false, false}},
        {SDL_HAT_LEFTDOWN, {false, true, true, false}},
        {SDL_HAT_LEFT, {false, false, true, false}},
        {SDL_HAT_LEFTUP, {true, false, true, false}},
        {SDL_HAT_CENTERED, {false, false, false, false}},
    };
    for (const HatCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "hat " << int(c.value));
        setHat(c.value);
        EXPECT_TRUE(heldAre(c.held));
    }
}

// The d-pad and the stick are one set of arrows: letting go of one while the other still
// points keeps the crocodile swimming.
TEST_F(Gamepad, DpadAndStickHoldTogether)
{
    world.run.gameState = StatePlaying;
    setHat(SDL_HAT_UP);
    setAxis(PadStickAxisY, -StickFull);
    setHat(SDL_HAT_CENTERED);
    EXPECT_TRUE(heldAre({true, false, false, false}));
    setAxis(PadStickAxisY, 0);
    EXPECT_TRUE(heldAre({false, false, false, false}));
}

// The crocodile's track over some ticks of a known game, holding up with the given means.
std::vector<float> trackHoldingUp(void (*holdUp)(), void (*letGo)())
{
    constexpr int Ticks = 120;
    startNewGame();
    seedRandomGenerator(4242);
    holdUp();
    EXPECT_TRUE(world.run.upHeld);
    std::vector<float> track;
    for (int tick = 0; tick < Ticks; ++tick) {
        simulationTick();
        track.push_back(world.game.player.y);
    }
    letGo();
    EXPECT_FALSE(world.run.upHeld);
    return track;
}

void pressUpArrow() { takeEvent(keyEvent(SDL_KEYDOWN, SDLK_UP)); }
void releaseUpArrow() { takeEvent(keyEvent(SDL_KEYUP, SDLK_UP)); }
void pushStickUp() { setAxis(PadStickAxisY, -StickFull); }
void centreStick() { setAxis(PadStickAxisY, 0); }
void pressDpadUp() { setHat(SDL_HAT_UP); }
void centreDpad() { setHat(SDL_HAT_CENTERED); }

TEST_F(Gamepad, StickAndDpadSwimAsTheUpArrowTickForTick)
{
    const std::vector<float> byArrow = trackHoldingUp(pressUpArrow, releaseUpArrow);
    ASSERT_GT(byArrow.back(), byArrow.front()) << "the crocodile did not swim up";
    EXPECT_EQ(trackHoldingUp(pushStickUp, centreStick), byArrow);
    EXPECT_EQ(trackHoldingUp(pressDpadUp, centreDpad), byArrow);
}

struct ButtonCase {
    const char *name;
    GameState state;
    bool pausedBefore;
    int button;
    GameState to;
    bool paused;
    bool dives;
    bool quits;
};

const ButtonCase buttonCases[] = {
    {"A dives in a game", StatePlaying, false, PadDiveButton, StatePlaying, false, true, false},
    {"A dives on the title, as Right Ctrl", StateTitle, false, PadDiveButton, StateTitle, false,
     true, false},
    {"A in name entry moves on to a new letter", StateNameEntry, false, PadDiveButton,
     StateNameEntry, false, false, false},
    {"Start on the title starts a game", StateTitle, false, PadStartButton, StatePlaying, false,
     false, false},
    {"Start on the score list starts a game", StateScoreList, false, PadStartButton, StatePlaying,
     false, false, false},
    {"Start pauses a game", StatePlaying, false, PadStartButton, StatePlaying, true, false, false},
    {"Start resumes a paused game", StatePlaying, true, PadStartButton, StatePlaying, false, false,
     false},
    {"Start in name entry confirms the name", StateNameEntry, false, PadStartButton, StateScoreList,
     false, false, false},
    {"Y on the title opens the controls", StateTitle, false, PadControlsButton, StateControls,
     false, false, false},
    {"Back leaves the controls", StateControls, false, PadBackButton, StateTitle, false, false,
     false},
    {"Back on the title quits", StateTitle, false, PadBackButton, StateTitle, false, false, true},
    {"Back leaves a game", StatePlaying, false, PadBackButton, StateTitle, false, false, false},
    {"Back leaves the score list", StateScoreList, false, PadBackButton, StateTitle, false, false,
     false},
    {"Back leaves name entry", StateNameEntry, false, PadBackButton, StateScoreList, false, false,
     false},
    {"Y does nothing", StatePlaying, false, 3, StatePlaying, false, false, false},
};

TEST_F(Gamepad, ButtonsStateByState)
{
    for (const ButtonCase &c : buttonCases) {
        SCOPED_TRACE(c.name);
        TempDir dir; // Back in name entry reads the score file of the working folder
        ScopedWorkingDir cwd(dir.path);
        resetShell();
        heardCues.clear();
        world.run.gameState = c.state;
        world.run.paused = c.pausedBefore;
        followRules(); // the screen of the state, as the loop shows it
        // A letter typed, so that a button taken for Enter would confirm the name.
        if (c.state == StateNameEntry)
            takeEvent(keyEvent(SDL_KEYDOWN, SDLK_a));
        pushButton(c.button);
        EXPECT_EQ(world.run.gameState, c.to);
        EXPECT_EQ(world.run.paused, c.paused);
        EXPECT_EQ(world.game.diving, c.dives);
        EXPECT_EQ(heardCues, c.dives ? std::vector<SoundCue>{CueDive} : std::vector<SoundCue>{});
        EXPECT_EQ(world.run.quitRequested, c.quits);
        if (c.to == StateNameEntry) {
            EXPECT_EQ(scoreBook.nameLength, c.button == PadDiveButton ? 2 : 1);
        }
    }
}

// A pad plugged in after start-up: left alone during a game, opened on the way to the title.
TEST_F(Gamepad, PadPluggedInLaterIsFoundOnTheTitle)
{
    stopGamepad();
    detachPad();
    startGamepad();
    ASSERT_FALSE(gamepadOpen());
    attachPad();
    world.run.gameState = StatePlaying;
    lookForGamepadOnTitle();
    EXPECT_FALSE(gamepadOpen());
    pushButton(PadDiveButton);
    EXPECT_FALSE(world.game.diving);
    takeEvent(keyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    ASSERT_EQ(world.run.gameState, StateTitle);
    lookForGamepadOnTitle();
    ASSERT_TRUE(gamepadOpen());
    world.run.gameState = StatePlaying;
    pushButton(PadDiveButton);
    EXPECT_TRUE(world.game.diving);
}

// A pad pulled out and plugged in again: working again from the next visit to the title.
TEST_F(Gamepad, PadPluggedInAgainWorksFromTheTitle)
{
    world.run.gameState = StatePlaying;
    lookForGamepadOnTitle();
    detachPad();
    attachPad();
    world.run.gameState = StateTitle;
    lookForGamepadOnTitle();
    ASSERT_TRUE(gamepadOpen());
    world.run.gameState = StatePlaying;
    pushButton(PadDiveButton);
    EXPECT_TRUE(world.game.diving);
}

// The controls screen from the pad: Y opens it, the d-pad moves, A picks a row and the next
// button becomes that action's, saved at once; Back returns to the title.
TEST_F(Gamepad, ControlsScreenRebindsAButtonFromThePad)
{
    TempDir dir;
    const std::string previous = settingsPath();
    setSettingsPath(dir.file(SettingsFileName));
    pushButton(PadControlsButton);
    ASSERT_EQ(world.run.gameState, StateControls);
    for (int row = 0; row < ActionDive; ++row)
        tapHat(SDL_HAT_DOWN);
    pushButton(PadDiveButton);
    EXPECT_TRUE(shell.controls.capturing);
    constexpr int PadB = 1;
    pushButton(PadB);
    EXPECT_FALSE(shell.controls.capturing);
    EXPECT_EQ(padButtonInForce(controlBindings(), ActionDive), PadB);
    EXPECT_NE(readWholeFile(dir.file(SettingsFileName)).find("\npad dive = b\n"),
              std::string::npos);
    pushButton(PadBackButton);
    EXPECT_EQ(world.run.gameState, StateTitle);
    startNewGame();
    pushButton(PadDiveButton);
    EXPECT_FALSE(world.game.diving) << "A still dives";
    pushButton(PadB);
    EXPECT_TRUE(world.game.diving);
    chooseControls(ControlBindings{});
    setSettingsPath(previous);
}

// ---- a whole game from the pad alone -------------------------------------------------------

constexpr uint32_t PadGameSeed = 7;
constexpr long LongestGameTicks = 50L * 60 * 30; // thirty minutes: far longer than any idle game

// Up steps a letter on from a; right moves on to a new letter.
void enterNameByPad(const std::string &name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        if (i > 0)
            tapHat(SDL_HAT_RIGHT);
        else
            tapHat(SDL_HAT_UP); // the first letter, an a
        for (char letter = 'a'; letter < name[i]; ++letter)
            tapHat(SDL_HAT_UP);
    }
}

// Swims up and down and dives now and then, by the pad, until the game is over.
void playToTheEndByPad()
{
    constexpr long SwimTicks = 40, DiveTicks = 230;
    const uint8_t swims[] = {SDL_HAT_UP,   SDL_HAT_CENTERED, SDL_HAT_DOWN,
                             SDL_HAT_DOWN, SDL_HAT_CENTERED, SDL_HAT_UP};
    for (long tick = 1; tick < LongestGameTicks && world.run.gameState == StatePlaying; ++tick) {
        if (tick % SwimTicks == 0)
            setHat(swims[(tick / SwimTicks) % (sizeof swims)]);
        if (tick % DiveTicks == 0)
            pushButton(PadDiveButton);
        simulationTick();
        followRules(); // as the loop does after its ticks
    }
    setHat(SDL_HAT_CENTERED);
}

TEST_F(Gamepad, AWholeGameAndANameFromThePadAlone)
{
    TempDir dir;
    setHighScorePath(dir.file("hiscores.dat"));
    resetShell();
    loadHighScores();
    pushButton(PadStartButton);
    ASSERT_EQ(world.run.gameState, StatePlaying) << "Start did not start a game";
    seedRandomGenerator(PadGameSeed);
    playToTheEndByPad();
    ASSERT_EQ(world.run.gameState, StateNameEntry)
        << "the game earned no row (score " << world.game.score << ")";
    // The player looks at the table a moment before spelling: presses in the first moment are
    // taken for the game's and spell nothing.
    for (int tick = 0; tick < 50; ++tick)
        simulationTick();
    followRules();
    enterNameByPad("bob");
    tapHat(SDL_HAT_RIGHT); // a letter too many, taken back
    tapHat(SDL_HAT_LEFT);
    pushButton(PadStartButton);

    EXPECT_EQ(world.run.gameState, StateScoreList) << "the score list shows the table";
    ASSERT_GE(scoreBook.newEntryIndex, 0);
    EXPECT_EQ(nameAsText(scoreBook.highScores.rows[scoreBook.newEntryIndex], ' '), "bob");
    const ScoreFileReading onDisk = readHighScoreFile(dir.file("hiscores.dat"));
    EXPECT_EQ(onDisk.state, ScoreFileRead);
    EXPECT_EQ(nameAsText(onDisk.table.rows[0], ' '), "bob");
    EXPECT_EQ(onDisk.table.rows[0].score, world.game.score);
    setHighScorePath("hiscores.dat");
}

} // namespace
