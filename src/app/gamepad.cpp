// The first gamepad, read through SDL 1.2's joystick interface: its d-pad and left stick swim
// as the arrows do, its buttons stand in for the few keys a game needs.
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
    stateSeen = gameState;
    openFirstPad();
}

bool gamepadOpen() { return firstPad != nullptr; }

static void sendDirection(bool &sent, bool held, int32_t key)
{
    if (sent == held)
        return;
    sent = held;
    if (held)
        pressKey(key, 0u);
    else
        releaseKey(key);
}

static void sendDirections()
{
    sendDirection(directionsSent.up, hatHeld.up || stickHeld.up, KeyUp);
    sendDirection(directionsSent.down, hatHeld.down || stickHeld.down, KeyDown);
    sendDirection(directionsSent.left, hatHeld.left || stickHeld.left, KeyLeft);
    sendDirection(directionsSent.right, hatHeld.right || stickHeld.right, KeyRight);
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

// SDL 1.2 lists the pads once, when its joystick part starts, so a pad plugged in later is
// found only by starting that part again. That is done on the title, where the short scan
// costs no game anything, and only while no pad is open.
void lookForGamepadOnTitle()
{
    const bool arrived = gameState == StateTitle && stateSeen != StateTitle;
    stateSeen = gameState;
    if (!arrived || !joystickStarted || firstPad)
        return;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    joystickStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    openFirstPad();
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

// Start is the one button for going on: it starts a game where Enter does and pauses one in
// progress. In name entry it does nothing: a pad cannot type the name it would confirm.
static void pressStart()
{
    switch (gameState) {
    case StateTitle:
    case StateScoreList: pressKey(KeyReturn, 0u); break;
    case StatePlaying: pressKey(KeyPause, 0u); break;
    case StateNameEntry: break;
    }
}

static void pressButton(uint8_t button)
{
    switch (button) {
    case PadDiveButton: pressKey(KeyRightCtrl, 0u); break;
    case PadBackButton: pressKey(KeyEscape, 0u); break;
    case PadStartButton: pressStart(); break;
    default: break;
    }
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
    default: break; // a button let go means nothing: the game acts on presses only
    }
}
