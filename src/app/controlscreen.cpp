// The controls screen: a row for each action and one that puts every default back; the player
// picks a row, presses the new key or pad button, and the choice is saved at once.
#include <SDL/SDL.h>

#include "app/app.h"

constexpr int32_t ResetRow = ControlActionCount; // the last line
constexpr int32_t RowCount = ControlActionCount + 1;

// A rebind changes which key holds an arrow: one held now would never be let go.
static void letGoOfArrows()
{
    for (int32_t key : {KeyUp, KeyDown, KeyLeft, KeyRight})
        releaseKey(key);
}

void openControlsScreen()
{
    letGoOfArrows();
    world.run.gameState = StateControls;
    world.run.controls = ControlsCursor{0, false, 0u};
}

static void moveCursor(int32_t step)
{
    ControlsCursor &cursor = world.run.controls;
    cursor.row = (cursor.row + step + RowCount) % RowCount;
}

// The choice is the player's at once: saved now, through the same atomic replacement as every
// save, rather than when the changes settle. A rebind is a rare, deliberate act, so waiting for
// the disk here costs no play.
static void keepChoice(const ControlBindings &chosen, uint32_t marked)
{
    chooseControls(chosen);
    markSettingsChanged();
    saveChangedSettings();
    letGoOfArrows();
    world.run.controls.capturing = false;
    world.run.controls.markedRows = marked;
}

static uint32_t rowBit(ControlAction action)
{
    return action == ControlActionCount ? 0u : 1u << action;
}

static void chooseRow()
{
    ControlsCursor &cursor = world.run.controls;
    if (cursor.row == ResetRow) {
        keepChoice(ControlBindings{}, 0u);
        return;
    }
    cursor.capturing = true;
    cursor.markedRows = 0u;
}

void runControlsScreenAction(ControlAction action)
{
    switch (action) {
    case ActionUp: moveCursor(-1); break;
    case ActionDown: moveCursor(+1); break;
    case ActionStart:
    case ActionDive: chooseRow(); break;
    case ActionBack: returnToTitle(); break;
    case ActionFullscreen:
    case ActionMute:
    case ActionVolumeDown:
    case ActionVolumeUp: runAction(action, KeyOther); break;
    default: break;
    }
}

static void captureKey(int32_t sdlSymbol)
{
    const std::string name = sdlKeyName(sdlSymbol);
    if (sdlSymbol == SDLK_ESCAPE) {
        world.run.controls.capturing = false; // Escape cancels: it is never captured here
        return;
    }
    if (name.empty() || sdlKeyNamed(name) != sdlSymbol)
        return; // a key SDL cannot name cannot be written down
    ControlBindings chosen = controlBindings();
    const ControlAction action = static_cast<ControlAction>(world.run.controls.row);
    const ControlAction other = bindKey(chosen, action, name);
    keepChoice(chosen, rowBit(action) | rowBit(other));
}

void pressControlsScreenKey(int32_t sdlSymbol)
{
    if (world.run.controls.capturing) {
        captureKey(sdlSymbol);
        return;
    }
    // The screen answers to the keys in force, as every screen does: a swap never leaves an
    // action without a key, so the way through it and back is always there.
    runControlsScreenAction(actionForScreen(actionsOfKey(sdlSymbol)));
}

void pressControlsScreenButton(int32_t button)
{
    const ControlAction action = static_cast<ControlAction>(world.run.controls.row);
    if (!world.run.controls.capturing) {
        runControlsScreenAction(actionForScreen(actionsOfPadButton(button)));
        return;
    }
    // The pad has no Escape: its Back button cancels, except on back's own row.
    if (button == padButtonInForce(controlBindings(), ActionBack) && action != ActionBack) {
        world.run.controls.capturing = false;
        return;
    }
    ControlBindings chosen = controlBindings();
    const ControlAction other = bindPadButton(chosen, action, button);
    keepChoice(chosen, rowBit(action) | rowBit(other));
}
