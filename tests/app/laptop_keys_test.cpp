// P and Space, the laptop's Pause and Right Ctrl in a game in progress, and the pause when the
// window loses the focus: state by state, through the shell's event handler.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "store/store.h"
#include "support/test_support.h"

namespace {

// Each cue played during a test, in order; each test or table row empties it first.
std::vector<SoundCue> heardCues;
void hearCue(SoundCue cue) { heardCues.push_back(cue); }

// The window's focus or visibility changing, as SDL 1.2 reports it.
SDL_Event activity(Uint8 gain, Uint8 state)
{
    SDL_Event event{};
    event.type = SDL_ACTIVEEVENT;
    // SDL 1.2 also stores the event type inside each union member, so the active member's copy is
    // set to match.
    event.active.type = SDL_ACTIVEEVENT;
    event.active.gain = gain;
    event.active.state = state;
    return event;
}

SDL_Event keyDown(SDLKey sym, SDLMod mod = KMOD_NONE) { return keyEvent(SDL_KEYDOWN, sym, mod); }

// What one event did: the pause, a dive (heard as its cue), the state, a typed name.
struct Outcome {
    bool paused;
    bool dives;
    GameState state;
    // Characters typed into the new score row's name: 1 for P or Space in name entry, otherwise 0.
    int32_t nameLength;
};

struct EventCase {
    const char *name;
    GameState state;
    // Set before the event, so rows can check resuming with P and a lost focus on a game already
    // paused.
    bool pausedBefore;
    SDL_Event event;
    Outcome expected;
};

// In name entry only the name's first slot can show what was typed: p, or a space.
const EventCase cases[] = {
    {"P pauses a game", StatePlaying, false, keyDown(SDLK_p), {true, false, StatePlaying, 0}},
    {"P resumes a paused game",
     StatePlaying,
     true,
     keyDown(SDLK_p),
     {false, false, StatePlaying, 0}},
    {"Shift P pauses too",
     StatePlaying,
     false,
     keyDown(SDLK_p, KMOD_LSHIFT),
     {true, false, StatePlaying, 0}},
    {"P on the title", StateTitle, false, keyDown(SDLK_p), {false, false, StateTitle, 0}},
    {"P on the score list",
     StateScoreList,
     false,
     keyDown(SDLK_p),
     {false, false, StateScoreList, 0}},
    {"P in name entry types",
     StateNameEntry,
     false,
     keyDown(SDLK_p),
     {false, false, StateNameEntry, 1}},
    {"Space dives in a game",
     StatePlaying,
     false,
     keyDown(SDLK_SPACE),
     {false, true, StatePlaying, 0}},
    {"Space on the title", StateTitle, false, keyDown(SDLK_SPACE), {false, false, StateTitle, 0}},
    {"Space on the score list",
     StateScoreList,
     false,
     keyDown(SDLK_SPACE),
     {false, false, StateScoreList, 0}},
    {"Space in name entry types",
     StateNameEntry,
     false,
     keyDown(SDLK_SPACE),
     {false, false, StateNameEntry, 1}},
    {"focus lost in a game",
     StatePlaying,
     false,
     activity(0, SDL_APPINPUTFOCUS),
     {true, false, StatePlaying, 0}},
    {"iconified in a game",
     StatePlaying,
     false,
     activity(0, SDL_APPACTIVE),
     {true, false, StatePlaying, 0}},
    {"iconified and focus lost at once",
     StatePlaying,
     false,
     activity(0, SDL_APPACTIVE | SDL_APPINPUTFOCUS),
     {true, false, StatePlaying, 0}},
    {"focus lost in a paused game",
     StatePlaying,
     true,
     activity(0, SDL_APPINPUTFOCUS),
     {true, false, StatePlaying, 0}},
    {"focus back to a paused game",
     StatePlaying,
     true,
     activity(1, SDL_APPINPUTFOCUS),
     {true, false, StatePlaying, 0}},
    {"focus back to a running game",
     StatePlaying,
     false,
     activity(1, SDL_APPINPUTFOCUS | SDL_APPACTIVE),
     {false, false, StatePlaying, 0}},
    {"mouse pointer left a game",
     StatePlaying,
     false,
     activity(0, SDL_APPMOUSEFOCUS),
     {false, false, StatePlaying, 0}},
    {"focus lost on the title",
     StateTitle,
     false,
     activity(0, SDL_APPINPUTFOCUS),
     {false, false, StateTitle, 0}},
    {"iconified on the title",
     StateTitle,
     false,
     activity(0, SDL_APPACTIVE),
     {false, false, StateTitle, 0}},
    {"focus lost on the score list",
     StateScoreList,
     false,
     activity(0, SDL_APPINPUTFOCUS),
     {false, false, StateScoreList, 0}},
    {"focus lost in name entry",
     StateNameEntry,
     false,
     activity(0, SDL_APPINPUTFOCUS | SDL_APPACTIVE),
     {false, false, StateNameEntry, 0}},
};

class LaptopKeysAndFocus : public ::testing::Test {
protected:
    // Unlike the other fixture this one does not reset the shell; each test calls resetShell
    // itself.
    void SetUp() override { soundSink = SoundSink{hearCue, nullptr}; }
    void TearDown() override { soundSink = SoundSink{nullptr, nullptr}; }
};

TEST_F(LaptopKeysAndFocus, EachEventInEachState)
{
    for (const EventCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir; // name entry works on the score file of the working folder
        ScopedWorkingDir cwd(dir.path);
        // SetUp runs once for the whole table, so each row resets the shell and clears the cues
        // itself.
        resetShell();
        heardCues.clear();
        gameState = c.state;
        // Written after the reset, which would otherwise clear it.
        paused = c.pausedBefore;
        handleEvent(c.event);
        EXPECT_EQ(paused, c.expected.paused);
        // A pause freezes the game only in play; on the title or the score list paused stays false
        // for focus events anyway.
        EXPECT_EQ(gameFrozen(), c.expected.paused && c.state == StatePlaying);
        EXPECT_EQ(diving, c.expected.dives);
        EXPECT_EQ(heardCues,
                  c.expected.dives ? std::vector<SoundCue>{CueDive} : std::vector<SoundCue>{});
        EXPECT_EQ(gameState, c.expected.state);
        EXPECT_EQ(nameLength, c.expected.nameLength);
        // Neither P, Space nor a focus change may ever quit.
        EXPECT_FALSE(quitRequested);
    }
}

TEST_F(LaptopKeysAndFocus, NameEntryTypesPAndSpaceAsCharacters)
{
    TempDir dir;
    ScopedWorkingDir cwd(dir.path);
    resetShell();
    // An empty table, so row 0's name starts blank and each typed key lands in the next slot.
    highScores = HighScoreTable{};
    gameState = StateNameEntry;
    newEntryIndex = 0;
    nameLength = 0;
    for (SDLKey sym : {SDLK_p, SDLK_SPACE, SDLK_p})
        handleEvent(keyDown(sym));
    ASSERT_EQ(nameLength, 3);
    EXPECT_EQ(highScores.rows[0].name[0], 'p');
    // A typed space is stored as this byte rather than as the key's character.
    EXPECT_EQ(highScores.rows[0].name[1], NameSpaceByte);
    EXPECT_EQ(highScores.rows[0].name[2], 'p');
    EXPECT_FALSE(paused);
    EXPECT_FALSE(diving);
}

// The pause of a lost focus is the pause key's own: any of the resume keys ends it.
TEST_F(LaptopKeysAndFocus, LostFocusWaitsForThePlayerToResume)
{
    for (SDLKey resume : {SDLK_PAUSE, SDLK_p}) {
        SCOPED_TRACE(resume);
        resetShell();
        gameState = StatePlaying;
        // Focus lost pauses the game; gaining it back does not resume, and neither does being
        // iconified and then shown and focused again.
        handleEvent(activity(0, SDL_APPINPUTFOCUS));
        handleEvent(activity(1, SDL_APPINPUTFOCUS));
        handleEvent(activity(0, SDL_APPACTIVE));
        handleEvent(activity(1, SDL_APPACTIVE | SDL_APPINPUTFOCUS));
        EXPECT_TRUE(gameFrozen());
        // Only a resume key ends the pause, whichever of the two it is.
        handleEvent(keyDown(resume));
        EXPECT_FALSE(gameFrozen());
    }
}

TEST_F(LaptopKeysAndFocus, SpaceWhileDivingDoesNotStartASecondDive)
{
    resetShell();
    heardCues.clear();
    gameState = StatePlaying;
    // Space in play dives and plays the cue once.
    handleEvent(keyDown(SDLK_SPACE));
    diveTimer = 1.25f;
    // While diving, neither Space nor Right Ctrl starts a second dive: the timer keeps its value
    // and no cue is added.
    handleEvent(keyDown(SDLK_SPACE));
    handleEvent(keyDown(SDLK_RCTRL));
    EXPECT_EQ(heardCues.size(), 1u);
    EXPECT_EQ(diveTimer, 1.25f);
}

} // namespace
