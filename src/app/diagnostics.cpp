// Diagnostic aids: the frame-rate counter that --fps switches on, and a console nothing opens.
#include <cstdio>

#include "app/app.h"

void countFrame(float dt)
{
    shell.fps.fpsElapsed += dt;
    shell.fps.fpsFrames += 1;
    if (shell.fps.fpsElapsed >= 1.0f) {
        shell.fps.fpsReporter(static_cast<float>(shell.fps.fpsFrames) / shell.fps.fpsElapsed,
                              shell.fps.fpsReporterValue);
        shell.fps.fpsFrames = 0;
        shell.fps.fpsElapsed = 0.0f;
    }
}

void setFrameRateReporter(FrameRateReporter reporter, int32_t userValue)
{
    shell.fps.fpsReporter = reporter;
    shell.fps.fpsReporterValue = userValue;
}

void printFrameRate(float framesPerSecond, int32_t) { std::printf("%f fps\n", framesPerSecond); }

// On Linux the standard streams already belong to the terminal that started the game, so there
// is no console to open.
void openDebugConsole() {}
