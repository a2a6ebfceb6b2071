// Diagnostic aids that nothing in the game switches on: a frame-rate counter and a console.
#include <cstdio>

#include "app/app.h"

float fpsElapsed = 0.0f;
uint32_t fpsFrames = 0;
FrameRateReporter fpsReporter = printFrameRate;
int32_t fpsReporterValue = 0;

void countFrame(float dt)
{
    fpsElapsed += dt;
    fpsFrames += 1;
    if (fpsElapsed >= 1.0f) {
        fpsReporter(static_cast<float>(fpsFrames) / fpsElapsed, fpsReporterValue);
        fpsFrames = 0;
        fpsElapsed = 0.0f;
    }
}

void setFrameRateReporter(FrameRateReporter reporter, int32_t userValue)
{
    fpsReporter = reporter;
    fpsReporterValue = userValue;
}

void printFrameRate(float framesPerSecond, int32_t) { std::printf("%f fps\n", framesPerSecond); }

// On Linux the standard streams already belong to the terminal that started the game, so there
// is no console to open.
void openDebugConsole() {}
