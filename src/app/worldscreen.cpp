// The world page: the score list's second page, with the world's table as the server has it.
// Back returns where it was opened from; the keys 1 to 8 fetch, check and play a row's replay.
#include <SDL/SDL.h>

#include "app/app.h"
#include "render/render.h"

static bool actOnWorld(ControlAction action, InputSource)
{
    if (action != ActionBack && action != ActionWorld)
        return false;
    // The rules never left the screen it was opened from: their state's screen comes back.
    switchScreen(screenOfState(world.run.gameState));
    return true;
}

static bool takeRowKey(int32_t sdlSymbol, bool down)
{
    if (!down || sdlSymbol < SDLK_1 || sdlSymbol >= SDLK_1 + WorldRows)
        return false;
    startWorldRowPlayback(sdlSymbol - SDLK_1);
    return true;
}

static void drawWorld(const World &) { drawWorldTableScreen(worldTableView()); }

const ScreenInfo worldScreen = {
    .name = "world table",
    .state = NoGameState,
    .enter = nullptr,
    .act = actOnWorld,
    .takeKey = takeRowKey,
    .takeButton = nullptr,
    .draw = drawWorld,
};
