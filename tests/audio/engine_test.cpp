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
        ASSERT_NE(audio.musicSource, 0u) << "needs ALSOFT_DRIVERS=null or a device";
        holdMusic(false); // the main loop's first pass
    }
    void TearDown() override
    {
        soundSink = SoundSink{nullptr};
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

TEST_F(AudioEngine, StartUpLoadsEverySoundAndStartsTheStreamedMusic)
{
    // Queued, and played from the loop's first pass, which feeds it from then on.
    shutdownAudio();
    initAudio();
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_INITIAL);
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_TYPE), AL_STREAMING);
    EXPECT_EQ(musicBuffersQueued(), MusicBuffersAtStart) << "only a second decoded at start-up";
    holdMusic(false);
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_FLOAT_EQ(sourceFloat(audio.musicSource, AL_GAIN), MusicGain);
    EXPECT_FLOAT_EQ(sourceFloat(audio.musicSource, AL_PITCH), 1.0f);
    EXPECT_TRUE(audio.musicPlaying);
    EXPECT_EQ(audio.nextCueSource, 0);

    std::set<uint32_t> buffers = {audio.cueBuffers[CueBite], audio.cueBuffers[CueCrash],
                                  audio.cueBuffers[CueDeath], audio.cueBuffers[CueEat],
                                  audio.cueBuffers[CueDive]};
    EXPECT_EQ(buffers.size(), 5u);
    EXPECT_EQ(buffers.count(0), 0u);
    std::set<uint32_t> sources(audio.cueSources, audio.cueSources + CueSourceCount);
    sources.insert(audio.musicSource);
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
        {CueBite, audio.cueBuffers[CueBite]},   {CueCrash, audio.cueBuffers[CueCrash]},
        {CueDeath, audio.cueBuffers[CueDeath]}, {CueEat, audio.cueBuffers[CueEat]},
        {CueDive, audio.cueBuffers[CueDive]},
    };
    for (int i = 0; i < 5; ++i) {
        soundSink.playCue(cases[i].cue);
        uint32_t source = audio.cueSources[i];
        EXPECT_EQ(sourceInt(source, AL_BUFFER), static_cast<ALint>(cases[i].buffer)) << i;
        EXPECT_EQ(sourceInt(source, AL_LOOPING), AL_FALSE) << i;
        EXPECT_FLOAT_EQ(sourceFloat(source, AL_GAIN), 1.0f) << i;
        EXPECT_NE(sourceInt(source, AL_SOURCE_STATE), AL_INITIAL) << i;
    }
    EXPECT_EQ(audio.nextCueSource, 5);
}

TEST_F(AudioEngine, HoldingTheMusicPausesAndResumesIt)
{
    holdMusic(true);
    EXPECT_FALSE(audio.musicPlaying);
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_TRUE(audio.deviceHeld) << "OpenAL Soft's mixer rests while the game is frozen";
    holdMusic(false);
    EXPECT_FALSE(audio.deviceHeld);
    EXPECT_TRUE(audio.musicPlaying);
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_PLAYING);
    playEatCue();
    EXPECT_EQ(sourceInt(audio.cueSources[0], AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(AudioEngine, RingOfTwentySourcesComesRoundAgain)
{
    for (int i = 0; i < CueSourceCount; ++i)
        playBiteCue();
    EXPECT_EQ(audio.nextCueSource, 0);
    playEatCue();
    EXPECT_EQ(sourceInt(audio.cueSources[0], AL_BUFFER),
              static_cast<ALint>(audio.cueBuffers[CueEat]))
        << "21st cue reuses the first source";
    EXPECT_EQ(sourceInt(audio.cueSources[0], AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_EQ(sourceInt(audio.cueSources[1], AL_BUFFER),
              static_cast<ALint>(audio.cueBuffers[CueBite]));
    EXPECT_EQ(audio.nextCueSource, 1);
    for (int i = 21; i < 45; ++i)
        playDiveCue();
    EXPECT_EQ(audio.nextCueSource, 5);
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_TYPE), AL_STREAMING)
        << "cues never touch the music";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(AudioEngine, PauseAndResumeActOnlyOnAChange)
{
    pauseMusic();
    EXPECT_FALSE(audio.musicPlaying);
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_PAUSED);

    // Start the source behind the engine's back: a second pause must not call OpenAL at all.
    alSourcePlay(audio.musicSource);
    pauseMusic();
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_FALSE(audio.musicPlaying);

    resumeMusic();
    EXPECT_TRUE(audio.musicPlaying);
    alSourcePause(audio.musicSource);
    resumeMusic(); // already playing as far as the engine knows
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_PAUSED);
    EXPECT_TRUE(audio.musicPlaying);
}

TEST_F(AudioEngine, MusicResumesWhereItWasPaused)
{
    holdMusic(false);               // every buffer of the stream queued: two seconds
    const ALint startFrame = 44100; // well into what is queued, far from its end
    alSourcei(audio.musicSource, AL_SAMPLE_OFFSET, startFrame);
    pauseMusic();
    ALint pausedAt = sourceInt(audio.musicSource, AL_SAMPLE_OFFSET);
    EXPECT_GE(pausedAt, startFrame);
    resumeMusic();
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_PLAYING);
    EXPECT_GE(sourceInt(audio.musicSource, AL_SAMPLE_OFFSET), pausedAt);
}

// The loop keeps the stream fed: the first pass fills every buffer, and the music goes round
// past the end of its track (twelve seconds here) without stopping.
TEST_F(AudioEngine, StreamedMusicIsFedAndGoesRoundTheTrack)
{
    holdMusic(false);
    EXPECT_EQ(musicBuffersQueued(), MusicStreamBuffers);
    // Each buffer played is taken back and filled again; sixty of them are 30 s, more than
    // twice round the track.
    for (int played = 0; played < 60; ++played) {
        alSourceStop(audio.musicSource); // marks every queued buffer as played
        feedMusic();
        EXPECT_EQ(musicBuffersQueued(), MusicStreamBuffers) << "after " << played;
    }
    EXPECT_EQ(sourceInt(audio.musicSource, AL_SOURCE_STATE), AL_PLAYING)
        << "a source that ran dry is started again";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

} // namespace
