// The engine in fresh processes: with no audio device at all, and playing into a WAV file
// through OpenAL Soft's wave backend, where the test listens to what came out.
#include "audio/audio_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

TEST(AudioWithoutDevice, GameRunsOnSilently)
{
    TempDir dir;
    makeGameSounds(dir.path);
    EXPECT_EQ(
        runAudioChild("no-device", dir.path, {"ALSOFT_DRIVERS=no-such-backend", "ALSOFT_CONF"}), 0)
        << readWholeFile(dir.file("child-stderr.txt"));
    EXPECT_EQ(readWholeFile(dir.file("child-stderr.txt")), "")
        << "a missing device is no news to the player";
}

constexpr size_t BlockFrames = 2205; // 50 ms at 44,100 Hz
constexpr double ToneHeard = 0.02;   // amplitude of a tone that is plainly there (-34 dBFS)
constexpr int SilentPeak = 2;        // at most rounding noise in a 16-bit sample
constexpr int StretchBlocks = 5;     // 250 ms: well inside each 700 ms stretch of the child

struct Block {
    bool music;
    bool cue;
    bool silent;
};

std::vector<Block> blocksOf(const WaveCapture &capture)
{
    std::vector<Block> blocks;
    size_t frames = capture.samples.size() / capture.channels;
    for (size_t first = 0; first + BlockFrames <= frames; first += BlockFrames)
        blocks.push_back({toneAmplitude(capture, first, BlockFrames, MusicToneHz) > ToneHeard,
                          toneAmplitude(capture, first, BlockFrames, CueToneHz) > ToneHeard,
                          peakLevel(capture, first, BlockFrames) <= SilentPeak});
    return blocks;
}

// The first index at or after `from` that starts `length` blocks in a row passing `test`.
template <typename Test>
size_t findRun(const std::vector<Block> &blocks, size_t from, size_t length, Test test)
{
    size_t run = 0;
    for (size_t i = from; i < blocks.size(); ++i) {
        run = test(blocks[i]) ? run + 1 : 0;
        if (run == length)
            return i + 1 - length;
    }
    return blocks.size();
}

// Runs the scenario in a child whose OpenAL plays into a WAV file, and reads what came out.
::testing::AssertionResult playIntoWaveFile(const std::string &scenario, const TempDir &dir,
                                            WaveCapture &capture)
{
    const std::string wave = dir.file("out.wav");
    const std::string config = writeWaveConfig(dir.path, wave);
    if (runAudioChild(scenario, dir.path, {"ALSOFT_CONF=" + config, "ALSOFT_DRIVERS"}) != 0)
        return ::testing::AssertionFailure() << readWholeFile(dir.file("child-stderr.txt"));
    if (!readWaveCapture(wave, capture))
        return ::testing::AssertionFailure() << "no readable WAV file from the wave backend";
    return ::testing::AssertionSuccess();
}

TEST(AudioIntoWaveFile, MusicSoundsFallsSilentWhenPausedAndCarriesACue)
{
    TempDir dir;
    makeGameSounds(dir.path);
    WaveCapture capture;
    ASSERT_TRUE(playIntoWaveFile("wave", dir, capture));
    ASSERT_EQ(capture.rate, 44100);
    std::vector<Block> blocks = blocksOf(capture);

    auto musicAlone = [](const Block &b) { return b.music && !b.cue; };
    auto silence = [](const Block &b) { return b.silent; };
    auto musicAndCue = [](const Block &b) { return b.music && b.cue; };
    size_t music = findRun(blocks, 0, StretchBlocks, musicAlone);
    ASSERT_LT(music, blocks.size()) << "the music was never heard";
    size_t pause = findRun(blocks, music, StretchBlocks, silence);
    ASSERT_LT(pause, blocks.size()) << "the paused music did not fall silent";
    size_t resumed = findRun(blocks, pause, StretchBlocks, musicAlone);
    ASSERT_LT(resumed, blocks.size()) << "the music did not come back";
    size_t cue = findRun(blocks, resumed, StretchBlocks, musicAndCue);
    EXPECT_LT(cue, blocks.size()) << "no cue was heard over the music";
    EXPECT_EQ(std::count_if(blocks.begin(), blocks.begin() + static_cast<long>(resumed),
                            [](const Block &b) { return b.cue; }),
              0)
        << "a cue sounded before one was played";
}

