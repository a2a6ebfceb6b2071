// The five game states and the key commands that move between them, in the game's own key
// codes; the shell translates its window system's key events into these.
#include "game/game_local.h"

bool gameFrozen() { return world.run.paused && world.run.gameState == StatePlaying; }

void settleDyingGame()
{
    if (world.run.replaying)
        return; // the watched game is no live one: its score and recording are not the player's
    if (!world.game.playerAlive && !world.game.gameOverHandled) {
        handOverFinalScore(world.game.score);
        world.game.gameOverHandled = true;
    }
    finishRecordingBeforeReset();
}

void startNewGame()
{
    // The world reset below would take the dying game's score and the end of its recording with
    // it: both are settled while that game is still the world.
    settleDyingGame();
    world.run.gameState = StatePlaying;
    world.run.paused = false;
    world.game = freshGameVariables(ResetNewGame);
    deactivatePools();
    beginRecording();
}

void returnToTitle()
{
    // Left while dying, the game still hands its score over: its recording goes on until then.
    if (world.game.playerAlive || world.game.gameOverHandled)
        finishRecording(ReplayEndLeft);
    world.run.gameState = StateTitle;
    world.game.secondsPlayed = 0;
    deactivatePools();
}

// From the title, the table on its own, as the file holds it: no game ends and nothing is
// recorded, and the score list's keys lead on from there as after a game.
void openScoreList()
{
    if (world.run.gameState != StateTitle)
        return;
    loadHighScores();
    world.run.gameState = StateScoreList;
}

void startDive()
{
    if (world.game.diving)
        return;
    playSound(CueDive);
    world.game.diving = true;
    world.game.diveTimer = 0.0f;
    world.game.comboTimer = 0.0f;
    world.game.comboWindow = NoComboWindowSeconds;
    world.game.comboPoints = BasePoints;
}

void handOverFinalScore(uint32_t finalScore)
{
    if (world.run.replaying) {
        world.run.gameState = StateScoreList; // a replay never touches the table
        return;
    }
    const int32_t row = recordFinalScore(finalScore);
    world.run.gameState = row < 0 ? StateScoreList : StateNameEntry;
    endRecordingAtHandOff(row);
}

void releaseKey(int32_t key)
{
    recordKey(key, false);
    switch (key) {
    case KeyDown: world.run.downHeld = false; break;
    case KeyUp: world.run.upHeld = false; break;
    case KeyRight: world.run.rightHeld = false; break;
    case KeyLeft: world.run.leftHeld = false; break;
    default: break;
    }
}

static void escapeFromState()
{
    switch (world.run.gameState) {
    case StateTitle: world.run.quitRequested = true; break;
    case StatePlaying:
    case StateScoreList:
    case StateControls: returnToTitle(); break;
    case StateNameEntry:
        // The typed letters are dropped: the file holds the new row with an empty name.
        world.run.gameState = StateScoreList;
        loadHighScores();
        break;
    }
}

// The player cannot see a game running behind another window: it would be lost unwatched.
void pauseForLostFocus()
{
    if (world.run.gameState == StatePlaying)
        world.run.paused = true;
}

static void runKeyCommand(int32_t key)
{
    switch (key) {
    case KeyDown: world.run.downHeld = true; break;
    case KeyUp: world.run.upHeld = true; break;
    case KeyRight: world.run.rightHeld = true; break;
    case KeyLeft: world.run.leftHeld = true; break;
    case KeyRightCtrl: startDive(); break;
    case KeyPause: world.run.paused = !world.run.paused; break;
    case KeyLetterP:
        if (world.run.gameState == StatePlaying)
            world.run.paused = !world.run.paused;
        break;
    case KeySpace:
        if (world.run.gameState == StatePlaying)
            startDive();
        break;
    case KeyReturn:
        if (world.run.gameState == StateTitle || world.run.gameState == StateScoreList)
            startNewGame();
        break;
    default: break;
    }
}

static void typeNameKey(int32_t key)
{
    if (handleNameEntryKey(key)) {
        world.run.gameState = StateScoreList; // the name is confirmed and saved
        nameRowReplay();
    }
}

void pressKey(int32_t key, uint32_t modifiers)
{
    recordKey(key, true);
    if (key == KeyF4 && (modifiers & ModLeftAlt)) {
        world.run.quitRequested = true; // only the left Alt: right Alt is AltGr on many layouts
        return;
    }
    if (key == KeyEscape)
        escapeFromState();
    if (world.run.gameState == StateNameEntry) {
        typeNameKey(key);
        return;
    }
    runKeyCommand(key);
}
