// Name entry: letters, Space and Backspace type whatever the bindings, start confirms and back
// leaves the name empty. Keys still held from play, or pressed in the moment the table comes up,
// were meant for the crocodile and type nothing. From a pad, as arcade cabinets do it: up and down
// step the last letter through the alphabet and a space, right (or dive) moves on to a new letter,
// left takes the last one back.
#include <SDL/SDL.h>

#include "app/app.h"
#include "render/render.h"

constexpr int32_t CycleLength = 27; // a to z, then a space
constexpr int32_t SpaceInCycle = 26;
// After the hand-off, presses still come in bursts aimed at a crocodile that is gone.
constexpr float NameEntrySettleSeconds = 0.5f;

static bool typesInName(int32_t sdlSymbol)
{
    return (sdlSymbol >= SDLK_a && sdlSymbol <= SDLK_z) || sdlSymbol == SDLK_SPACE ||
           sdlSymbol == SDLK_BACKSPACE;
}

// True when every key of the action types here: Enter and Escape then still confirm and
// cancel, so that a name can always be finished from the keyboard.
static bool boundOnlyToTypingKeys(ControlAction action)
{
    for (const std::string &key : keysInForce(controlBindings(), action))
        if (!typesInName(sdlKeyNamed(key)))
            return false;
    return true;
}

// Keys that type a character a name cannot hold (digits, punctuation, the keypad's) belong to
// the name editor all the same, which drops them: the sound level's default keys among them.
static bool typesACharacter(int32_t sdlSymbol)
{
    return (sdlSymbol > SDLK_SPACE && sdlSymbol < SDLK_DELETE) ||
           (sdlSymbol >= SDLK_KP0 && sdlSymbol <= SDLK_KP_EQUALS && sdlSymbol != SDLK_KP_ENTER);
}

// Start, back and the keys that type: what a press left over from play must not reach.
static bool editsTheName(int32_t sdlSymbol)
{
    if (typesInName(sdlSymbol) || typesACharacter(sdlSymbol) || sdlSymbol == SDLK_RETURN ||
        sdlSymbol == SDLK_ESCAPE)
        return true;
    for (const ControlAction action : actionsOfKey(sdlSymbol))
        if (action == ActionStart || action == ActionBack)
            return true;
    return false;
}

// The rules' own clock since the death, so that the moment is the same however the frames fall;
// a table reached without a death (a test, a name entry left open) has no such moment.
static bool tableJustCameUp()
{
    return !world.game.playerAlive &&
           world.game.gameOverTimer < DyingSeconds + NameEntrySettleSeconds;
}

static bool takeNameKey(int32_t sdlSymbol, bool down)
{
    if (!down)
        return false;
    if ((keyHeldFromAnotherScreen(sdlSymbol) || tableJustCameUp()) && editsTheName(sdlSymbol))
        return true;
    if (typesInName(sdlSymbol)) {
        pressKey(gameKeyOf(sdlSymbol), 0u);
        return true;
    }
    if (typesACharacter(sdlSymbol))
        return true;
    if (!actionsOfKey(sdlSymbol).empty())
        return false;
    if (sdlSymbol == SDLK_RETURN && boundOnlyToTypingKeys(ActionStart))
        pressKey(KeyReturn, 0u);
    if (sdlSymbol == SDLK_ESCAPE && boundOnlyToTypingKeys(ActionBack))
        pressKey(KeyEscape, 0u);
    return true;
}

static int32_t keyOfCyclePlace(int32_t place)
{
    return place == SpaceInCycle ? KeySpace : 'a' + place;
}

static void stepNameLetter(int32_t step)
{
    if (scoreBook.nameLength == 0) {
        pressKey(step > 0 ? 'a' : 'z', 0u);
        return;
    }
    const int32_t letter = scoreBook.nameLetters[scoreBook.nameLength - 1];
    const int32_t place = letter < 0 ? SpaceInCycle : letter;
    pressKey(KeyBackspace, 0u);
    pressKey(keyOfCyclePlace((place + step + CycleLength) % CycleLength), 0u);
}

static void moveOnInName()
{
    if (scoreBook.nameLength < NameBytes)
        pressKey('a', 0u);
}

// The directions and dive spell a name from the pad; from the keyboard the letters do that.
static bool actOnName(ControlAction action, InputSource source)
{
    switch (action) {
    case ActionUp:
    case ActionDown:
    case ActionLeft:
    case ActionRight:
    case ActionDive: break;
    default: return false; // start, back and the shell's own act by their rows
    }
    if (source == FromKeyboard || tableJustCameUp())
        return true; // the pad's A mashed at the crocodile spells nothing either
    switch (action) {
    case ActionUp: stepNameLetter(+1); break;
    case ActionDown: stepNameLetter(-1); break;
    case ActionLeft: pressKey(KeyBackspace, 0u); break;
    default: moveOnInName(); break;
    }
    return true;
}

static void drawNameEntry(const World &current)
{
    drawNameEntryScreen(NameEntryView{
        current.game, scoreBook.highScores, scoreBook.newEntryIndex, scoreBook.nameLength,
        keysInForce(controlBindings(), ActionStart), keysInForce(controlBindings(), ActionBack)});
}

const ScreenInfo nameEntryScreen = {
    .name = "name entry",
    .state = StateNameEntry,
    .enter = nullptr,
    .act = actOnName,
    .takeKey = takeNameKey,
    .takeButton = nullptr,
    .draw = drawNameEntry,
};
