// The title screen: the river flows behind the title picture; start plays, back quits, and the
// controls action opens the controls screen. The rules answer the keys; the screen only shows.
#include "app/app.h"
#include "render/render.h"

static void drawTitle(const World &)
{
    const std::vector<std::string> keys = keysInForce(controlBindings(), ActionControls);
    drawTitleScreen(
        TitleView{keys.empty() ? "" : keys.front(), controlsRebound(controlBindings())});
}

const ScreenInfo titleScreen = {
    .name = "title",
    .state = StateTitle,
    .enter = nullptr,
    .act = nullptr,
    .takeKey = nullptr,
    .takeButton = nullptr,
    .draw = drawTitle,
};
