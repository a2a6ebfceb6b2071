// Puts the shell and the world back to their start-up values between tests.
#pragma once

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/app.h"
#include "game/game.h"
#include "support/test_support.h"

inline void resetShell()
{
    world = worldAtProgramStart();
    shell.loop = LoopState{};
    shell.screens = ScreenFlow{};
    shell.controls = ControlsCursor{};
    shell.held = HeldKeys{};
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

// A key pressed and let go, as the player does.
inline void pressAndRelease(SDLKey key)
{
    takeEvent(keyEvent(SDL_KEYDOWN, key));
    takeEvent(keyEvent(SDL_KEYUP, key));
}

// The shell at its start, the game's own bindings, and a settings file of the test's own, where
// a choice made on the controls screen is saved.
struct FreshBindings : ::testing::Test {
    TempDir dir;
    std::string previousPath = settingsPath();
    void SetUp() override
    {
        setSettingsPath(dir.file(SettingsFileName));
        resetShell();
        chooseControls(ControlBindings{});
    }
    void TearDown() override
    {
        chooseControls(ControlBindings{});
        setSettingsPath(previousPath);
    }
};
