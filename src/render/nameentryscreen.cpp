// Name entry: the score list with the row being named blinking in blue as the name is typed,
// over a pale band and a dark edge that keep both its colours readable; the prompt, the cursor
// where the next letter goes, and the keys that finish.
#include "render/render_local.h"

void drawNameEntryScreen(const NameEntryView &view)
{
    drawScore(view.game);
    drawTablePanel();
    drawNewRowBand(view.namedRow, true);
    drawScoreTable(view.table, namedRowBlinks(view.game) ? view.namedRow : -1, view.namedRow);
    drawTablePicture();
    drawTableHeading(StateNameEntry);
    drawTableRanks();
    drawNameCursor(view.namedRow, view.nameLength, view.game.gameOverTimer);
    drawTableHint(StateNameEntry, view.startKeys, view.backKeys, 0u);
}
