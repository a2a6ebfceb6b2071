// SDL's events into the game's calls: each key symbol's game key code, the modifiers that
// travel with a key, and a few events of each kind followed through handleEvent into the rules.
// What the rules then do with a key in each state is tested with the rules themselves.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "support/test_support.h"

namespace {

struct SymbolCase {
    SDLKey sym;
    int32_t key;
};

const SymbolCase symbols[] = {
    {SDLK_UP, KeyUp},
    {SDLK_DOWN, KeyDown},
    {SDLK_LEFT, KeyLeft},
    {SDLK_RIGHT, KeyRight},
    {SDLK_RCTRL, KeyRightCtrl},
    {SDLK_PAUSE, KeyPause},
    {SDLK_F4, KeyF4},
    {SDLK_ESCAPE, KeyEscape},
    {SDLK_RETURN, KeyReturn},
    {SDLK_SPACE, KeySpace},
    {SDLK_BACKSPACE, KeyBackspace},
    {SDLK_p, KeyLetterP},
    {SDLK_a, 'a'},
    {SDLK_b, 'b'},
    {SDLK_z, 'z'},
    {SDLK_0, '0'},
    // Keys the game gives no meaning: none of them may type or act as one that does.
    {SDLK_UNKNOWN, KeyOther},
    {SDLK_LCTRL, KeyOther},
    {SDLK_LALT, KeyOther},
    {SDLK_RALT, KeyOther},
    {SDLK_LSHIFT, KeyOther},
    {SDLK_F3, KeyOther},
    {SDLK_F11, KeyOther},
    {SDLK_KP_ENTER, KeyOther},
    {SDLK_KP8, KeyOther},
    {SDLK_HOME, KeyOther},
};

TEST(GameKeyOf, EachSdlSymbolHasItsGameKey)
{
    for (const SymbolCase &c : symbols)
        EXPECT_EQ(gameKeyOf(c.sym), c.key)
            << "SDL symbol " << c.sym << " (" << SDL_GetKeyName(c.sym) << ")";
}

// The window's focus or visibility changing, as SDL 1.2 reports it.
SDL_Event activity(Uint8 gain, Uint8 state)
{
    SDL_Event event{};
    event.type = SDL_ACTIVEEVENT;
    event.active.type = SDL_ACTIVEEVENT;
    event.active.gain = gain;
    event.active.state = state;
    return event;
}

SDL_Event mouseMotion()
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    return event;
}

SDL_Event keyDown(SDLKey sym, SDLMod mod = KMOD_NONE) { return keyEvent(SDL_KEYDOWN, sym, mod); }
SDL_Event keyUp(SDLKey sym) { return keyEvent(SDL_KEYUP, sym); }

// What one event did to the rules.
struct Outcome {
    bool quits;
    GameState state;
    bool paused;
    bool dives;
    bool upHeld;
    int32_t typed; // letters of the name in name entry
};

struct EventCase {
    const char *name;
    GameState state;
    bool pausedBefore;
    bool upHeldBefore;
    SDL_Event event;
    Outcome expected;
};

