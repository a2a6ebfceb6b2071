// The shell's screens: the table that ties each screen's module and drawing to the rules' state,
// the one call that shows a screen, and the frame drawn under and over it.
#include "app/app.h"
#include "render/render.h"

const ScreenInfo screenRows[ScreenCount] = {
    titleScreen,    playScreen,   scoreListScreen, nameEntryScreen,
    controlsScreen, replayScreen, worldScreen,
};
static_assert(sizeof screenRows / sizeof screenRows[0] == ScreenCount, "one row per screen");

const ScreenInfo &currentScreen() { return shell.screens.table.rows[shell.screens.current]; }

void switchScreen(ScreenId screen)
{
    shell.screens.previous = shell.screens.current;
    shell.screens.current = screen;
    const ScreenInfo &row = currentScreen();
    if (row.state != NoGameState)
        world.run.gameState = row.state;
    if (row.enter)
        row.enter();
}

ScreenId screenOfState(GameState state)
{
    const ScreenTable &table = shell.screens.table;
    for (int32_t s = 0; s < table.count; ++s)
        if (table.rows[s].state == state)
            return static_cast<ScreenId>(s);
    return ScreenTitle;
}

void followRules()
{
    const GameState shown = currentScreen().state;
    if (shown != NoGameState && shown != world.run.gameState)
        switchScreen(screenOfState(world.run.gameState));
}

// Draws the given world, reading it only: a frame can be drawn any number of times, and drawing
// changes neither the screen nor anything else. The screen's display (score, lives, tables)
// always shows the current tick.
void drawFrameOf(const World &shown, const World &current)
{
    if (gameFrozen()) {
        drawPausedFrame(current.run.replaying, keysInForce(controlBindings(), ActionPause),
                        keysInForce(controlBindings(), ActionBack));
        return;
    }
    drawRiverScene(shown);
    currentScreen().draw(current);
    drawScreenNote(noteShown(loopHooks.readClockMs() * SecondsPerMs));
}

void drawFrame() { drawFrameOf(world, world); }
