// The first gamepad, read through SDL 1.2's joystick interface: its d-pad and left stick send
// the directions as the arrows do, and its buttons do what the player bound them to, screen by
// screen as the keys do.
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

static void sendDirection(bool &sent, bool held, ControlAction direction)
{
    if (sent == held)
        return;
    sent = held;
    if (held)
        pressDirection(direction);
    else
        releaseDirection(direction);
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
            pressBoundButton(event.jbutton.button);
        break;
    case SDL_JOYBUTTONUP:
        if (event.jbutton.which == FirstPadIndex)
            releaseBoundButton(event.jbutton.button);
        break;
    default: break;
    }
}
