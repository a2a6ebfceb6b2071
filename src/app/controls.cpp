// Keys and pad buttons into the actions the player bound them to: SDL's key names both ways, the
// lookup from a key to its actions, and an action run on the current screen. The rules keep
// their own key codes: a rebind changes what the shell sends them, never the rules.
#include <SDL/SDL.h>

#include <cstdio>
#include <string>

#include "app/app.h"
#include "app/platform.h"

int32_t sdlKeyNamed(const std::string &name)
{
    const auto found = platformKeysByName().find(name);
    return found == platformKeysByName().end() ? SDLK_UNKNOWN : found->second;
}

std::string sdlKeyName(int32_t sdlSymbol) { return platformKeyName(sdlSymbol); }

void checkControlNames()
{
    ControlBindings bindings = controlBindings();
    for (ControlAction a = 0; a < controlActionTable.count; ++a) {
        ActionBinding &binding = bindings.actions[a];
        for (const std::string &key :
             binding.keysChosen ? binding.keys : std::vector<std::string>{}) {
            if (sdlKeyNamed(key) != SDLK_UNKNOWN)
                continue;
            std::fprintf(stderr,
                         "zathrowe: settings: no key is named \"%s\"; %s keeps its default keys\n",
                         key.c_str(), actionInfo(a).name);
            binding = ActionBinding{false, {}, binding.padChosen, binding.padButton};
            break;
        }
    }
    chooseControls(bindings);
}

// ---- the lookup, built once per change of the bindings -------------------------------------

static void addPadButton(KeyLookup &lookup, const ControlBindings &bindings, bool chosen)
{
    for (ControlAction a = 0; a < controlActionTable.count; ++a) {
        const int32_t button = padButtonInForce(bindings, a);
        if (button == NoPadButton || bindings.actions[a].padChosen != chosen)
            continue;
        std::vector<ControlAction> &found = lookup.byPadButton[button];
        bool meets = false;
        for (const ControlAction other : found)
            meets = meets || !actionsMayShare(other, a);
        if (!meets)
            found.push_back(a);
    }
}

static const KeyLookup &keyLookup()
{
    KeyLookup &lookup = shell.keys;
    if (lookup.generation == controlsGeneration() && lookup.rows == controlActionTable.rows &&
        lookup.count == controlActionTable.count)
        return lookup;
    const ControlBindings &bindings = controlBindings();
    lookup =
        KeyLookup{controlsGeneration(), controlActionTable.rows, controlActionTable.count, {}, {}};
    for (ControlAction a = 0; a < controlActionTable.count; ++a) {
        for (const std::string &key : keysInForce(bindings, a)) {
            const int32_t symbol = sdlKeyNamed(key);
            if (symbol != SDLK_UNKNOWN && lookup.byKey.count(symbol) == 0)
                lookup.byKey[symbol] = actionsOfKeyName(bindings, key);
        }
    }
    // A chosen button takes it from a default one, as a chosen key does.
    addPadButton(lookup, bindings, true);
    addPadButton(lookup, bindings, false);
    return lookup;
}

static std::vector<ControlAction>
foundIn(const std::unordered_map<int32_t, std::vector<ControlAction>> &table, int32_t input)
{
    const auto found = table.find(input);
    return found == table.end() ? std::vector<ControlAction>{} : found->second;
}

std::vector<ControlAction> actionsOfKey(int32_t sdlSymbol)
{
    return foundIn(keyLookup().byKey, sdlSymbol);
}

std::vector<ControlAction> actionsOfPadButton(int32_t button)
{
    return foundIn(keyLookup().byPadButton, button);
}

// ---- what an action does on the current screen -------------------------------------------

static bool actsHere(ControlAction action)
{
    return (actionInfo(action).screens & (1u << shell.screens.current)) != 0;
}

static void runRow(ControlAction action)
{
    const ControlActionInfo &row = actionInfo(action);
    if (row.run)
        row.run();
    else if (row.gameKey != NoGameKey)
        pressKey(row.gameKey, 0u);
}

bool runActionOnScreen(ControlAction action, InputSource source)
{
    const ScreenInfo &screen = currentScreen();
    if (screen.act && screen.act(action, source))
        return true;
    if (!actsHere(action))
        return false;
    runRow(action);
    return true;
}

// The first of the actions an input answers to that means something on this screen.
static void runFirstThatActs(const std::vector<ControlAction> &actions, InputSource source)
{
    for (const ControlAction action : actions)
        if (runActionOnScreen(action, source))
            return;
}

bool keyHeldFromAnotherScreen(int32_t sdlSymbol)
{
    const auto found = shell.held.downOn.find(sdlSymbol);
    return found != shell.held.downOn.end() && found->second != shell.screens.current;
}

void pressBoundKey(int32_t sdlSymbol, uint32_t modifiers)
{
    // Left Alt+F4 quits whatever the bindings and the screen: no choice takes the way out away.
    if (gameKeyOf(sdlSymbol) == KeyF4 && (modifiers & ModLeftAlt)) {
        pressKey(KeyF4, ModLeftAlt);
        return;
    }
    shell.held.downOn.try_emplace(sdlSymbol, shell.screens.current);
    const ScreenInfo &screen = currentScreen();
    if (screen.takeKey && screen.takeKey(sdlSymbol, true))
        return;
    runFirstThatActs(actionsOfKey(sdlSymbol), FromKeyboard);
}

// What a press held is let go of on every screen: a direction held while the screen changed
// stays held until its key comes up.
static void letGoOf(const std::vector<ControlAction> &actions)
{
    for (const ControlAction action : actions)
        if (actionInfo(action).held)
            releaseKey(actionInfo(action).gameKey);
}

void releaseBoundKey(int32_t sdlSymbol)
{
    shell.held.downOn.erase(sdlSymbol);
    const ScreenInfo &screen = currentScreen();
    if (screen.takeKey && screen.takeKey(sdlSymbol, false))
        return;
    letGoOf(actionsOfKey(sdlSymbol));
}

void pressBoundButton(int32_t button)
{
    const ScreenInfo &screen = currentScreen();
    if (screen.takeButton && screen.takeButton(button))
        return;
    runFirstThatActs(actionsOfPadButton(button), FromPad);
}

void releaseBoundButton(int32_t button) { letGoOf(actionsOfPadButton(button)); }

void pressDirection(ControlAction direction) { runActionOnScreen(direction, FromPad); }

void releaseDirection(ControlAction direction) { letGoOf({direction}); }
