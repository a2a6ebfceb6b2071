// The four game states and the key commands that move between them, in the game's own key
// codes; the shell translates its window system's key events into these.
#include "game/game.h"

GameState gameState = StateTitle;
bool paused = false;
bool downHeld = false;
bool upHeld = false;
bool rightHeld = false;
bool leftHeld = false;
bool quitRequested = false;

bool gameFrozen() { return paused && gameState == StatePlaying; }

void startNewGame()
{
    gameState = StatePlaying;
    paused = false;
    resetGameVariables(ResetNewGame);
    setupPlayer();
    deactivatePools();
}

void returnToTitle()
{
    gameState = StateTitle;
    secondsPlayed = 0;
    deactivatePools();
}

void startDive()
{
    if (diving)
        return;
    playSound(CueDive);
    diving = true;
    diveTimer = 0.0f;
    comboTimer = 0.0f;
    comboWindow = NoComboWindowSeconds;
    comboPoints = BasePoints;
}

void handOverFinalScore(uint32_t finalScore)
{
    const int32_t row = recordFinalScore(finalScore);
    gameState = row < 0 ? StateScoreList : StateNameEntry;
}

void releaseKey(int32_t key)
{
    switch (key) {
    case KeyDown: downHeld = false; break;
    case KeyUp: upHeld = false; break;
    case KeyRight: rightHeld = false; break;
    case KeyLeft: leftHeld = false; break;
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

// The player cannot see a game running behind another window: it would be lost unwatched.
void pauseForLostFocus()
{
    if (gameState == StatePlaying)
        paused = true;
}

static void runKeyCommand(int32_t key)
{
    switch (key) {
    case KeyDown: downHeld = true; break;
    case KeyUp: upHeld = true; break;
    case KeyRight: rightHeld = true; break;
    case KeyLeft: leftHeld = true; break;
    case KeyRightCtrl: startDive(); break;
    case KeyPause: paused = !paused; break;
    case KeyLetterP:
        if (gameState == StatePlaying)
            paused = !paused;
        break;
    case KeySpace:
        if (gameState == StatePlaying)
            startDive();
        break;
    case KeyReturn:
        if (gameState == StateTitle || gameState == StateScoreList)
            startNewGame();
        break;
    default: break;
    }
}

static void typeNameKey(int32_t key)
{
    if (handleNameEntryKey(key))
        gameState = StateScoreList; // the name is confirmed and saved
}

void pressKey(int32_t key, uint32_t modifiers)
{
    if (key == KeyF4 && (modifiers & ModLeftAlt)) {
        quitRequested = true; // only the left Alt: right Alt is AltGr on many layouts
        return;
    }
    if (key == KeyEscape)
        escapeFromState();
    if (gameState == StateNameEntry) {
        typeNameKey(key);
        return;
    }
    runKeyCommand(key);
}
