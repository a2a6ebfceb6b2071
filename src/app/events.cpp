// SDL's events turned into the game's commands: the close button, key symbols translated into
// the game's own key codes, the window's focus and size, and the gamepad.
#include <SDL/SDL.h>

#include "app/app.h"
#include "audio/audio.h"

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

// M, - and + set the sound level in every state but name entry, where M types an m and the
// others reach the name editor as before. True when the key was taken here.
static bool handleSoundLevelKey(SDLKey symbol)
{
    if (world.run.gameState == StateNameEntry)
        return false;
    switch (symbol) {
    case SDLK_m: toggleMute(); return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: stepVolume(-1); return true;
    case SDLK_PLUS:
    case SDLK_EQUALS: // the + key's own symbol on layouts where + needs Shift
    case SDLK_KP_PLUS: stepVolume(+1); return true;
    default: return false;
    }
}

// F11 belongs to the window, not to the game: it works in every state, name entry included,
// and never reaches the rules.
static void handleKeyDown(const SDL_KeyboardEvent &key)
{
    if (key.keysym.sym == SDLK_F11) {
        toggleFullscreen();
        return;
    }
    if (handleSoundLevelKey(key.keysym.sym))
        return;
    pressKey(gameKeyOf(key.keysym.sym), gameModifiersOf(key.keysym.mod));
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
    case SDL_KEYUP: releaseKey(gameKeyOf(event.key.keysym.sym)); break;
    case SDL_KEYDOWN: handleKeyDown(event.key); break;
    case SDL_ACTIVEEVENT: handleActivity(event.active); break;
    case SDL_VIDEORESIZE: resizeWindow(event.resize.w, event.resize.h); break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: handleGamepadEvent(event); break;
    default: break;
    }
}
