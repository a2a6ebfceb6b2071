// The score list: the last game's score, the table and the picture beside it.
#include "render/render_local.h"

void drawScoreListScreen(const ScoreListView &view)
{
    drawScore(view.game);
    drawScoreTable(view.table, -1); // no row blinks here, whichever the last game earned
    drawTablePicture();
}
