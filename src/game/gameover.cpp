// The end of a game: the death, the two dying seconds and the single hand-off of the final
// score to the high-score table.
#include "game/game_local.h"

void checkDeath()
{
    if (world.game.lives > 0 || !world.game.playerAlive)
        return;
    world.game.playerAlive = false;
    playSound(CueDeath);
    world.game.gameOverTimer = 0.0f;
}

// The hand-off is tied to the death, not to the state: leaving for the title screen during the
// dying seconds still records the score once.
void advanceGameOverClock()
{
    world.game.gameOverTimer = world.game.gameOverTimer + TickSeconds;
    if (!(world.game.gameOverTimer > DyingSeconds))
        return;
    if (!world.game.gameOverHandled)
        handOverFinalScore(world.game.score);
    world.game.gameOverHandled = true;
}
