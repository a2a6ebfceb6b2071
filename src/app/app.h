// Application shell: start-up and its order of loading, the window, the fixed-step main loop,
// the translation of SDL events into the game's commands, the error dialog and the frame-rate
// diagnostics. The top layer: nothing else includes this header.
#pragma once

#include <cstdint>

#include "game/game.h"

union SDL_Event;
struct SDL_Surface;

// ---- events.cpp: SDL events into the game's commands --------------------------------------

void handleEvent(const SDL_Event &event);
int32_t gameKeyOf(int32_t sdlSymbol); // the game's key code for an SDL 1.2 key symbol

// ---- mainloop.cpp: the loop that turns real time into 0.02 s ticks ----------------------

// The window's caption; the build gives the version.
constexpr const char *WindowCaption = ZATHROWE_WINDOW_CAPTION;

constexpr float LongestFrameSeconds = 0.2f; // a longer stall is simulated as this much
constexpr uint32_t PassSleepMs = 5;         // rest at the end of every pass

extern float stepAccumulator;
extern bool firstFrame;
extern double lastFrameTime;
extern SDL_Surface *videoSurface;

// What the loop does to the outside world. The game runs on the SDL defaults; tests put a fake
// clock and queue here to check the timing rules without a window.
struct LoopHooks {
    int (*pollEvent)(SDL_Event *event); // 1 and an event, or 0 when the queue is empty
    uint32_t (*readClockMs)();          // a millisecond clock
    void (*runTick)();                  // one simulation step
    void (*presentFrame)();             // clear, draw and swap one frame
    void (*sleepMs)(uint32_t ms);
};
extern LoopHooks loopHooks;

float frameSeconds();
int runMainLoop(); // returns 0 after a quit command
void presentFrame();

// ---- startup.cpp: start-up order, the window, the exit handler ---------------------------

int gameMain(); // the whole program; main() returns its result
// The pools, the textures, the crocodile's first record and the sound, in this order.
void loadAssets();
void setupVideo(bool fullscreen, bool swapControl, int width, int height, int bitsPerPixel);
// The world's orthographic projection and the clear colour; needs a current OpenGL context.
void setupProjection();
void seedRandom();
void shutdownLibraries();

// ---- errorbox.cpp: the one error dialog ----------------------------------------------------

// Shows a modal "Error" dialog with the text and an OK button and returns once it is dismissed.
// Without a display the text goes to standard error instead.
void showErrorBox(const char *caption, const char *text);

// ---- diagnostics.cpp: frame-rate counter and debug console --------------------------------
// Aids for a developer chasing a slow frame or a lost message: the game itself never calls them.

typedef void (*FrameRateReporter)(float framesPerSecond, int32_t userValue);

extern float fpsElapsed;
extern uint32_t fpsFrames;
extern FrameRateReporter fpsReporter;
extern int32_t fpsReporterValue;

void countFrame(float dt);
void setFrameRateReporter(FrameRateReporter reporter, int32_t userValue);
void printFrameRate(float framesPerSecond, int32_t userValue);
void openDebugConsole();
