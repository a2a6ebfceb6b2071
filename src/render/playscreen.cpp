// A game in progress: the combo bar, the lives and the score over the river.
#include "render/render_local.h"

void drawPlayScreen(const PlayView &view)
{
    drawHud(view.game);
    drawScore(view.game);
}
