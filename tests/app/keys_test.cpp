// The key dispatch, state by state and key by key.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "store/store.h"
#include "support/test_support.h"

namespace {

// Each cue the shell plays during a test, in order; SetUp empties it, so every test starts with
// none.
std::vector<SoundCue> heardCues;
// Installed as the sound sink's first member, so each cue the shell plays is recorded here
// instead.
void hearCue(SoundCue cue) { heardCues.push_back(cue); }

class KeyDispatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Puts the shell back to its starting state; later tests rely on that state being the
        // title, so Enter from it starts a game.
        resetShell();
        heardCues.clear();
        soundSink = SoundSink{hearCue, nullptr};
    }
    // Empties the sink so the shell stops writing into this file's vector once the test ends.
    void TearDown() override { soundSink = SoundSink{nullptr, nullptr}; }
};

// Builds a key-down event with the given modifiers and hands it straight to the shell's handler,
// as if it came from the queue.
void press(SDLKey sym, SDLMod mod = KMOD_NONE) { handleEvent(keyEvent(SDL_KEYDOWN, sym, mod)); }
// Key-up events carry no modifiers here; only the key matters on release.
void release(SDLKey sym) { handleEvent(keyEvent(SDL_KEYUP, sym)); }

struct TransitionCase {
    const char *name;
    GameState from;
    SDLKey sym;
    SDLMod mod;
    bool quits;
    GameState to;
};

// Only left Alt F4 quits, alone or with right Alt held too, and in every state. Escape quits only
// on the title; elsewhere it steps back: from play or the score list to the title, and from name
// entry to the score list. Enter starts a game from the title or the score list, and does nothing
// in play or in name entry before a letter is typed.
const TransitionCase transitions[] = {
    {"left Alt F4 on the title", StateTitle, SDLK_F4, KMOD_LALT, true, StateTitle},
    {"left Alt F4 in play", StatePlaying, SDLK_F4, KMOD_LALT, true, StatePlaying},
    {"left Alt F4 in name entry", StateNameEntry, SDLK_F4, KMOD_LALT, true, StateNameEntry},
    {"both Alts F4", StateScoreList, SDLK_F4, SDLMod(KMOD_LALT | KMOD_RALT), true, StateScoreList},
    {"right Alt F4", StateTitle, SDLK_F4, KMOD_RALT, false, StateTitle},
    {"right Alt F4 in play", StatePlaying, SDLK_F4, KMOD_RALT, false, StatePlaying},
    {"F4 alone", StateTitle, SDLK_F4, KMOD_NONE, false, StateTitle},
    {"Escape on the title", StateTitle, SDLK_ESCAPE, KMOD_NONE, true, StateTitle},
    {"Escape in play", StatePlaying, SDLK_ESCAPE, KMOD_NONE, false, StateTitle},
    {"Escape on the score list", StateScoreList, SDLK_ESCAPE, KMOD_NONE, false, StateTitle},
    {"Escape in name entry", StateNameEntry, SDLK_ESCAPE, KMOD_NONE, false, StateScoreList},
    {"Enter on the title", StateTitle, SDLK_RETURN, KMOD_NONE, false, StatePlaying},
    {"Enter on the score list", StateScoreList, SDLK_RETURN, KMOD_NONE, false, StatePlaying},
    {"Enter in play", StatePlaying, SDLK_RETURN, KMOD_NONE, false, StatePlaying},
    {"Enter in name entry with no letters", StateNameEntry, SDLK_RETURN, KMOD_NONE, false,
     StateNameEntry},
};

TEST_F(KeyDispatch, QuitAndStateTransitions)
{
    for (const TransitionCase &c : transitions) {
        SCOPED_TRACE(c.name);
        TempDir dir; // Escape in name entry reads the score file of the working folder
        ScopedWorkingDir cwd(dir.path);
        // SetUp runs once for the whole table, so each row resets the shell itself; otherwise one
        // row's quit or state would carry into the next.
        resetShell();
        gameState = c.from;
        press(c.sym, c.mod);
        EXPECT_EQ(quitRequested, c.quits);
        EXPECT_EQ(gameState, c.to);
    }
}

TEST_F(KeyDispatch, EnterDuringPlayKeepsTheGameGoing)
{
    gameState = StatePlaying;
    score = 420;
    lives = 3;
    // Enter in play must not start over: a score of 420 and 3 lives stay as they were.
    press(SDLK_RETURN);
    EXPECT_EQ(score, 420u);
    EXPECT_EQ(lives, 3);
}

