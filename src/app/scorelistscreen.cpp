// The score list: start plays again, back returns to the title, and the keys 1 to 8 play the
// replay of their row.
#include "app/app.h"
#include "render/render.h"

// The world table's question, while it stands, takes its keys before anything else.
static bool takeRowKey(int32_t sdlSymbol, bool down)
{
    return down && (answerShareKey(sdlSymbol) || startRowPlaybackKey(sdlSymbol));
}

static bool takeQuestionButton(int32_t button) { return answerShareButton(button); }

// The row the last game earned, while the table still holds its score there: none at the
// program's start, none after a game that earned no row.
static int32_t earnedRow(const World &current)
{
    const int32_t row = scoreBook.newEntryIndex;
    const bool earned = row >= 0 && row < HighScoreRows && current.game.gameOverHandled &&
                        current.game.score > 0 &&
                        scoreBook.highScores.rows[row].score == current.game.score;
    return earned ? row : -1;
}

static void drawScoreList(const World &current)
{
    drawScoreListScreen(ScoreListView{current.game, scoreBook.highScores,
                                      keysInForce(controlBindings(), ActionStart),
                                      keysInForce(controlBindings(), ActionBack),
                                      earnedRow(current), rowsWithReplay(), lastScoreOnList()});
    drawListQuestion(shareQuestion());
}

static void arriveAtScoreList()
{
    noteWhereTheListCameFrom();
    checkRowReplays();
    if (shell.screens.previous == ScreenNameEntry && earnedRow(world) >= 0)
        offerGameToWorld();
}

const ScreenInfo scoreListScreen = {
    .name = "score list",
    .state = StateScoreList,
    .enter = arriveAtScoreList,
    .act = nullptr,
    .takeKey = takeRowKey,
    .takeButton = takeQuestionButton,
    .draw = drawScoreList,
};
