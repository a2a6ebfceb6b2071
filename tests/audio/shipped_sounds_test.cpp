// The music and the cues the game ships, decoded: the score's length and format, its loop and
// its seam (no step, no fall of level), that none of the loop comes back as a copy, and the
// cues' rate and balance. Loudness and true peak are
// measured by ffmpeg's EBU R128 meter in shipped_loudness.sh.
#include "audio/audio.h"
#include "support/test_support.h"

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr long GameSoundRate = 44100; // samples per second of every sound
constexpr double MinimumMusicSeconds = 120.0;
constexpr int MusicChannels = 2;
constexpr double CueBalanceDb = 3.0; // the cues' loudest moments lie this close together
constexpr double LoudestMomentSeconds = 0.1;
// The level on either side of the loop's seam, over this long, lies this close: the music
// flows on where it goes round rather than falling back to something quieter.
constexpr double SeamLevelSeconds = 0.5;
constexpr double SeamLevelDb = 3.0;

struct Decoded {
    int channels = 0;
    long rate = 0;
    std::vector<std::vector<float>> samples; // one vector per channel
    long long loopStart = 0; // the frame the track's comment names as its loop's start, or 0
};

Decoded decode(const std::string &path)
{
    Decoded d;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        ADD_FAILURE() << "vorbisfile cannot open " << path;
        return d;
    }
    const vorbis_info *info = ov_info(&file, -1);
    d.channels = info->channels;
    d.rate = info->rate;
    d.samples.resize(static_cast<size_t>(d.channels));
    const vorbis_comment *comment = ov_comment(&file, -1);
    const std::string loopTag = std::string(MusicLoopStartTag) + "=";
    for (int i = 0; i < comment->comments; ++i)
        if (std::string(comment->user_comments[i]).rfind(loopTag, 0) == 0)
            d.loopStart = std::atoll(comment->user_comments[i] + loopTag.size());
    for (;;) {
        float **pcm = nullptr;
        int bitstream = 0;
        long frames = ov_read_float(&file, &pcm, 4096, &bitstream);
        if (frames <= 0) {
            EXPECT_EQ(frames, 0) << "a decoding error in " << path;
            break;
        }
        for (int c = 0; c < d.channels; ++c)
            d.samples[static_cast<size_t>(c)].insert(d.samples[static_cast<size_t>(c)].end(),
                                                     pcm[c], pcm[c] + frames);
    }
    ov_clear(&file);
    return d;
}

const Decoded &music()
{
    static const Decoded track = decode(sourcePath("data/jungle.ogg"));
    return track;
}

// The part that repeats, as a player hears it again and again: from the loop's start to the end.
const Decoded &musicLoop()
{
    static const Decoded loop = [] {
        Decoded d = music();
        for (std::vector<float> &channel : d.samples)
            channel.erase(channel.begin(), channel.begin() + d.loopStart);
        d.loopStart = 0;
        return d;
    }();
    return loop;
}

double decibels(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

// ---- the seam ---------------------------------------------------------------------------------

// How the loop's end meets its start, against how the track moves from one sample to the next
// anywhere else: the step across the seam over the RMS of all steps, and the change of slope
// across it over the RMS of all changes of slope.
struct Seam {
    double stepRatio;
    double bendRatio;
};

Seam seamOf(const std::vector<float> &x)
{
    const size_t n = x.size();
    const auto at = [&x, n](size_t i) { return static_cast<double>(x[i % n]); };
    double steps = 0.0, bends = 0.0;
    for (size_t i = 0; i + 2 < n; ++i) {
        steps += std::pow(at(i + 1) - at(i), 2);
        bends += std::pow(at(i + 2) - 2.0 * at(i + 1) + at(i), 2);
    }
    const double stepRms = std::sqrt(steps / static_cast<double>(n - 2));
    const double bendRms = std::sqrt(bends / static_cast<double>(n - 2));
    const double step = std::fabs(at(0) - at(n - 1));
    // The slope after the seam against the slope before it.
    const double bend = std::fabs((at(1) - at(0)) - (at(n - 1) - at(n - 2)));
    return {step / stepRms, bend / bendRms};
}

// Anything above a few times the usual sample-to-sample change is a click.
constexpr double SeamLimit = 4.0;

bool joinsWithoutAStep(const std::vector<float> &x)
{
    const Seam seam = seamOf(x);
    return seam.stepRatio < SeamLimit && seam.bendRatio < SeamLimit;
}

std::vector<float> sineLoop(double cycles, double seconds)
{
    std::vector<float> x(static_cast<size_t>(seconds * GameSoundRate));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * cycles * static_cast<double>(i) /
                                                 static_cast<double>(x.size())));
    return x;
}

