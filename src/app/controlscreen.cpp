// The controls screen: a line for each action of the table, one that puts every default back and
// one that says whether games go to the world's table; the player picks a line, presses the new
// key or pad button (or steps the sharing choice), and the choice is saved at once. The cursor is
// the screen's own: the rules never see it.
#include <SDL/SDL.h>

#include "app/app.h"
#include "render/render.h"

static int32_t resetLine() { return controlActionTable.count; }     // after the actions
static int32_t shareLine() { return controlActionTable.count + 1; } // the last line
static int32_t lineCount() { return controlActionTable.count + 2; }
constexpr const char *ShareLineWords = "share games";

// A rebind changes which key holds an arrow: one held now would never be let go.
static void letGoOfArrows()
{
    for (ControlAction a = 0; a < controlActionTable.count; ++a)
        if (actionInfo(a).held)
            releaseKey(actionInfo(a).gameKey);
}

static void enterControls()
{
    letGoOfArrows();
    shell.controls = ControlsCursor{};
}

void openControlsScreen() { switchScreen(ScreenControls); }

static void moveCursor(int32_t step)
{
    ControlsCursor &cursor = shell.controls;
    cursor.row = (cursor.row + step + lineCount()) % lineCount();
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
    shell.controls.capturing = false;
    shell.controls.pendingModifier = 0;
    shell.controls.markedRows = marked;
}

// A choice that would leave a way through the screens without a key is not made: the screen
// says which, and the bindings stay as they were.
static void refuseChoice(ControlAction stranded)
{
    shell.controls.capturing = false;
    shell.controls.pendingModifier = 0;
    shell.controls.markedRows = 0u;
    shell.controls.refusal = std::string("refused  ") + actionInfo(stranded).name + " needs a key";
}

// Giving a key to one action silently moves another's: the screen keeps saying so until it
// closes, so that a start now on F11 is no surprise.
static void noteTaken(const std::string &key, uint32_t changed)
{
    const ControlAction taker = shell.controls.row;
    for (ControlAction a = 0; a < controlActionTable.count; ++a)
        if (a != taker && (changed & (1u << a)) != 0)
            shell.controls.taken.push_back(
                TakenKey{key, actionInfo(a).name, actionInfo(taker).name});
}

static void keepOrRefuse(const ControlBindings &chosen, const BindResult &result,
                         const std::string &key)
{
    if (result.stranded >= 0) {
        refuseChoice(result.stranded);
        return;
    }
    noteTaken(key, result.changed);
    keepChoice(chosen, result.changed);
}

static void chooseLine()
{
    ControlsCursor &cursor = shell.controls;
    cursor.refusal.clear();
    if (cursor.row == resetLine()) {
        cursor.taken.clear(); // every key is back where the game put it
        keepChoice(ControlBindings{}, 0u);
        return;
    }
    if (cursor.row == shareLine()) {
        // ask, yes, no and round again; kept at once, as a rebind is.
        settings.share = static_cast<ShareChoice>((settings.share + 1) % ShareChoiceCount);
        keepChoice(controlBindings(), 1u << shareLine());
        return;
    }
    cursor.capturing = true;
    cursor.markedRows = 0u;
}

static bool actOnControls(ControlAction action, InputSource)
{
    switch (action) {
    case ActionUp: moveCursor(-1); return true;
    case ActionDown: moveCursor(+1); return true;
    case ActionStart:
    case ActionDive: chooseLine(); return true;
    case ActionBack: returnToTitle(); return true;
    default: return false; // the shell's own act by their rows; the rest do nothing here
    }
}

static void captureKey(int32_t sdlSymbol)
{
    const std::string name = sdlKeyName(sdlSymbol);
    if (name.empty() || sdlKeyNamed(name) != sdlSymbol)
        return; // a key SDL cannot name cannot be written down
    ControlBindings chosen = controlBindings();
    keepOrRefuse(chosen, bindKey(chosen, shell.controls.row, name), name);
}

// Shift, Ctrl, Alt and the like go with another key more often than alone: one is captured only
// when it is let go with no other key pressed meanwhile, so that Left Alt+F4 quits and binds
// nothing.
static bool isModifier(int32_t sdlSymbol)
{
    return sdlSymbol >= SDLK_RSHIFT && sdlSymbol <= SDLK_COMPOSE;
}

static bool takeCapturedKey(int32_t sdlSymbol, bool down)
{
    ControlsCursor &cursor = shell.controls;
    if (!cursor.capturing)
        return false;
    if (!down) {
        if (sdlSymbol == cursor.pendingModifier)
            captureKey(sdlSymbol);
        return true;
    }
    if (sdlSymbol == SDLK_ESCAPE) {
        cursor.capturing = false; // Escape cancels: it is never captured here
        cursor.pendingModifier = 0;
        return true;
    }
    if (isModifier(sdlSymbol)) {
        cursor.pendingModifier = sdlSymbol;
        return true;
    }
    cursor.pendingModifier = 0;
    captureKey(sdlSymbol);
    return true;
}

static bool takeCapturedButton(int32_t button)
{
    ControlsCursor &cursor = shell.controls;
    if (!cursor.capturing)
        return false;
    // The pad has no Escape: its Back button cancels, except on back's own line.
    if (button == padButtonInForce(controlBindings(), ActionBack) && cursor.row != ActionBack) {
        cursor.capturing = false;
        return true;
    }
    ControlBindings chosen = controlBindings();
    keepOrRefuse(chosen, bindPadButton(chosen, cursor.row, button), padButtonName(button));
    return true;
}

static std::string firstKey(ControlAction action)
{
    const std::vector<std::string> keys = keysInForce(controlBindings(), action);
    return keys.empty() ? "" : keys.front();
}

constexpr const char *PadSteeringWords = "d-pad  stick";

ControlsView controlsScreenView()
{
    const ControlsCursor &cursor = shell.controls;
    ControlsView view{{},
                      cursor.row,
                      cursor.capturing,
                      cursor.markedRows,
                      firstKey(ActionStart),
                      firstKey(ActionBack),
                      cursor.refusal,
                      cursor.taken};
    for (ControlAction a = 0; a < controlActionTable.count; ++a) {
        const int32_t button = padButtonInForce(controlBindings(), a);
        // The d-pad and the stick always swim, whatever the buttons are bound to.
        const bool steering = actionInfo(a).held;
        const std::string pad = button != NoPadButton ? padButtonName(button)
                                : steering            ? PadSteeringWords
                                                      : "";
        view.lines.push_back(
            ControlsLine{actionInfo(a).name, keysInForce(controlBindings(), a), pad});
    }
    view.lines.push_back(ControlsLine{});
    view.lines.push_back(ControlsLine{ShareLineWords, {shareChoiceName(settings.share)}, ""});
    return view;
}

static void drawControls(const World &) { drawControlsScreen(controlsScreenView()); }

const ScreenInfo controlsScreen = {
    .name = "controls",
    .state = StateControls,
    .enter = enterControls,
    .act = actOnControls,
    .takeKey = takeCapturedKey,
    .takeButton = takeCapturedButton,
    .draw = drawControls,
};
