// Keys and pad buttons into the actions the player bound them to: SDL's key names both ways,
// and what each action does on each screen. The rules keep their own key codes: a rebind
// changes what the shell sends them, never the rules.
#include <SDL/SDL.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "app/app.h"
#include "audio/audio.h"

// SDL 1.2 has no call from a name to a key: the table is built once by asking SDL the name of
// every key of its range, so that it always agrees with the library in use.
static const std::map<std::string, int32_t> &keysByName()
{
    static const std::map<std::string, int32_t> table = [] {
        std::map<std::string, int32_t> names;
        for (int32_t key = SDLK_FIRST + 1; key < SDLK_LAST; ++key) {
            const char *name = SDL_GetKeyName(static_cast<SDLKey>(key));
            if (name && *name && std::string(name) != "unknown key")
                names.emplace(name, key); // the first key of a name is the one it means
        }
        return names;
    }();
    return table;
}

int32_t sdlKeyNamed(const std::string &name)
{
    const auto found = keysByName().find(name);
    return found == keysByName().end() ? SDLK_UNKNOWN : found->second;
}

std::string sdlKeyName(int32_t sdlSymbol)
{
    if (sdlSymbol <= SDLK_FIRST || sdlSymbol >= SDLK_LAST)
        return "";
    const char *name = SDL_GetKeyName(static_cast<SDLKey>(sdlSymbol));
    return name ? name : "";
}

void checkControlNames()
{
    ControlBindings bindings = controlBindings();
    for (int a = 0; a < ControlActionCount; ++a) {
        ActionBinding &binding = bindings.actions[a];
        for (const std::string &key :
             binding.keysChosen ? binding.keys : std::vector<std::string>{}) {
            if (sdlKeyNamed(key) != SDLK_UNKNOWN)
                continue;
            std::fprintf(stderr,
                         "zathrowe: settings: no key is named \"%s\"; %s keeps its default keys\n",
                         key.c_str(), controlActions[a].name);
            binding = ActionBinding{false, {}, binding.padChosen, binding.padButton};
            break;
        }
    }
    chooseControls(bindings);
}

// The actions answering to an input: first those the player chose it for, then those whose
// defaults hold it and that the player left alone, unless a chosen one took it from them (one
// that may share it, as start may with pause, keeps it).
template <typename Holds>
static BoundActions actionsAnswering(Holds holds)
{
    const ControlBindings &bindings = controlBindings();
    BoundActions found{};
    for (bool chosen : {true, false}) {
        for (int a = 0; a < ControlActionCount && found.count < MaxBoundActions; ++a) {
            const ControlAction action = static_cast<ControlAction>(a);
            const bool free = found.count == 0 || actionsMayShare(found.actions[0], action);
            if (free && holds(bindings, action, chosen))
                found.actions[found.count++] = action;
        }
    }
    return found;
}

BoundActions actionsOfKey(int32_t sdlSymbol)
{
    const std::string name = sdlKeyName(sdlSymbol);
    if (name.empty())
        return BoundActions{};
    return actionsAnswering(
        [&name](const ControlBindings &bindings, ControlAction action, bool chosen) {
            const ActionBinding &binding = bindings.actions[action];
            if (binding.keysChosen != chosen)
                return false;
            const std::vector<std::string> keys = keysInForce(bindings, action);
            return std::find(keys.begin(), keys.end(), name) != keys.end();
        });
}

BoundActions actionsOfPadButton(int32_t button)
{
    return actionsAnswering(
        [button](const ControlBindings &bindings, ControlAction action, bool chosen) {
            return bindings.actions[action].padChosen == chosen &&
                   padButtonInForce(bindings, action) == button;
        });
}

// Start and pause may share an input: in a game it pauses, elsewhere it starts.
ControlAction actionForScreen(const BoundActions &bound)
{
    if (bound.count == 0)
        return ControlActionCount;
    for (int i = 0; i < bound.count; ++i) {
        const bool pausing = bound.actions[i] == ActionPause;
        if (pausing == (world.run.gameState == StatePlaying))
            return bound.actions[i];
    }
    return bound.actions[0];
}

// The rules' key for each action; the shell's own actions have none.
static const int32_t actionGameKeys[ControlActionCount] = {
    KeyUp,     KeyDown,  KeyLeft,  KeyRight, KeyRightCtrl, KeyPause, KeyReturn,
    KeyEscape, KeyOther, KeyOther, KeyOther, KeyOther,     KeyOther, KeyOther,
};

int32_t gameKeyOfAction(ControlAction action) { return actionGameKeys[action]; }

