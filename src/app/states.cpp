// The four game states and the keyboard commands that move between them.
#include <SDL/SDL.h>

#include "app/app.h"
#include "audio/audio.h"
#include "game/game.h"
#include "store/store.h"

// Holds the game state, the pause flag, the held-arrow flags and the quit request as globals, and
// turns SDL events into changes of them. handleEvent sends quit events to quitRequested, key
// releases to releaseArrow and key presses to pressKey. pressKey checks left Alt+F4 first, then
// lets Escape step back from the current state, then gives keys to the name editor during name
// entry or to runKeyCommand otherwise. startNewGame, returnToTitle and startDive reset the
// counters and timers that the rules read.
static_assert(SDLK_BACKSPACE == KeyBackspace && SDLK_RETURN == KeyReturn && SDLK_SPACE == KeySpace,
              "the name editor's key values are SDL's");

GameState gameState = StateTitle;
bool paused = false;
bool downHeld = false;
bool upHeld = false;
bool rightHeld = false;
bool leftHeld = false;
bool quitRequested = false;

bool gameFrozen()
{
    // The pause flag can be toggled in any state, but it freezes the game only while playing;
    // startNewGame clears it.
    return paused && gameState == StatePlaying;
}

void startNewGame()
{
    gameState = StatePlaying;
    paused = false;
    score = 0;
    secondsPlayed = 0;
    comboPoints = 0; // never read: the first eat of a game always gives 10
    comboWindow = 1.0f;
    gameOverTimer = 0.0f;
    lives = MaxLives;
    invulnerableTimer = 0.0f;
    secondTimer = 0.0f;
    comboTimer = 0.0f;
    writeScoreText();
    extraLifeTimer = 1.5f;
    setupPlayer();
    playerAlive = true;
    gameOverHandled = false;
    deactivatePools();
    diving = false;
    diveTimer = 0.0f;
}

void returnToTitle()
{
    gameState = StateTitle;
    secondsPlayed = 0;
    deactivatePools();
}

void startDive()
{
    // A dive key pressed during a dive neither replays the cue nor resets the timers.
    if (diving)
        return;
    playDiveCue();
    diving = true;
    diveTimer = 0.0f;
    comboTimer = 0.0f;
    comboWindow = 1.0f;
    // Each dive starts the combo again at 10 points.
    comboPoints = 10;
}

static void releaseArrow(SDLKey key)
{
    switch (key) {
    case SDLK_DOWN: downHeld = false; break;
    case SDLK_UP: upHeld = false; break;
    case SDLK_RIGHT: rightHeld = false; break;
    case SDLK_LEFT: leftHeld = false; break;
    default: break;
    }
}

static void escapeFromState()
{
    switch (gameState) {
    case StateTitle: quitRequested = true; break;
    case StatePlaying:
    case StateScoreList: returnToTitle(); break;
    case StateNameEntry:
        // The typed letters are dropped: the file holds the new row with an empty name.
        gameState = StateScoreList;
        loadHighScores();
        break;
    }
}

static void runKeyCommand(SDLKey key)
{
    switch (key) {
    case SDLK_DOWN: downHeld = true; break;
    case SDLK_UP: upHeld = true; break;
    case SDLK_RIGHT: rightHeld = true; break;
    case SDLK_LEFT: leftHeld = true; break;
    case SDLK_RCTRL: startDive(); break;
    // This toggle works in every state except name entry, even on the title.
    case SDLK_PAUSE: paused = !paused; break;
    case SDLK_RETURN:
        if (gameState == StateTitle || gameState == StateScoreList)
            startNewGame();
        break;
    default: break;
    }
}

static void pressKey(const SDL_keysym &keysym)
{
    if (keysym.sym == SDLK_F4 && (keysym.mod & KMOD_LALT)) {
        quitRequested = true; // only the left Alt: right Alt is AltGr on many layouts
        return;
    }
    // Escape still reaches runKeyCommand afterwards, which has no case for it.
    if (keysym.sym == SDLK_ESCAPE)
        escapeFromState();
    // In name entry the editor takes every key, but key-ups still clear the held arrows.
    if (gameState == StateNameEntry) {
        handleNameEntryKey(keysym.sym);
        return;
    }
    runKeyCommand(keysym.sym);
}

void handleEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_QUIT: quitRequested = true; break;
    case SDL_KEYUP: releaseArrow(event.key.keysym.sym); break;
    case SDL_KEYDOWN: pressKey(event.key.keysym); break;
    default: break;
    }
}
