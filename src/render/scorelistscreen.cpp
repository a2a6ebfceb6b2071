// The score list: the last game's score, the table under its heading with the ranks, the row
// the last game earned marked, the rows with a replay, the keys that lead on, and the picture.
#include "render/render_local.h"

void drawScoreListScreen(const ScoreListView &view)
{
    if (view.showsLastScore)
        drawScore(view.game);
    drawTablePanel();
    drawNewRowBand(view.earnedRow, false);
    drawScoreTable(view.table, -1, -1); // no row blinks here, whichever the last game earned
    drawTablePicture();
    drawTableHeading(StateScoreList);
    drawTableRanks();
    drawReplayMarks(view.rowsWithReplay);
    drawTableHint(StateScoreList, view.startKeys, view.backKeys, view.rowsWithReplay);
}
