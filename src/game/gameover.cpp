// The end of a game: the death, the two dying seconds and the single hand-off of the final
// score to the high-score table.
#include "app/app.h"
#include "audio/audio.h"
#include "game/game.h"
#include "store/store.h"

constexpr float DyingSeconds = 2.0f; // from the death to the hand-off

void checkDeath()
{
    if (lives > 0 || !playerAlive)
        return;
    playerAlive = false;
    playDeathCue();
    gameOverTimer = 0.0f;
}

// The hand-off is tied to the death, not to the state: leaving for the title screen during the
// dying seconds still records the score once.
void advanceGameOverClock()
{
    gameOverTimer = gameOverTimer + TickSeconds;
    if (!(gameOverTimer > DyingSeconds))
        return;
    if (!gameOverHandled)
        recordFinalScore(score);
    gameOverHandled = true;
}
