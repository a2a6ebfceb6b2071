// Puts the shell and the world back to their start-up values between tests.
#pragma once

#include <SDL/SDL.h>

#include "app/app.h"
#include "game/game.h"

inline void resetShell()
{
    world = worldAtProgramStart();
    shell.loop = LoopState{};
    shell.screens = ScreenFlow{};
    shell.controls = ControlsCursor{};
    scoreBook.highScores = HighScoreTable{}; // and the name editor with nothing typed
    scoreBook.newEntryIndex = 0;
    scoreBook.nameLength = 0;
}

inline SDL_Event keyEvent(Uint8 type, SDLKey sym, SDLMod mod = KMOD_NONE)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    return event;
}

inline SDL_Event quitEvent()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    return event;
}
