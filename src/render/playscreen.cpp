// A game in progress: the combo bar, the lives and the score over the river, and in the two
// dying seconds GAME OVER with the final score over the fading crocodile.
#include "render/render_local.h"

void drawPlayScreen(const PlayView &view)
{
    drawHud(view.game);
    drawScore(view.game);
    if (showsGameOverMoment(view.game))
        drawGameOverMoment(view.game);
}
