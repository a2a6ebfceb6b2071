// SDL's events turned into the game's commands: the close button, key symbols translated into
// the game's own key codes, the window's focus and size, and the gamepad.
#include <SDL/SDL.h>

#include "app/app.h"

static_assert(SDLK_BACKSPACE == KeyBackspace && SDLK_RETURN == KeyReturn &&
                  SDLK_SPACE == KeySpace && SDLK_ESCAPE == KeyEscape && SDLK_a == 'a' &&
                  SDLK_p == KeyLetterP,
              "SDL gives a key that types a character that character's code, as the game does");

int32_t gameKeyOf(int32_t sdlSymbol)
{
    switch (sdlSymbol) {
    case SDLK_UP: return KeyUp;
    case SDLK_DOWN: return KeyDown;
    case SDLK_RIGHT: return KeyRight;
    case SDLK_LEFT: return KeyLeft;
    case SDLK_RCTRL: return KeyRightCtrl;
    case SDLK_PAUSE: return KeyPause;
    case SDLK_F4: return KeyF4;
    default: break;
    }
    // Below 128 SDL's symbols are the characters' own codes; Pause (19) was taken above.
    if (sdlSymbol > 0 && sdlSymbol < FirstSpecialKey)
        return sdlSymbol;
    return KeyOther;
}

static uint32_t gameModifiersOf(SDLMod mod) { return (mod & KMOD_LALT) ? ModLeftAlt : 0u; }

// Every key goes by the bindings in force (controls.cpp), on every screen, the replay's included:
// F11, M, - and + among them, with the meanings they have always had for a player who changes
// nothing.
static void handleKeyDown(const SDL_KeyboardEvent &key)
{
    pressBoundKey(key.keysym.sym, gameModifiersOf(key.keysym.mod));
}

// Losing only the mouse pointer is not looking away: the player may well be still playing.
static void handleActivity(const SDL_ActiveEvent &active)
{
    if (active.state & SDL_APPACTIVE)
        shell.screen.iconified = active.gain == 0;
    if (active.gain == 0 && (active.state & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)) != 0)
        pauseForLostFocus();
}

void handleEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_QUIT: world.run.quitRequested = true; break;
    case SDL_KEYUP:
        if (!shell.playback.active) // the replay's own keys are held as it held them
            releaseBoundKey(event.key.keysym.sym);
        break;
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_ACTIVEEVENT: handleActivity(event.active); break;
    case SDL_VIDEORESIZE: resizeWindow(event.resize.w, event.resize.h); break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
        if (!shell.playback.active)
            handleGamepadEvent(event);
        break;
    default: break;
    }
}