// What an action does outside name entry and the controls screen. `ownKey` is the game key of
// the key pressed when the player left the action at its defaults: Space and P then keep the
// narrower meaning they always had (they act only in a game); a chosen key does all the action
// does.
void runAction(ControlAction action, int32_t ownKey)
{
    switch (action) {
    case ActionFullscreen:
        toggleFullscreen();
        noteScreenMode();
        break;
    case ActionMute:
        toggleMute();
        noteSoundLevel();
        break;
    case ActionVolumeDown:
        stepVolume(-1);
        noteSoundLevel();
        break;
    case ActionVolumeUp:
        stepVolume(+1);
        noteSoundLevel();
        break;
    case ActionControls:
        if (world.run.gameState == StateTitle)
            openControlsScreen();
        break;
    case ActionScores: openScoreList(); break;
    default: pressKey(ownKey != KeyOther ? ownKey : gameKeyOfAction(action), 0u); break;
    }
}

// The name editor's own keys: whatever the bindings, they type.
static bool typesInNameEntry(int32_t sdlSymbol)
{
    return (sdlSymbol >= SDLK_a && sdlSymbol <= SDLK_z) || sdlSymbol == SDLK_SPACE ||
           sdlSymbol == SDLK_BACKSPACE;
}

// True when every key of the action types in name entry: Enter and Escape then still confirm
// and cancel there, so that a name can always be finished from the keyboard.
static bool boundOnlyToTypingKeys(ControlAction action)
{
    for (const std::string &key : keysInForce(controlBindings(), action))
        if (!typesInNameEntry(sdlKeyNamed(key)))
            return false;
    return true;
}

static void pressNameEntryKey(int32_t sdlSymbol)
{
    if (typesInNameEntry(sdlSymbol)) {
        pressKey(gameKeyOf(sdlSymbol), 0u);
        return;
    }
    const ControlAction action = actionForScreen(actionsOfKey(sdlSymbol));
    // The sound level's default keys have always gone to the name editor; keys the player
    // chose for it work here as everywhere.
    const bool soundLevel =
        action == ActionMute || action == ActionVolumeDown || action == ActionVolumeUp;
    if (action == ActionStart || action == ActionBack || action == ActionFullscreen ||
        (soundLevel && controlBindings().actions[action].keysChosen)) {
        runAction(action, KeyOther);
    } else if (action == ControlActionCount) {
        if (sdlSymbol == SDLK_RETURN && boundOnlyToTypingKeys(ActionStart))
            pressKey(KeyReturn, 0u);
        if (sdlSymbol == SDLK_ESCAPE && boundOnlyToTypingKeys(ActionBack))
            pressKey(KeyEscape, 0u);
    }
}

void pressBoundKey(int32_t sdlSymbol, uint32_t modifiers)
{
    // Left Alt+F4 quits whatever the bindings: no choice can take the way out away.
    if (gameKeyOf(sdlSymbol) == KeyF4 && (modifiers & ModLeftAlt)) {
        pressKey(KeyF4, ModLeftAlt);
        return;
    }
    if (world.run.gameState == StateControls) {
        pressControlsScreenKey(sdlSymbol);
        return;
    }
    if (world.run.gameState == StateNameEntry) {
        pressNameEntryKey(sdlSymbol);
        return;
    }
    const BoundActions bound = actionsOfKey(sdlSymbol);
    const ControlAction action = actionForScreen(bound);
    if (action == ControlActionCount)
        return; // a key no action answers to, a default taken from its action among them
    const bool defaults = !controlBindings().actions[action].keysChosen;
    runAction(action, defaults ? gameKeyOf(sdlSymbol) : KeyOther);
}

// The shell's own actions (fullscreen, mute, the volume), where they are all a key may do, as
// while a replay plays; false for any other key.
bool pressBoundShellKey(int32_t sdlSymbol)
{
    const ControlAction action = actionForScreen(actionsOfKey(sdlSymbol));
    const bool shellAction = action == ActionFullscreen || action == ActionMute ||
                             action == ActionVolumeDown || action == ActionVolumeUp;
    if (shellAction)
        runAction(action, KeyOther);
    return shellAction;
}

// Only the arrows are held; each lets go of what its press held, in every state.
void releaseBoundKey(int32_t sdlSymbol)
{
    const BoundActions bound = actionsOfKey(sdlSymbol);
    for (int i = 0; i < bound.count; ++i)
        if (bound.actions[i] <= ActionRight)
            releaseKey(gameKeyOfAction(bound.actions[i]));
}
