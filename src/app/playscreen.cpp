// A game in progress: every action sends the rules its key, as its row says.
#include "app/app.h"
#include "render/render.h"

static void drawPlay(const World &current) { drawPlayScreen(PlayView{current.game}); }

const ScreenInfo playScreen = {
    .name = "play",
    .state = StatePlaying,
    .enter = nullptr,
    .act = nullptr,
    .takeKey = nullptr,
    .takeButton = nullptr,
    .draw = drawPlay,
};
