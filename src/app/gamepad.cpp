// The first gamepad, read through SDL 1.2's joystick interface: its d-pad and left stick swim
// as the arrows do, its buttons do what the player bound them to, and it enters a name.
#include <SDL/SDL.h>

#include "app/app.h"

constexpr int FirstPadIndex = 0;

struct PadDirections {
    bool up;
    bool down;
    bool left;
    bool right;
};

static bool joystickStarted = false;
static SDL_Joystick *firstPad = nullptr;
static GameState stateSeen = StateTitle;
// The d-pad and the stick each hold directions; the game hears the two together, as one
// keyboard, so that letting go of one while the other still points keeps the crocodile going.
static PadDirections hatHeld{}, stickHeld{}, directionsSent{};

static void openFirstPad()
{
    if (!joystickStarted || firstPad || SDL_NumJoysticks() <= FirstPadIndex)
        return;
    firstPad = SDL_JoystickOpen(FirstPadIndex);
    SDL_JoystickEventState(SDL_ENABLE);
}

void startGamepad()
{
    // A system without joystick support plays from the keyboard: no reason to stop.
    joystickStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    stateSeen = world.run.gameState;
    openFirstPad();
}

bool gamepadOpen() { return firstPad != nullptr; }

// Name entry from a pad, as arcade cabinets do it: up and down step the last letter through
// the alphabet and a space, right (or the dive button) moves on to a new letter, left takes the
// last one back, Start confirms. The letters reach the name editor as typed keys.
constexpr int32_t CycleLength = 27; // a to z, then a space
constexpr int32_t SpaceInCycle = 26;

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

static void runNameEntryAction(ControlAction action)
{
    switch (action) {
    case ActionUp: stepNameLetter(+1); break;
    case ActionDown: stepNameLetter(-1); break;
    case ActionRight:
    case ActionDive: moveOnInName(); break;
    case ActionLeft: pressKey(KeyBackspace, 0u); break;
    case ActionStart: pressKey(KeyReturn, 0u); break;
    case ActionBack: pressKey(KeyEscape, 0u); break;
    case ActionFullscreen:
    case ActionMute:
    case ActionVolumeDown:
    case ActionVolumeUp: runAction(action, KeyOther); break;
    default: break;
    }
}

// A direction the pad starts to hold: swims, or moves through the name or the controls screen.
static void pressDirection(ControlAction direction)
{
    switch (world.run.gameState) {
    case StateNameEntry: runNameEntryAction(direction); break;
    case StateControls: runControlsScreenAction(direction); break;
    default: pressKey(gameKeyOfAction(direction), 0u); break;
    }
}

static void sendDirection(bool &sent, bool held, ControlAction direction)
{
    if (sent == held)
        return;
    sent = held;
    if (held)
        pressDirection(direction);
    else
        releaseKey(gameKeyOfAction(direction));
}

static void sendDirections()
{
    sendDirection(directionsSent.up, hatHeld.up || stickHeld.up, ActionUp);
    sendDirection(directionsSent.down, hatHeld.down || stickHeld.down, ActionDown);
    sendDirection(directionsSent.left, hatHeld.left || stickHeld.left, ActionLeft);
    sendDirection(directionsSent.right, hatHeld.right || stickHeld.right, ActionRight);
}

void stopGamepad()
{
    hatHeld = stickHeld = PadDirections{};
    sendDirections();
    if (firstPad)
        SDL_JoystickClose(firstPad);
    firstPad = nullptr;
    if (joystickStarted)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    joystickStarted = false;
}

// SDL 1.2 lists the pads once, when its joystick part starts, so a pad plugged in later, or
// pulled out and plugged in again, is found only by starting that part again. That is done on
// every arrival at the title, where the short scan costs no game anything.
void lookForGamepadOnTitle()
{
    const bool arrived = world.run.gameState == StateTitle && stateSeen != StateTitle;
    stateSeen = world.run.gameState;
    if (!arrived || !joystickStarted)
        return;
    stopGamepad();
    startGamepad();
}

static void moveStick(uint8_t axis, int16_t value)
{
    const bool low = value < -PadStickDeadZone;
    const bool high = value > PadStickDeadZone;
    if (axis == PadStickAxisX) {
        stickHeld.left = low;
        stickHeld.right = high;
    } else if (axis == PadStickAxisY) {
        stickHeld.up = low;
        stickHeld.down = high;
    }
    sendDirections();
}

static void moveHat(uint8_t hat, uint8_t value)
{
    if (hat != 0)
        return;
    hatHeld = PadDirections{(value & SDL_HAT_UP) != 0, (value & SDL_HAT_DOWN) != 0,
                            (value & SDL_HAT_LEFT) != 0, (value & SDL_HAT_RIGHT) != 0};
    sendDirections();
}

// Buttons go by the bindings in force. By default Start starts a game where Enter does, pauses
// one in progress and confirms a name; A dives, and moves on to the next letter of a name.
static void pressButton(uint8_t button)
{
    const ControlAction action = actionForScreen(actionsOfPadButton(button));
    switch (world.run.gameState) {
    case StateNameEntry: runNameEntryAction(action); break;
    case StateControls: pressControlsScreenButton(button); break;
    default:
        if (action <= ActionRight)
            pressDirection(action);
        else if (action != ControlActionCount)
            runAction(action, KeyOther);
        break;
    }
}

// Only a button bound to a direction is held: letting go of it lets go of the direction.
static void releaseButton(uint8_t button)
{
    const ControlAction action = actionForScreen(actionsOfPadButton(button));
    if (action <= ActionRight)
        releaseKey(gameKeyOfAction(action));
}

void handleGamepadEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        if (event.jaxis.which == FirstPadIndex)
            moveStick(event.jaxis.axis, event.jaxis.value);
        break;
    case SDL_JOYHATMOTION:
        if (event.jhat.which == FirstPadIndex)
            moveHat(event.jhat.hat, event.jhat.value);
        break;
    case SDL_JOYBUTTONDOWN:
        if (event.jbutton.which == FirstPadIndex)
            pressButton(event.jbutton.button);
        break;
    case SDL_JOYBUTTONUP:
        if (event.jbutton.which == FirstPadIndex)
            releaseButton(event.jbutton.button);
        break;
    default: break;
    }
}
