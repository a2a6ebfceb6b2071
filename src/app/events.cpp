// SDL's events turned into the game's commands: the close button, and key symbols translated
// into the game's own key codes.
#include <SDL/SDL.h>

#include "app/app.h"

static_assert(SDLK_BACKSPACE == KeyBackspace && SDLK_RETURN == KeyReturn && SDLK_SPACE == KeySpace &&
                  SDLK_ESCAPE == KeyEscape && SDLK_a == 'a',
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

static uint32_t gameModifiersOf(SDLMod mod)
{
    return (mod & KMOD_LALT) ? ModLeftAlt : 0u;
}

void handleEvent(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_QUIT: quitRequested = true; break;
    case SDL_KEYUP: releaseKey(gameKeyOf(event.key.keysym.sym)); break;
    case SDL_KEYDOWN: pressKey(gameKeyOf(event.key.keysym.sym), gameModifiersOf(event.key.keysym.mod)); break;
    default: break;
    }
}
