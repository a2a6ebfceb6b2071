// Mastering: measuring loudness as players' ears (and EBU R128) weigh it, holding the true peaks
// under a ceiling, and levelling the cues by their loudest moment.
#include <algorithm>
#include <deque>

#include "assets/assets.h"

namespace {

struct Biquad {
    double b0, b1, b2, a1, a2;
};

// The two stages of the K-weighting for this rate, from their analogue prototypes (a high shelf
// for the head's effect, then a high-pass), as BS.1770 defines them at 48 kHz.
Biquad kShelf()
{
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(3.14159265358979 * f0 / SoundRate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad kHighPass()
{
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(3.14159265358979 * f0 / SoundRate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

std::vector<double> kWeighted(const std::vector<float> &samples)
{
    std::vector<double> out(samples.begin(), samples.end());
    for (const Biquad &f : {kShelf(), kHighPass()}) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double &s : out) {
            double y = f.b0 * s + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
            x2 = x1;
            x1 = s;
            y2 = y1;
            y1 = y;
            s = y;
        }
    }
    return out;
}

double blockLoudness(double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); }

// A windowed sinc for the 4x oversampling of the true-peak meter: 16 taps a side.
constexpr int PeakTaps = 16;
constexpr int Oversampling = 4;

// taps[phase][k + PeakTaps - 1]: the weight of sample i + k for the point i + phase / 4.
typedef std::vector<std::vector<float>> PeakTapTable;
const PeakTapTable &peakTaps()
{
    static const PeakTapTable taps = [] {
        PeakTapTable t(Oversampling);
        for (int phase = 0; phase < Oversampling; ++phase)
            for (int k = -PeakTaps + 1; k <= PeakTaps; ++k) {
                float d = static_cast<float>(k) - static_cast<float>(phase) / Oversampling;
                float sinc =
                    std::fabs(d) < 1e-6f ? 1.0f : std::sin(3.14159265f * d) / (3.14159265f * d);
                float window = 0.5f + 0.5f * std::cos(3.14159265f * d / PeakTaps);
                t[static_cast<size_t>(phase)].push_back(sinc * window);
            }
        return t;
    }();
    return taps;
}

float interpolatedAt(const std::vector<float> &x, size_t i, int phase, bool circular)
{
    const std::vector<float> &taps = peakTaps()[static_cast<size_t>(phase)];
    const long n = static_cast<long>(x.size());
    float sum = 0.0f;
    for (int k = -PeakTaps + 1; k <= PeakTaps; ++k) {
        long at = static_cast<long>(i) + k;
        if (circular)
            at = ((at % n) + n) % n;
        else if (at < 0 || at >= n)
            continue;
        sum += x[static_cast<size_t>(at)] * taps[static_cast<size_t>(k + PeakTaps - 1)];
    }
    return sum;
}

// The highest magnitude between sample i and the next, oversampled; quiet stretches, which no
// interpolation lifts to a peak, are taken at their samples.
float peakNear(const std::vector<float> &x, size_t i, bool circular, float quiet)
{
    float peak = std::fabs(x[i]);
    size_t next = i + 1 < x.size() ? i + 1 : (circular ? 0 : i);
    if (std::max(peak, std::fabs(x[next])) < quiet)
        return peak;
    for (int phase = 1; phase < Oversampling; ++phase)
        peak = std::max(peak, std::fabs(interpolatedAt(x, i, phase, circular)));
    return peak;
}

// The window's extension for a loop (the other end's samples) or for a line (neutral values).
std::vector<float> extended(const std::vector<float> &v, size_t radius, bool circular, float pad)
{
    const size_t n = v.size();
    std::vector<float> out;
    out.reserve(n + 2 * radius);
    for (size_t i = 0; i < radius; ++i)
        out.push_back(circular ? v[(n - radius % n + i) % n] : pad);
    out.insert(out.end(), v.begin(), v.end());
    for (size_t i = 0; i < radius; ++i)
        out.push_back(circular ? v[i % n] : pad);
    return out;
}

std::vector<float> slidingMinimum(const std::vector<float> &v, size_t radius, bool circular)
{
    std::vector<float> ext = extended(v, radius, circular, 1.0f);
    std::vector<float> out(v.size());
    std::deque<size_t> window; // indices of ext, their values rising
    for (size_t i = 0; i < ext.size(); ++i) {
        while (!window.empty() && ext[window.back()] >= ext[i])
            window.pop_back();
        window.push_back(i);
        if (window.front() + 2 * radius < i)
            window.pop_front();
        if (i >= 2 * radius)
            out[i - 2 * radius] = ext[window.front()];
    }
    return out;
}

std::vector<float> slidingMean(const std::vector<float> &v, size_t radius, bool circular)
{
    std::vector<float> ext = extended(v, radius, circular, 1.0f);
    std::vector<float> out(v.size());
    double sum = 0.0;
    for (size_t i = 0; i < ext.size(); ++i) {
        sum += ext[i];
        if (i > 2 * radius)
            sum -= ext[i - 2 * radius - 1];
        if (i >= 2 * radius)
            out[i - 2 * radius] = static_cast<float>(sum / static_cast<double>(2 * radius + 1));
    }
    return out;
}

// The gain rises back slowly after a peak; round a loop the second lap starts where the first
// ended, so the seam has no jump.
void slowRelease(std::vector<float> &gain, float seconds, bool circular)
{
    const float rise = 1.0f - std::exp(-1.0f / (seconds * SoundRate));
    float g = 1.0f;
    for (int lap = 0; lap < (circular ? 2 : 1); ++lap)
        for (float &v : gain)
            v = g = std::min(v, g + (1.0f - g) * rise);
}

constexpr float LimiterLookAheadSeconds = 0.004f;
constexpr float LimiterReleaseSeconds = 0.15f;

// A linked look-ahead limiter: every channel gets the same gain, which is below what each
// peak within the look-ahead needs, and moves smoothly.
void limit(Channels &channels, float ceiling, bool circular)
{
    const size_t n = channels[0].size();
    std::vector<float> wanted(n, 1.0f);
    for (const std::vector<float> &x : channels)
        for (size_t i = 0; i < n; ++i) {
            float peak = peakNear(x, i, circular, 0.5f * ceiling);
            if (peak > ceiling)
                wanted[i] = std::min(wanted[i], ceiling / peak);
        }
    const size_t radius = static_cast<size_t>(LimiterLookAheadSeconds * SoundRate);
    std::vector<float> gain = slidingMinimum(wanted, radius, circular);
    slowRelease(gain, LimiterReleaseSeconds, circular);
    gain = slidingMean(gain, radius, circular);
    for (std::vector<float> &x : channels)
        for (size_t i = 0; i < n; ++i)
            x[i] *= gain[i];
}

void scale(Channels &channels, double decibels)
{
    const float gain = static_cast<float>(std::pow(10.0, decibels / 20.0));
    for (std::vector<float> &x : channels)
        for (float &s : x)
            s *= gain;
}

} // namespace

double integratedLoudness(const Channels &channels)
{
    const size_t block = SoundRate * 4 / 10, hop = SoundRate / 10;
    std::vector<std::vector<double>> weighted;
    for (const std::vector<float> &x : channels)
        weighted.push_back(kWeighted(x));
    std::vector<double> blocks; // mean square of each 400 ms block, channels summed
    for (size_t start = 0; start + block <= weighted[0].size(); start += hop) {
        double sum = 0.0;
        for (const std::vector<double> &y : weighted)
            for (size_t i = start; i < start + block; ++i)
                sum += y[i] * y[i];
        blocks.push_back(sum / static_cast<double>(block));
    }
    const auto gatedMean = [&blocks](double gate) {
        double sum = 0.0;
        size_t count = 0;
        for (double z : blocks)
            if (blockLoudness(z) > gate) {
                sum += z;
                ++count;
            }
        return count > 0 ? sum / static_cast<double>(count) : 0.0;
    };
    const double absoluteGate = -70.0;
    const double ungated = gatedMean(absoluteGate);
    if (ungated <= 0.0)
        return -HUGE_VAL;
    return blockLoudness(gatedMean(std::max(absoluteGate, blockLoudness(ungated) - 10.0)));
}

float truePeak(const Channels &channels)
{
    float peak = 0.0f;
    for (const std::vector<float> &x : channels)
        for (size_t i = 0; i < x.size(); ++i)
            peak = std::max(peak, peakNear(x, i, false, 0.5f * peak));
    return peak;
}

// The limiter takes a little loudness with the peaks, so the level is set again after it.
void master(Channels &channels, double loudnessLufs, float ceilingDbtp, bool circular)
{
    const float ceiling = std::pow(10.0f, ceilingDbtp / 20.0f);
    for (int pass = 0; pass < 3; ++pass) {
        scale(channels, loudnessLufs - integratedLoudness(channels));
        limit(channels, ceiling, circular);
    }
}

float loudestMomentRms(const std::vector<float> &samples)
{
    const size_t window = SoundRate / 10;
    double sum = 0.0, loudest = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
        if (i >= window)
            sum -= static_cast<double>(samples[i - window]) * samples[i - window];
        loudest = std::max(loudest, sum);
    }
    return static_cast<float>(
        std::sqrt(loudest / static_cast<double>(std::min(window, samples.size()))));
}

void levelCue(std::vector<float> &samples, float loudestRmsDb, float ceilingDbtp)
{
    Channels one{std::move(samples)};
    const float ceiling = std::pow(10.0f, ceilingDbtp / 20.0f);
    for (int pass = 0; pass < 3; ++pass) {
        scale(one, loudestRmsDb - 20.0 * std::log10(loudestMomentRms(one[0])));
        limit(one, ceiling, false);
    }
    samples = std::move(one[0]);
}
