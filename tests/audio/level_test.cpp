// The sound level on OpenAL Soft's null backend: the listener's gain at start-up and after each
// change the M, - and + keys make, what is remembered, and no OpenAL at all without audio.
#include "audio/audio_fixtures.h"
#include "audio/audio_local.h"
#include "support/test_support.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <unistd.h>

namespace {

// The sound files are made once for the suite. Each test gets its own dir for the settings file
// and puts the previous settings path back afterwards.
struct SoundLevel : ::testing::Test {
    static std::unique_ptr<TempDir> sounds;
    TempDir dir;
    // Captured when the fixture is built, before SetUp points the settings elsewhere.
    std::string previousPath = settingsPath();
    std::unique_ptr<ScopedWorkingDir> inSounds;

    static void SetUpTestSuite()
    {
        sounds = std::make_unique<TempDir>();
        makeGameSounds(sounds->path);
    }
    static void TearDownTestSuite() { sounds.reset(); }

    void SetUp() override
    {
        inSounds = std::make_unique<ScopedWorkingDir>(sounds->path);
        setSettingsPath(dir.file(SettingsFileName));
        // Defaults again, so no test starts with another's level.
        settings = Settings{};
    }
    void TearDown() override
    {
        // Cleared so no later test inherits the sink that start-up filled.
        soundSink = SoundSink{nullptr};
        setSettingsPath(previousPath);
    }
    std::string savedFile() const { return dir.file(SettingsFileName); }
};
std::unique_ptr<TempDir> SoundLevel::sounds;

float listenerGain()
{
    // -1 stays if the query fails, which no expected gain matches.
    ALfloat gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

float sourceGain(uint32_t source)
{
    ALfloat gain = -1.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    return gain;
}

// For failure messages, e.g. "volume 7, muted".
std::string describe(const Settings &s)
{
    return "volume " + std::to_string(s.volumeTenths) + (s.muted ? ", muted" : "");
}

TEST_F(SoundLevel, StartUpGivesTheListenerTheRememberedLevel)
{
    // The gain is the volume in tenths divided by ten, or 0 when muted: 5 gives 0.5, and 7 muted
    // gives 0.
    struct Case {
        Settings remembered;
        float gain;
    } cases[] = {
        {{false, 10, false}, 1.0f}, {{false, 5, false}, 0.5f}, {{false, 1, false}, 0.1f},
        {{false, 0, false}, 0.0f},  {{false, 7, true}, 0.0f},  {{true, 10, true}, 0.0f},
    };
    // Each case starts and stops the engine afresh, so the gain checked is the one start-up
    // applies.
    for (const Case &c : cases) {
        settings = c.remembered;
        initAudio();
        ASSERT_NE(audio.musicSource, 0u) << "needs ALSOFT_DRIVERS=null or a device";
        EXPECT_TRUE(audio.running);
        EXPECT_FLOAT_EQ(listenerGain(), c.gain) << describe(c.remembered);
        // The level multiplies on top: each source keeps its own gain.
        playEatCue();
        EXPECT_FLOAT_EQ(sourceGain(audio.musicSource), MusicGain) << describe(c.remembered);
        EXPECT_FLOAT_EQ(sourceGain(audio.cueSources[0]), 1.0f) << describe(c.remembered);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        shutdownAudio();
        EXPECT_FALSE(audio.running);
    }
}

enum Change { ChangeMute, ChangeStep };

struct LevelStep {
    const char *what;
    Change change;
    // Read only by ChangeStep; mute changes leave it 0.
    int32_t tenths; // ChangeStep
    int32_t volume; // afterwards
    bool muted;
    float gain;
};

// From the defaults (10, not muted), in this order.
const LevelStep levelSteps[] = {
    {"+ at the top", ChangeStep, +1, 10, false, 1.0f},
    {"M", ChangeMute, 0, 10, true, 0.0f},
    {"M again", ChangeMute, 0, 10, false, 1.0f},
    {"-", ChangeStep, -1, 9, false, 0.9f},
    {"- again", ChangeStep, -1, 8, false, 0.8f},
    {"M", ChangeMute, 0, 8, true, 0.0f},
    {"- while muted", ChangeStep, -1, 7, true, 0.0f},
    {"+ while muted", ChangeStep, +1, 8, true, 0.0f},
    {"- while muted", ChangeStep, -1, 7, true, 0.0f},
    {"M at 7", ChangeMute, 0, 7, false, 0.7f},
    {"far down", ChangeStep, -20, 0, false, 0.0f},
    {"- at the bottom", ChangeStep, -1, 0, false, 0.0f},
    {"+ from the bottom", ChangeStep, +1, 1, false, 0.1f},
    {"far up", ChangeStep, +20, 10, false, 1.0f},
};

// Applies one row through the same calls the keys make.
void makeChange(const LevelStep &step)
{
    if (step.change == ChangeMute)
        toggleMute();
    else
        stepVolume(step.tenths);
}

TEST_F(SoundLevel, EachChangeSetsTheListenerGainAndIsRemembered)
{
    initAudio();
    ASSERT_NE(audio.musicSource, 0u) << "needs ALSOFT_DRIVERS=null or a device";
    for (const LevelStep &step : levelSteps) {
        makeChange(step);
        EXPECT_EQ(settings.volumeTenths, step.volume) << step.what;
        EXPECT_EQ(settings.muted, step.muted) << step.what;
        // A tolerance because levels such as 0.9 come from arithmetic on tenths.
        EXPECT_NEAR(listenerGain(), step.gain, 1e-6f) << step.what;
        EXPECT_FLOAT_EQ(sourceGain(audio.musicSource), MusicGain) << step.what;
        saveChangedSettings(); // as at exit
        // The first row, + at the top, changes nothing, so saving must leave no file behind.
        if (&step == &levelSteps[0]) {
            EXPECT_NE(access(savedFile().c_str(), F_OK), 0) << "no change, nothing written";
            continue;
        }
        const SettingsParse saved =
            parseSettingsText(readWholeFile(savedFile()), Settings{true, 3, false});
        EXPECT_EQ(saved.problemCount, 0) << step.what;
        EXPECT_EQ(saved.settings.volumeTenths, step.volume) << step.what;
        EXPECT_EQ(saved.settings.muted, step.muted) << step.what;
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    shutdownAudio();
}

TEST_F(SoundLevel, WithoutAudioTheChangesAreRememberedAndTouchNoOpenAL)
{
    // A context the engine did not open, as --nosound leaves none: its listener must keep the
    // gain set here.
    ASSERT_TRUE(openAudioDevice()) << "needs ALSOFT_DRIVERS=null or a device";
    // The device and context are open, but the engine is not running.
    ASSERT_FALSE(audio.running);
    // A gain no step would set, so any OpenAL call the changes made would show.
    alListenerf(AL_GAIN, 0.25f);
    for (const LevelStep &step : levelSteps) {
        makeChange(step);
        EXPECT_EQ(settings.volumeTenths, step.volume) << step.what;
        EXPECT_EQ(settings.muted, step.muted) << step.what;
        EXPECT_FLOAT_EQ(listenerGain(), 0.25f) << step.what;
    }
    saveChangedSettings();
    const SettingsParse saved = parseSettingsText(readWholeFile(savedFile()), Settings{});
    // The last row leaves the volume at 10.
    EXPECT_EQ(saved.settings.volumeTenths, levelSteps[std::size(levelSteps) - 1].volume);
    // Even an explicit apply leaves the listener alone while the engine is not running.
    applySoundLevel();
    EXPECT_FLOAT_EQ(listenerGain(), 0.25f) << "applying the level needs the engine running";
    closeAudioDevice();
}

} // namespace
