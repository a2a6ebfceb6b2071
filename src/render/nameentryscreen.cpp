// Name entry: the score list with the row being named blinking in blue as the name is typed.
#include "render/render_local.h"

void drawNameEntryScreen(const NameEntryView &view)
{
    drawScore(view.game);
    drawScoreTable(view.table, namedRowBlinks(view.game) ? view.namedRow : -1);
    drawTablePicture();
}