TEST_F(KeyDispatch, PauseTogglesInEveryStateButNameEntry)
{
    for (GameState state : {StateTitle, StatePlaying, StateScoreList}) {
        resetShell();
        gameState = state;
        press(SDLK_PAUSE);
        EXPECT_TRUE(paused) << "state " << state;
        press(SDLK_PAUSE);
        EXPECT_FALSE(paused) << "state " << state;
    }
    resetShell();
    gameState = StateNameEntry;
    // In name entry Pause goes to the name editor, so the shell's pause stays off.
    press(SDLK_PAUSE);
    EXPECT_FALSE(paused);
}

struct ArrowCase {
    SDLKey sym;
    // Points at the shell's own held flag, so one loop covers all four arrows.
    bool *flag;
};

const ArrowCase arrows[] = {
    {SDLK_UP, &upHeld}, {SDLK_DOWN, &downHeld}, {SDLK_LEFT, &leftHeld}, {SDLK_RIGHT, &rightHeld}};

TEST_F(KeyDispatch, ArrowsSetTheirFlagsOutsideNameEntryAndClearThemEverywhere)
{
    for (const ArrowCase &arrow : arrows) {
        for (GameState state : {StateTitle, StatePlaying, StateScoreList, StateNameEntry}) {
            resetShell();
            gameState = state;
            press(arrow.sym);
            EXPECT_EQ(*arrow.flag, state != StateNameEntry)
                << "key " << arrow.sym << " state " << state;
            *arrow.flag = true;
            release(arrow.sym);
            EXPECT_FALSE(*arrow.flag) << "key " << arrow.sym << " state " << state;
        }
    }
}

TEST_F(KeyDispatch, ArrowHeldAcrossAStateChangeStaysHeld)
{
    press(SDLK_UP);
    // Up is pressed on the title and Enter starts play; the state change leaves the held flag as
    // it was.
    press(SDLK_RETURN);
    EXPECT_EQ(gameState, StatePlaying);
    EXPECT_TRUE(upHeld);
}

TEST_F(KeyDispatch, RightCtrlDivesInEveryStateButNameEntry)
{
    for (GameState state : {StateTitle, StatePlaying, StateScoreList, StateNameEntry}) {
        resetShell();
        heardCues.clear();
        gameState = state;
        // Values a dive cannot leave behind, so its reset shows: the timers go to 0, the window to
        // 1.0 and the points to 10.
        comboTimer = 0.7f;
        comboWindow = 1.5f;
        comboPoints = 40;
        press(SDLK_RCTRL);
        bool dives = state != StateNameEntry;
        EXPECT_EQ(diving, dives) << "state " << state;
        EXPECT_EQ(heardCues, dives ? std::vector<SoundCue>{CueDive} : std::vector<SoundCue>{});
        if (dives) {
            EXPECT_EQ(diveTimer, 0.0f);
            EXPECT_EQ(comboTimer, 0.0f);
            EXPECT_EQ(comboWindow, 1.0f);
            EXPECT_EQ(comboPoints, 10);
        }
    }
}

TEST_F(KeyDispatch, SecondDiveWhileDivingDoesNothing)
{
    // The fixture starts on the title, where Right Ctrl dives.
    press(SDLK_RCTRL);
    diveTimer = 1.25f;
    comboPoints = 80;
    // While already diving, a press leaves the timer and points as set above and plays no second
    // cue.
    press(SDLK_RCTRL);
    EXPECT_EQ(heardCues.size(), 1u);
    EXPECT_EQ(diveTimer, 1.25f);
    EXPECT_EQ(comboPoints, 80);
}

TEST_F(KeyDispatch, NameEntryHandsKeysToTheNameEditor)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path);
    gameState = StateNameEntry;
    newEntryIndex = 0;
    nameLength = 0;
    // In name entry the letter goes into row 0's name; Pause and Up are the editor's keys too, so
    // neither pauses nor sets the held flag.
    press(SDLK_b);
    press(SDLK_PAUSE);
    press(SDLK_UP);
    EXPECT_EQ(nameLength, 1);
    EXPECT_EQ(highScores.rows[0].name[0], 'b');
    EXPECT_FALSE(paused);
    EXPECT_FALSE(upHeld);
}

TEST_F(KeyDispatch, OtherEventsAreIgnored)
{
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    handleEvent(motion);
    SDL_Event window{};
    // An active event with no state bits set changes neither the quit flag nor the state.
    window.type = SDL_ACTIVEEVENT;
    handleEvent(window);
    EXPECT_FALSE(quitRequested);
    EXPECT_EQ(gameState, StateTitle);
    handleEvent(quitEvent());
    EXPECT_TRUE(quitRequested);
}

} // namespace
