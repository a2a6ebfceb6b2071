// Scenarios that need OpenAL started afresh (another backend, or none): the test program runs
// itself again with ZATHROWE_AUDIO_CHILD set, and the scenario runs as GoogleTest starts, before
// any test.
#include "audio/audio_local.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

// Waits as the game's loop does: in short passes that keep the streamed music fed.
constexpr int PassMs = 20;
void waitMs(int ms)
{
    for (int waited = 0; waited < ms; waited += PassMs) {
        if (audio.running)
            feedMusic();
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(PassMs, ms - waited)));
    }
}

// Everything the game can do to the engine, with no device behind it.
int playWithoutDevice()
{
    initAudio();
    for (int i = 0; i < 25; ++i) {
        playBiteCue();
        playCrashCue();
        playDeathCue();
        playEatCue();
        playDiveCue();
    }
    pauseMusic();
    pauseMusic();
    resumeMusic();
    resumeMusic();
    pauseMusic();
    shutdownAudio();
    bool silentPath = audio.musicSource == 0 && audio.cueSources[0] == 0;
    return silentPath && audio.nextCueSource == 125 % CueSourceCount && !audio.musicPlaying ? 0 : 3;
}

// Music, then a pause, then the music again with a cue over it; the parent listens to the file.
// The stretches are long against the backend's mixing period so each shows clearly.
constexpr int StretchMs = 700;
constexpr int CueDelayMs = 300;

int playIntoWaveFile()
{
    initAudio();
    waitMs(StretchMs);
    pauseMusic();
    waitMs(StretchMs);
    resumeMusic();
    waitMs(CueDelayMs);
    playEatCue();
    waitMs(StretchMs);
    shutdownAudio();
    return audio.musicSource != 0 && audio.cueBuffers[CueEat] != 0 ? 0 : 3;
}

// The music alone, long enough to go round its (short) track twice; the parent listens for a gap.
constexpr int SeamPlayMs = 2600;

int playAcrossTheSeamIntoWaveFile()
{
    initAudio();
    waitMs(SeamPlayMs);
    shutdownAudio();
    return audio.musicSource != 0 ? 0 : 3;
}

// The sound level as the keys set it, from a start muted by the settings file the parent wrote
// (with a cue, which must not be heard either): unmuted, a cue, muted with a cue, unmuted, five
// steps down, a cue, five steps up.
constexpr int LevelStretchMs = 700;

int changeLevelsIntoWaveFile()
{
    setSettingsPath(SettingsFileName);
    loadSettings();
    initAudio();
    const auto stretch = [] { waitMs(LevelStretchMs); };
    playEatCue();
    stretch();
    toggleMute();
    stretch();
    playEatCue();
    stretch();
    toggleMute();
    playEatCue();
    stretch();
    toggleMute();
    stretch();
    for (int step = 0; step < 5; ++step)
        stepVolume(-1);
    stretch();
    playEatCue();
    stretch();
    for (int step = 0; step < 5; ++step)
        stepVolume(+1);
    stretch();
    saveChangedSettings(); // as the game does at exit
    shutdownAudio();
    return audio.musicSource != 0 && audio.cueBuffers[CueEat] != 0 ? 0 : 3;
}

int runScenario(const char *scenario)
{
    const char *folder = std::getenv("ZATHROWE_AUDIO_FOLDER");
    if (!folder || chdir(folder) != 0)
        return 2;
    if (std::strcmp(scenario, "no-device") == 0)
        return playWithoutDevice();
    if (std::strcmp(scenario, "wave") == 0)
        return playIntoWaveFile();
    if (std::strcmp(scenario, "seam") == 0)
        return playAcrossTheSeamIntoWaveFile();
    if (std::strcmp(scenario, "levels") == 0)
        return changeLevelsIntoWaveFile();
    return 2;
}

void runScenarioIfAsked()
{
    const char *scenario = std::getenv("ZATHROWE_AUDIO_CHILD");
    if (scenario)
        _exit(runScenario(scenario));
}

// The scenario runs once GoogleTest starts, before any test: after every global of the game has
// been made (the settings hold a string, constructed during static initialisation, which a
// scenario run then would read as zeros: a silent sound level).
struct ChildScenario : ::testing::Environment {
    void SetUp() override { runScenarioIfAsked(); }
};

[[maybe_unused]] ::testing::Environment *const childScenario =
    ::testing::AddGlobalTestEnvironment(new ChildScenario);

} // namespace