// A one-second music track of whole cycles, streamed past its end twice: the tone goes on at
// one strength through every 50 ms block, with no gap or jump where the decoder starts again.
TEST(AudioIntoWaveFile, StreamedMusicGoesRoundItsSeamWithoutAGap)
{
    TempDir dir;
    makeGameSounds(dir.path);
    const double trackSeconds = 1.0;
    makeOgg(dir.file("data/jungle.ogg"), 2, 44100, trackSeconds, "sine 440 vol 0.6");
    WaveCapture capture;
    ASSERT_TRUE(playIntoWaveFile("seam", dir, capture));
    std::vector<double> tone;
    const size_t frames = capture.samples.size() / capture.channels;
    for (size_t first = 0; first + BlockFrames <= frames; first += BlockFrames)
        tone.push_back(toneAmplitude(capture, first, BlockFrames, MusicToneHz));
    // The blocks wholly inside the music: after the one it starts in, before the one it ends in.
    const auto heard = [](double a) { return a > ToneHeard; };
    const auto start = std::find_if(tone.begin(), tone.end(), heard);
    const auto end = std::find_if(tone.rbegin(), tone.rend(), heard).base();
    ASSERT_LT(start + 2, end) << "the music was never heard";
    std::vector<double> inside(start + 1, end - 1);
    const double seconds = static_cast<double>(inside.size() * BlockFrames) / capture.rate;
    ASSERT_GT(seconds, 1.5 * trackSeconds) << "the music did not play past its track's end";
    std::vector<double> sorted = inside;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < inside.size(); ++i)
        EXPECT_NEAR(inside[i], median, 0.1 * median) << "block " << i << " of " << inside.size();
}

// A track of an opening (880 Hz, half a second) and a loop (440 Hz, a second) whose comment
// names where the loop starts, streamed past its end twice: the opening sounds once at the
// start and never again, and the loop's tone holds its strength through every seam.
TEST(AudioIntoWaveFile, StreamedMusicPlaysItsOpeningOnceThenLoopsFromTheLoopStart)
{
    TempDir dir;
    makeGameSounds(dir.path);
    const double openingHz = 2.0 * MusicToneHz, openingSeconds = 0.5, loopSeconds = 1.0;
    makeOggWithLoop(dir.file("data/jungle.ogg"), openingSeconds, "sine 880 vol 0.6", loopSeconds,
                    "sine 440 vol 0.6");
    WaveCapture capture;
    ASSERT_TRUE(playIntoWaveFile("seam", dir, capture));
    const size_t frames = capture.samples.size() / capture.channels;
    std::vector<double> opening, loop;
    for (size_t first = 0; first + BlockFrames <= frames; first += BlockFrames) {
        opening.push_back(toneAmplitude(capture, first, BlockFrames, openingHz));
        loop.push_back(toneAmplitude(capture, first, BlockFrames, MusicToneHz));
    }
    const auto heard = [](double a) { return a > ToneHeard; };
    const auto openingStart = std::find_if(opening.begin(), opening.end(), heard);
    ASSERT_NE(openingStart, opening.end()) << "the opening was never heard";
    const size_t loopStart =
        static_cast<size_t>(std::find_if(loop.begin(), loop.end(), heard) - loop.begin());
    const size_t loopEnd =
        static_cast<size_t>(loop.rend() - std::find_if(loop.rbegin(), loop.rend(), heard));
    ASSERT_LT(loopStart + 2, loopEnd) << "the loop was never heard";
    const double loopHeardSeconds =
        static_cast<double>((loopEnd - loopStart) * BlockFrames) / capture.rate;
    ASSERT_GT(loopHeardSeconds, 1.5 * loopSeconds) << "the music did not go round its loop";
    // After the block where the loop takes over, the opening's tone is gone for good.
    for (size_t i = loopStart + 1; i < opening.size(); ++i)
        EXPECT_LT(opening[i], ToneHeard) << "the opening came back in block " << i;
    std::vector<double> inside(loop.begin() + static_cast<long>(loopStart) + 1,
                               loop.begin() + static_cast<long>(loopEnd) - 1);
    std::vector<double> sorted = inside;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < inside.size(); ++i)
        EXPECT_NEAR(inside[i], median, 0.1 * median) << "block " << i << " of " << inside.size();
}

} // namespace
