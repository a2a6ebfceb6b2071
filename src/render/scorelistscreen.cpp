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

// Under the hint, on a band of its own so that it reads over the water too.
void drawListQuestion(const std::string &question)
{
    constexpr float QuestionX = -9.4f; // world units, as the hint
    constexpr float QuestionY = -4.3f; // world units, below the table's panel
    constexpr float QuestionScale = 0.7f;
    constexpr Colour QuestionWhite{1.0f, 1.0f, 1.0f};
    if (!question.empty())
        drawLetteringOnBand(question, QuestionX, QuestionY, QuestionScale, QuestionWhite);
}
