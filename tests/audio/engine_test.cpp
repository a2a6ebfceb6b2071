// The engine on OpenAL Soft's null backend: start-up, the cue ring and pausing the music,
// checked through OpenAL's own view of its sources.
#include "audio/audio_fixtures.h"
#include "audio/audio_local.h"
#include "support/test_support.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

struct AudioEngine : ::testing::Test {
    static std::unique_ptr<TempDir> folder;
    std::unique_ptr<ScopedWorkingDir> inFolder;

    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDir>();
        makeGameSounds(folder->path);
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        inFolder = std::make_unique<ScopedWorkingDir>(folder->path);
        initAudio();
        ASSERT_NE(musicSource, 0u) << "needs ALSOFT_DRIVERS=null or a device";
    }
    void TearDown() override
    {
        soundSink = SoundSink{nullptr, nullptr};
        shutdownAudio();
    }
};
std::unique_ptr<TempDir> AudioEngine::folder;

ALint sourceInt(uint32_t source, ALenum what)
{
    ALint value = -1;
    alGetSourcei(source, what, &value);
    return value;
}

float sourceFloat(uint32_t source, ALenum what)
{
    ALfloat value = -1.0f;
    alGetSourcef(source, what, &value);
    return value;
}

TEST_F(AudioEngine, StartUpLoadsEverySoundAndStartsTheLoopingMusic)
{
    EXPECT_EQ(sourceInt(musicSource, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(musicSource, AL_LOOPING), AL_TRUE);
    EXPECT_EQ(sourceInt(musicSource, AL_BUFFER), static_cast<ALint>(musicBuffer));
    EXPECT_FLOAT_EQ(sourceFloat(musicSource, AL_GAIN), 0.3f);
    EXPECT_FLOAT_EQ(sourceFloat(musicSource, AL_PITCH), 1.0f);
    EXPECT_TRUE(musicPlaying);
    EXPECT_EQ(nextCueSource, 0);

    std::set<uint32_t> buffers = {musicBuffer, biteBuffer, crashBuffer,
                                  deathBuffer, eatBuffer,  diveBuffer};
    EXPECT_EQ(buffers.size(), 6u);
    EXPECT_EQ(buffers.count(0), 0u);
    std::set<uint32_t> sources(cueSources, cueSources + CueSourceCount);
    sources.insert(musicSource);
    EXPECT_EQ(sources.size(), size_t(CueSourceCount + 1));
    EXPECT_EQ(sources.count(0), 0u);

    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(std::vector<float>(orientation, orientation + 6),
              (std::vector<float>{0, 0, -1, 0, 1, 0}));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioEngine, EachCueOfTheRulesPlaysItsOwnBuffer)
{
    // The rules reach the engine only through the sink that start-up fills.
    ASSERT_NE(soundSink.playCue, nullptr);
    struct Case {
        SoundCue cue;
        uint32_t buffer;
    } cases[] = {
        {CueBite, biteBuffer}, {CueCrash, crashBuffer}, {CueDeath, deathBuffer},
        {CueEat, eatBuffer},   {CueDive, diveBuffer},
    };
    for (int i = 0; i < 5; ++i) {
        playSound(cases[i].cue);
        uint32_t source = cueSources[i];
        EXPECT_EQ(sourceInt(source, AL_BUFFER), static_cast<ALint>(cases[i].buffer)) << i;
        EXPECT_EQ(sourceInt(source, AL_LOOPING), AL_FALSE) << i;
        EXPECT_FLOAT_EQ(sourceFloat(source, AL_GAIN), 1.0f) << i;
        EXPECT_NE(sourceInt(source, AL_SOURCE_STATE), AL_INITIAL) << i;
    }
    EXPECT_EQ(nextCueSource, 5);
}

TEST_F(AudioEngine, TheSinkHoldsAndReleasesTheMusic)
{
    ASSERT_NE(soundSink.holdMusic, nullptr);
    holdMusic(true);
    EXPECT_FALSE(musicPlaying);
    EXPECT_EQ(sourceInt(musicSource, AL_SOURCE_STATE), AL_PAUSED);
    holdMusic(false);
    EXPECT_TRUE(musicPlaying);
    EXPECT_EQ(sourceInt(musicSource, AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioEngine, RingOfTwentySourcesComesRoundAgain)
{
    for (int i = 0; i < CueSourceCount; ++i)
        playBiteCue();
    EXPECT_EQ(nextCueSource, 0);
    playEatCue();
    EXPECT_EQ(sourceInt(cueSources[0], AL_BUFFER), static_cast<ALint>(eatBuffer))
        << "21st cue reuses the first source";
    EXPECT_EQ(sourceInt(cueSources[0], AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(cueSources[1], AL_BUFFER), static_cast<ALint>(biteBuffer));
    EXPECT_EQ(nextCueSource, 1);
    for (int i = 21; i < 45; ++i)
        playDiveCue();
    EXPECT_EQ(nextCueSource, 5);
    EXPECT_EQ(sourceInt(musicSource, AL_BUFFER), static_cast<ALint>(musicBuffer))
        << "cues never touch the music";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioEngine, PauseAndResumeActOnlyOnAChange)
{
    pauseMusic();
    EXPECT_FALSE(musicPlaying);
    EXPECT_EQ(sourceInt(musicSource, AL_SOURCE_STATE), AL_PAUSED);

    // Start the source behind the engine's back: a second pause must not call OpenAL at all.
    alSourcePlay(musicSource);
    pauseMusic();
    EXPECT_EQ(sourceInt(musicSource, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_FALSE(musicPlaying);

    resumeMusic();
    EXPECT_TRUE(musicPlaying);
    alSourcePause(musicSource);
    resumeMusic(); // already playing as far as the engine knows
    EXPECT_EQ(sourceInt(musicSource, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_TRUE(musicPlaying);
}

TEST_F(AudioEngine, MusicResumesWhereItWasPaused)
{
    const ALint startFrame = 5 * 44100; // well into the track, far from its end
    alSourcei(musicSource, AL_SAMPLE_OFFSET, startFrame);
    pauseMusic();
    ALint pausedAt = sourceInt(musicSource, AL_SAMPLE_OFFSET);
    EXPECT_GE(pausedAt, startFrame);
    resumeMusic();
    EXPECT_EQ(sourceInt(musicSource, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_GE(sourceInt(musicSource, AL_SAMPLE_OFFSET), pausedAt);
}

} // namespace
