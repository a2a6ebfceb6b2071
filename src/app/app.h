// Application shell: start-up, the fixed-step main loop, the game states with their key
// commands, and the frame-rate diagnostics. This header stays free of SDL so that the rules
// (src/game, src/store) can read the game state without a window.
#pragma once

#include <cstdint>

union SDL_Event;
struct SDL_Surface;

// ---- states.cpp: game states and keyboard commands -------------------------------------

enum GameState : int32_t {
    StateTitle = 0,
    StatePlaying = 1,
    StateScoreList = 2,
    StateNameEntry = 3,
};

extern GameState gameState;
extern bool paused;
extern bool downHeld;
extern bool upHeld;
extern bool rightHeld;
extern bool leftHeld;

// Set by the quit commands; the main loop returns once the current drain of the queue is done.
extern bool quitRequested;

void handleEvent(const SDL_Event &event);
// The pause key freezes only a game in progress: no tick runs and each frame shows the pause.
bool gameFrozen();
void startNewGame();
void returnToTitle();
void startDive();

// ---- mainloop.cpp: the loop that turns real time into 0.02 s ticks ----------------------

constexpr float TickSeconds = 0.02f;       // one simulation step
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

typedef void (*FrameRateReporter)(float framesPerSecond, int32_t userValue);

extern float fpsElapsed;
extern uint32_t fpsFrames;
extern FrameRateReporter fpsReporter;
extern int32_t fpsReporterValue;

void countFrame(float dt);
void setFrameRateReporter(FrameRateReporter reporter, int32_t userValue);
void printFrameRate(float framesPerSecond, int32_t userValue);
void openDebugConsole();
