// The first gamepad, read through SDL 1.2's joystick interface: its d-pad and left stick send
// the directions as the arrows do, and its buttons do what the player bound them to, screen by
// screen as the keys do.
#include <SDL/SDL.h>

#include "app/app.h"

constexpr int FirstPadIndex = 0;

static void openFirstPad()
{
    if (!shell.gamepad.joystickStarted || shell.gamepad.firstPad ||
        SDL_NumJoysticks() <= FirstPadIndex)
        return;
    shell.gamepad.firstPad = SDL_JoystickOpen(FirstPadIndex);
    SDL_JoystickEventState(SDL_ENABLE);
}

void startGamepad()
{
    // A system without joystick support plays from the keyboard: no reason to stop.
    shell.gamepad.joystickStarted = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    shell.gamepad.stateSeen = world.run.gameState;
    openFirstPad();
}

bool gamepadOpen() { return shell.gamepad.firstPad != nullptr; }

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
    GamepadState &pad = shell.gamepad;
    PadDirections &sent = pad.directionsSent;
    sendDirection(sent.up, pad.hatHeld.up || pad.stickHeld.up, ActionUp);
    sendDirection(sent.down, pad.hatHeld.down || pad.stickHeld.down, ActionDown);
    sendDirection(sent.left, pad.hatHeld.left || pad.stickHeld.left, ActionLeft);
    sendDirection(sent.right, pad.hatHeld.right || pad.stickHeld.right, ActionRight);
}

void stopGamepad()
{
    shell.gamepad.hatHeld = shell.gamepad.stickHeld = PadDirections{};
    sendDirections();
    if (shell.gamepad.firstPad)
        SDL_JoystickClose(shell.gamepad.firstPad);
    shell.gamepad.firstPad = nullptr;
    if (shell.gamepad.joystickStarted)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    shell.gamepad.joystickStarted = false;
}

// SDL 1.2 lists the pads once, when its joystick part starts, so a pad plugged in later, or
// pulled out and plugged in again, is found only by starting that part again. That is done on
// every arrival at the title, where the short scan costs no game anything.
void lookForGamepadOnTitle()
{
    const bool arrived = world.run.gameState == StateTitle && shell.gamepad.stateSeen != StateTitle;
    shell.gamepad.stateSeen = world.run.gameState;
    if (!arrived || !shell.gamepad.joystickStarted)
        return;
    stopGamepad();
    startGamepad();
}

static void moveStick(uint8_t axis, int16_t value)
{
    const bool low = value < -PadStickDeadZone;
    const bool high = value > PadStickDeadZone;
    if (axis == PadStickAxisX) {
        shell.gamepad.stickHeld.left = low;
        shell.gamepad.stickHeld.right = high;
    } else if (axis == PadStickAxisY) {
        shell.gamepad.stickHeld.up = low;
        shell.gamepad.stickHeld.down = high;
    }
    sendDirections();
}

static void moveHat(uint8_t hat, uint8_t value)
{
    if (hat != 0)
        return;
    shell.gamepad.hatHeld = PadDirections{.up = (value & SDL_HAT_UP) != 0,
                                          .down = (value & SDL_HAT_DOWN) != 0,
                                          .left = (value & SDL_HAT_LEFT) != 0,
                                          .right = (value & SDL_HAT_RIGHT) != 0};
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