// ---- spectra of the track over time -----------------------------------------------------------

constexpr double FrameHopSeconds = 0.25; // finer than any beat, so a repeat lines up with it
constexpr size_t FrameLength = 8192;
constexpr double WindowSeconds = 30.0;
// Mean difference of the band levels, in dB, below which two windows count as the same music:
// a stretch played twice and encoded again differs from itself by about 0.6 dB, the encoder's
// noise; a change of tune or arrangement lies several dB away.
constexpr double SameMusicDb = 1.5;

void fft(std::vector<std::complex<double>> &a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> turn =
            std::polar(1.0, -2.0 * M_PI / static_cast<double>(length));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= turn;
            }
        }
    }
}

// Third-octave band levels in dB, 100 Hz to 16 kHz, of one frame of the mono mix from `start`,
// going round the loop's end.
std::vector<double> bandLevels(const std::vector<float> &mono, long rate, size_t start)
{
    std::vector<std::complex<double>> a(FrameLength);
    for (size_t i = 0; i < FrameLength; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / FrameLength);
        a[i] = hann * mono[(start + i) % mono.size()];
    }
    fft(a);
    const double binHz = static_cast<double>(rate) / FrameLength;
    std::vector<double> levels;
    for (int band = 0; band <= 22; ++band) {
        const double centre = 100.0 * std::pow(2.0, band / 3.0);
        const size_t low = static_cast<size_t>(centre * std::pow(2.0, -1.0 / 6.0) / binHz);
        const size_t high = static_cast<size_t>(centre * std::pow(2.0, 1.0 / 6.0) / binHz);
        double power = 1e-12;
        for (size_t bin = low; bin <= high; ++bin)
            power += std::norm(a[bin]);
        levels.push_back(10.0 * std::log10(power));
    }
    return levels;
}

// The smallest difference between two 30-second windows of the loop that start at different
// frames: the mean over their frames and bands of the band levels' difference, in dB. A loop
// no longer than a window plays part of it twice, so nothing separates its windows.
double closestWindowsDb(const std::vector<float> &mono, long rate)
{
    const size_t hop = static_cast<size_t>(FrameHopSeconds * static_cast<double>(rate));
    const size_t frames = mono.size() / hop;
    const size_t span = static_cast<size_t>(WindowSeconds / FrameHopSeconds);
    if (frames <= span)
        return 0.0;
    std::vector<std::vector<double>> spectra;
    for (size_t f = 0; f < frames; ++f)
        spectra.push_back(bandLevels(mono, rate, f * hop));
    // Frame against frame once, then each pair of windows as a run along a diagonal.
    std::vector<double> frameDistance(frames * frames);
    for (size_t a = 0; a < frames; ++a)
        for (size_t b = 0; b < frames; ++b) {
            double sum = 0.0;
            for (size_t k = 0; k < spectra[a].size(); ++k)
                sum += std::fabs(spectra[a][k] - spectra[b][k]);
            frameDistance[a * frames + b] = sum / static_cast<double>(spectra[a].size());
        }
    double closest = HUGE_VAL;
    for (size_t lag = 1; lag < frames; ++lag) {
        double run = 0.0;
        for (size_t k = 0; k < span; ++k)
            run += frameDistance[k * frames + (k + lag) % frames];
        for (size_t start = 0; start < frames; ++start) {
            closest = std::min(closest, run / static_cast<double>(span));
            const size_t leaving = start, entering = (start + span) % frames;
            run += frameDistance[entering * frames + (entering + lag) % frames] -
                   frameDistance[leaving * frames + (leaving + lag) % frames];
        }
    }
    return closest;
}

std::vector<float> monoMix(const Decoded &d)
{
    std::vector<float> mono(d.samples[0].size(), 0.0f);
    for (const std::vector<float> &channel : d.samples)
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] += channel[i] / static_cast<float>(d.channels);
    return mono;
}

// ---- the cues' loudest moments ----------------------------------------------------------------

double loudestMomentDb(const std::vector<float> &x, long rate)
{
    const size_t window = static_cast<size_t>(LoudestMomentSeconds * static_cast<double>(rate));
    double sum = 0.0, loudest = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        sum += static_cast<double>(x[i]) * x[i];
        if (i >= window)
            sum -= static_cast<double>(x[i - window]) * x[i - window];
        loudest = std::max(loudest, sum);
    }
    return decibels(std::sqrt(loudest / static_cast<double>(std::min(window, x.size()))));
}

// ---- the tests --------------------------------------------------------------------------------