const EventCase events[] = {
    {"close button on the title",
     StateTitle,
     false,
     false,
     quitEvent(),
     {true, StateTitle, false, false, false, 0}},
    {"close button in play",
     StatePlaying,
     false,
     false,
     quitEvent(),
     {true, StatePlaying, false, false, false, 0}},
    {"Escape on the title",
     StateTitle,
     false,
     false,
     keyDown(SDLK_ESCAPE),
     {true, StateTitle, false, false, false, 0}},
    {"Escape in play",
     StatePlaying,
     false,
     false,
     keyDown(SDLK_ESCAPE),
     {false, StateTitle, false, false, false, 0}},
    {"Enter on the title",
     StateTitle,
     false,
     false,
     keyDown(SDLK_RETURN),
     {false, StatePlaying, false, false, false, 0}},
    // Only the left Alt makes F4 quit: the right one is AltGr on many layouts.
    {"left Alt F4",
     StateTitle,
     false,
     false,
     keyDown(SDLK_F4, KMOD_LALT),
     {true, StateTitle, false, false, false, 0}},
    {"right Alt F4",
     StateTitle,
     false,
     false,
     keyDown(SDLK_F4, KMOD_RALT),
     {false, StateTitle, false, false, false, 0}},
    {"right Alt F4 in play",
     StatePlaying,
     false,
     false,
     keyDown(SDLK_F4, KMOD_RALT),
     {false, StatePlaying, false, false, false, 0}},
    {"both Alts F4",
     StateScoreList,
     false,
     false,
     keyDown(SDLK_F4, SDLMod(KMOD_LALT | KMOD_RALT)),
     {true, StateScoreList, false, false, false, 0}},
    {"left Alt F4 in name entry",
     StateNameEntry,
     false,
     false,
     keyDown(SDLK_F4, KMOD_LALT),
     {true, StateNameEntry, false, false, false, 0}},
    {"Pause in play",
     StatePlaying,
     false,
     false,
     keyDown(SDLK_PAUSE),
     {false, StatePlaying, true, false, false, 0}},
    {"P in play",
     StatePlaying,
     false,
     false,
     keyDown(SDLK_p),
     {false, StatePlaying, true, false, false, 0}},
    {"Shift P in play",
     StatePlaying,
     false,
     false,
     keyDown(SDLK_p, KMOD_LSHIFT),
     {false, StatePlaying, true, false, false, 0}},
    {"Right Ctrl in play",
     StatePlaying,
     false,
     false,
     keyDown(SDLK_RCTRL),
     {false, StatePlaying, false, true, false, 0}},
    {"Space in play",
     StatePlaying,
     false,
     false,
     keyDown(SDLK_SPACE),
     {false, StatePlaying, false, true, false, 0}},
    {"Up pressed in play",
     StatePlaying,
     false,
     false,
     keyDown(SDLK_UP),
     {false, StatePlaying, false, false, true, 0}},
    {"Up let go in play",
     StatePlaying,
     false,
     true,
     keyUp(SDLK_UP),
     {false, StatePlaying, false, false, false, 0}},
    {"Up let go in name entry",
     StateNameEntry,
     false,
     true,
     keyUp(SDLK_UP),
     {false, StateNameEntry, false, false, false, 0}},
    {"b in name entry",
     StateNameEntry,
     false,
     false,
     keyDown(SDLK_b),
     {false, StateNameEntry, false, false, false, 1}},
    {"b let go in name entry",
     StateNameEntry,
     false,
     false,
     keyUp(SDLK_b),
     {false, StateNameEntry, false, false, false, 0}},
    {"focus lost in a game",
     StatePlaying,
     false,
     false,
     activity(0, SDL_APPINPUTFOCUS),
     {false, StatePlaying, true, false, false, 0}},
    {"iconified in a game",
     StatePlaying,
     false,
     false,
     activity(0, SDL_APPACTIVE),
     {false, StatePlaying, true, false, false, 0}},
    {"iconified and focus lost at once",
     StatePlaying,
     false,
     false,
     activity(0, SDL_APPACTIVE | SDL_APPINPUTFOCUS),
     {false, StatePlaying, true, false, false, 0}},
    {"focus lost in a paused game",
     StatePlaying,
     true,
     false,
     activity(0, SDL_APPINPUTFOCUS),
     {false, StatePlaying, true, false, false, 0}},
    // Coming back does not resume: the player resumes with a key when ready.
    {"focus back to a paused game",
     StatePlaying,
     true,
     false,
     activity(1, SDL_APPINPUTFOCUS),
     {false, StatePlaying, true, false, false, 0}},
    {"focus back to a running game",
     StatePlaying,
     false,
     false,
     activity(1, SDL_APPINPUTFOCUS | SDL_APPACTIVE),
     {false, StatePlaying, false, false, false, 0}},
    {"mouse pointer left a game",
     StatePlaying,
     false,
     false,
     activity(0, SDL_APPMOUSEFOCUS),
     {false, StatePlaying, false, false, false, 0}},
    {"focus lost on the title",
     StateTitle,
     false,
     false,
     activity(0, SDL_APPINPUTFOCUS),
     {false, StateTitle, false, false, false, 0}},
    {"activity of nothing in a game",
     StatePlaying,
     false,
     false,
     activity(0, 0),
     {false, StatePlaying, false, false, false, 0}},
    {"mouse motion in a game",
     StatePlaying,
     false,
     false,
     mouseMotion(),
     {false, StatePlaying, false, false, false, 0}},
};

TEST(HandleEvent, ReachesTheRules)
{
    for (const EventCase &c : events) {
        SCOPED_TRACE(c.name);
        TempDir dir; // name entry works on the score file of the working folder
        ScopedWorkingDir cwd(dir.path);
        resetShell();
        world.run.gameState = c.state;
        world.run.paused = c.pausedBefore;
        world.run.upHeld = c.upHeldBefore;
        followRules(); // the screen of the state, as the loop shows it
        shell.loop.stepAccumulator = 0.01f;
        takeEvent(c.event);
        EXPECT_EQ(world.run.quitRequested, c.expected.quits);
        EXPECT_EQ(world.run.gameState, c.expected.state);
        EXPECT_EQ(world.run.paused, c.expected.paused);
        EXPECT_EQ(world.game.diving, c.expected.dives);
        EXPECT_EQ(world.run.upHeld, c.expected.upHeld);
        EXPECT_EQ(scoreBook.nameLength, c.expected.typed);
        // Nor does a new game reset the loop's clock: the simulation carries on without a jump.
        EXPECT_EQ(shell.loop.stepAccumulator, 0.01f);
    }
    resetShell();
}

} // namespace
