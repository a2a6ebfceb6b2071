// The score list: start plays again, back returns to the title, and the keys 1 to 8 play the
// replay of their row.
#include "app/app.h"
#include "render/render.h"

static bool takeRowKey(int32_t sdlSymbol, bool down)
{
    return down && startRowPlaybackKey(sdlSymbol);
}

static void drawScoreList(const World &current)
{
    drawScoreListScreen(ScoreListView{
        current.game, scoreBook.highScores, keysInForce(controlBindings(), ActionStart),
        keysInForce(controlBindings(), ActionBack), scoreBook.newEntryIndex, rowsWithReplay()});
}

const ScreenInfo scoreListScreen = {
    .name = "score list",
    .state = StateScoreList,
    .enter = checkRowReplays,
    .act = nullptr,
    .takeKey = takeRowKey,
    .takeButton = nullptr,
    .draw = drawScoreList,
};
