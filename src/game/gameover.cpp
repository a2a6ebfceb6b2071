// The end of a game: the death, the two dying seconds and the single hand-off of the final
// score to the high-score table.
#include "game/game.h"

void checkDeath()
{
    if (lives > 0 || !playerAlive)
        return;
    playerAlive = false;
    playSound(CueDeath);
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
        handOverFinalScore(score);
    gameOverHandled = true;
}