TEST(ShippedMusic, IsTwoMinutesOfStereoAtTheGamesRate)
{
    const Decoded &track = music();
    EXPECT_EQ(track.channels, MusicChannels);
    EXPECT_EQ(track.rate, GameSoundRate);
    ASSERT_FALSE(track.samples.empty());
    const double seconds =
        static_cast<double>(track.samples[0].size()) / static_cast<double>(track.rate);
    EXPECT_GE(seconds, MinimumMusicSeconds);
}

TEST(ShippedMusic, OpensOnceThenLoopsForTwoMinutes)
{
    const Decoded &track = music();
    ASSERT_FALSE(track.samples.empty());
    const long long frames = static_cast<long long>(track.samples[0].size());
    EXPECT_GT(track.loopStart, 0) << "the opening would play again every time round";
    EXPECT_LT(track.loopStart, frames);
    EXPECT_GE(static_cast<double>(frames - track.loopStart) / static_cast<double>(track.rate),
              MinimumMusicSeconds);
}

TEST(ShippedMusic, LoopsEndJoinsItsStartWithoutAStep)
{
    const Decoded &track = musicLoop();
    for (size_t c = 0; c < track.samples.size(); ++c) {
        const Seam seam = seamOf(track.samples[c]);
        EXPECT_TRUE(joinsWithoutAStep(track.samples[c]))
            << "channel " << c << ": step " << seam.stepRatio << ", bend " << seam.bendRatio
            << " times the usual";
    }
}

double rmsDb(const std::vector<float> &x, size_t first, size_t count)
{
    double sum = 0.0;
    for (size_t i = first; i < first + count; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return decibels(std::sqrt(sum / static_cast<double>(count)));
}

TEST(ShippedMusic, LevelHoldsAcrossTheLoopsSeam)
{
    const std::vector<float> mono = monoMix(musicLoop());
    const size_t span = static_cast<size_t>(SeamLevelSeconds * static_cast<double>(music().rate));
    ASSERT_GT(mono.size(), 2 * span);
    const double before = rmsDb(mono, mono.size() - span, span), after = rmsDb(mono, 0, span);
    std::printf("the loop's last %.1f s at %.2f dBFS RMS, its first at %.2f\n", SeamLevelSeconds,
                before, after);
    EXPECT_NEAR(after, before, SeamLevelDb);
}

// The seam measure itself, on loops whose end is known to meet their start or not.
TEST(ShippedMusic, SeamMeasureTellsAJoinFromAStepOrAKink)
{
    const struct {
        const char *name;
        double cycles;
        bool joins;
    } cases[] = {
        {"whole cycles", 441.0, true},
        {"a quarter cycle over: a step", 441.25, false},
        {"a half cycle over: the slope turns", 441.5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joinsWithoutAStep(sineLoop(c.cycles, 1.0)), c.joins);
    }
}

TEST(ShippedMusic, NoThirtySecondsOfTheLoopComeBackUnchanged)
{
    const double closest = closestWindowsDb(monoMix(musicLoop()), music().rate);
    std::printf("closest two 30-second windows differ by %.2f dB\n", closest);
    EXPECT_GT(closest, SameMusicDb);
}

// The same measure finds a stretch that is played twice.
TEST(ShippedMusic, WindowMeasureFindsARepeatedStretch)
{
    const std::vector<float> mono = monoMix(musicLoop());
    const size_t stretch = static_cast<size_t>(40.0 * static_cast<double>(music().rate));
    ASSERT_GT(mono.size(), 2 * stretch);
    std::vector<float> repeated(mono.begin(), mono.begin() + stretch);
    repeated.insert(repeated.end(), mono.begin(), mono.begin() + stretch);
    repeated.insert(repeated.end(), mono.begin() + stretch, mono.begin() + 2 * stretch);
    EXPECT_LT(closestWindowsDb(repeated, music().rate), SameMusicDb);
}

TEST(ShippedCues, AreMonoAtTheGamesRateAndEquallyLoudAtTheirPeaks)
{
    double quietest = HUGE_VAL, loudest = -HUGE_VAL;
    for (const DataFileId file : cueFiles) { // every cue the engine loads, the extra life's too
        const char *name = dataFileTable[file].name;
        SCOPED_TRACE(name);
        const Decoded cue = decode(sourcePath(std::string("data/") + name));
        EXPECT_EQ(cue.channels, 1) << "a cue sounds from a place, so it is mono";
        EXPECT_EQ(cue.rate, GameSoundRate);
        ASSERT_FALSE(cue.samples.empty());
        const double level = loudestMomentDb(cue.samples[0], cue.rate);
        std::printf("%s: loudest 100 ms at %.2f dBFS RMS\n", name, level);
        quietest = std::min(quietest, level);
        loudest = std::max(loudest, level);
    }
    EXPECT_LE(loudest - quietest, CueBalanceDb);
}

} // namespace
