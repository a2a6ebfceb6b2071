// The sound level heard: a child changes it as the M, - and + keys do while OpenAL Soft's wave
// backend writes what it plays to a file, and the test measures the music and the cues there.
#include "audio/audio_fixtures.h"
#include "store/store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t BlockFrames = 2205; // 50 ms at 44,100 Hz: whole periods of both tones
constexpr double ToneHeard = 0.02;   // amplitude of a tone that is plainly there (-34 dBFS)
constexpr int SilentPeak = 2;        // at most rounding noise in a 16-bit sample
constexpr size_t RunBlocks = 5;      // 250 ms: well inside each 700 ms stretch of the child

struct Block {
    double music; // amplitude of the music's tone, 0 to 1 of full scale
    double cue;   // amplitude of the cues' tone
    bool silent;
};

std::vector<Block> blocksOf(const WaveCapture &capture)
{
    std::vector<Block> blocks;
    const size_t frames = capture.samples.size() / capture.channels;
    for (size_t first = 0; first + BlockFrames <= frames; first += BlockFrames)
        blocks.push_back({toneAmplitude(capture, first, BlockFrames, MusicToneHz),
                          toneAmplitude(capture, first, BlockFrames, CueToneHz),
                          peakLevel(capture, first, BlockFrames) <= SilentPeak});
    return blocks;
}

// The first index at or after `from` that starts RunBlocks blocks in a row passing `test`.
template <typename Test>
size_t findRun(const std::vector<Block> &blocks, size_t from, Test test)
{
    size_t run = 0;
    for (size_t i = from; i < blocks.size(); ++i) {
        run = test(blocks[i]) ? run + 1 : 0;
        if (run == RunBlocks)
            return i + 1 - RunBlocks;
    }
    return blocks.size();
}

template <typename Level>
double medianOfRun(const std::vector<Block> &blocks, size_t first, Level level)
{
    std::vector<double> values;
    for (size_t i = first; i < first + RunBlocks; ++i)
        values.push_back(level(blocks[i]));
    std::sort(values.begin(), values.end());
    return values[RunBlocks / 2];
}

double decibels(double amplitude) { return 20.0 * std::log10(amplitude); }

bool near(double value, double target, double tolerance)
{
    return std::fabs(value - target) <= tolerance * target;
}

TEST(SoundLevelIntoWaveFile, MuteSilencesMusicAndCuesAndHalfVolumeHalvesThem)
{
    TempDir dir;
    makeGameSounds(dir.path);
    writeWholeFile(dir.file(SettingsFileName), "volume = 10\nmuted = yes\n");
    const std::string wave = dir.file("out.wav");
    const std::string config = writeWaveConfig(dir.path, wave);
    ASSERT_EQ(runAudioChild("levels", dir.path, {"ALSOFT_CONF=" + config, "ALSOFT_DRIVERS"}), 0)
        << readWholeFile(dir.file("child-stderr.txt"));
    EXPECT_EQ(readWholeFile(dir.file("child-stderr.txt")), "");
    WaveCapture capture;
    ASSERT_TRUE(readWaveCapture(wave, capture));
    ASSERT_EQ(capture.rate, 44100);
    const std::vector<Block> blocks = blocksOf(capture);
    const auto musicLevel = [](const Block &b) { return b.music; };
    const auto cueLevel = [](const Block &b) { return b.cue; };

    const size_t unmuted =
        findRun(blocks, 0, [](const Block &b) { return b.music > ToneHeard && b.cue < ToneHeard; });
    ASSERT_LT(unmuted, blocks.size()) << "the music was never heard";
    ASSERT_GE(unmuted, RunBlocks) << "a stretch of silence comes first, from the muted start";
    EXPECT_TRUE(std::all_of(blocks.begin(), blocks.begin() + static_cast<long>(unmuted) - 1,
                            [](const Block &b) { return b.silent; }))
        << "a game started muted makes no sound at all before M, neither music nor cue";
    const double fullMusic = medianOfRun(blocks, unmuted, musicLevel);

    const size_t fullCue = findRun(
        blocks, unmuted, [](const Block &b) { return b.music > ToneHeard && b.cue > ToneHeard; });
    ASSERT_LT(fullCue, blocks.size()) << "no cue was heard at full volume";
    const double fullCueLevel = medianOfRun(blocks, fullCue, cueLevel);

    const size_t muted = findRun(blocks, fullCue, [](const Block &b) { return b.silent; });
    ASSERT_LT(muted, blocks.size()) << "M did not silence the music and the cue played with it";

    const auto atFull = [fullMusic](const Block &b) {
        return near(b.music, fullMusic, 0.1) && b.cue < ToneHeard;
    };
    const size_t back = findRun(blocks, muted, atFull);
    ASSERT_LT(back, blocks.size()) << "the second M did not bring the music back at its level";

    const auto atHalf = [fullMusic](const Block &b) {
        return near(b.music, fullMusic / 2, 0.2) && b.cue < ToneHeard;
    };
    const size_t half = findRun(blocks, back, atHalf);
    ASSERT_LT(half, blocks.size()) << "five steps down did not bring the music to about half";
    const double halfMusic = medianOfRun(blocks, half, musicLevel);

    const size_t halfCue = findRun(blocks, half, [](const Block &b) { return b.cue > ToneHeard; });
    ASSERT_LT(halfCue, blocks.size()) << "no cue was heard at half volume";
    const double halfCueLevel = medianOfRun(blocks, halfCue, cueLevel);
    const double halfCueMusic = medianOfRun(blocks, halfCue, musicLevel);

    const size_t up = findRun(blocks, halfCue, atFull);
    EXPECT_LT(up, blocks.size()) << "five steps up did not bring the music back to full";

    std::printf("music %.1f dBFS at volume 10, %.1f dBFS at 5 (ratio %.3f); cue %.1f dBFS at 10, "
                "%.1f dBFS at 5 "
                "(ratio %.3f)\n",
                decibels(fullMusic), decibels(halfMusic), halfMusic / fullMusic,
                decibels(fullCueLevel), decibels(halfCueLevel), halfCueLevel / fullCueLevel);
    // The volume is an amplitude in tenths: 5 of 10 is half the amplitude, -6 dB.
    EXPECT_NEAR(halfMusic / fullMusic, 0.5, 0.05);
    EXPECT_NEAR(halfCueLevel / fullCueLevel, 0.5, 0.05)
        << "cues follow the volume as the music does";
    EXPECT_NEAR(halfCueMusic / fullMusic, 0.5, 0.05)
        << "the music under the cue stays at its level";
    EXPECT_GT(fullCueLevel, fullMusic) << "the music keeps its place under the cues";

    const SettingsParse saved =
        parseSettingsText(readWholeFile(dir.file(SettingsFileName)), Settings{});
    EXPECT_EQ(saved.problemCount, 0);
    EXPECT_EQ(saved.settings.volumeTenths, 10);
    EXPECT_FALSE(saved.settings.muted) << "the last change is remembered";
}

} // namespace
