// The voices of the jungle band, shared by the score and the cues so that both sound alike:
// a plucked string, a marimba, a round bass, hand drums, a kick, wood and a shaker, and a pad.
#include <algorithm>

#include "assets/assets.h"

// Karplus-Strong: a burst of noise circulates in a delay line one period long, and the
// two-point average in the loop takes the high partials away first, as a string loses them.
// The note's own output is the delay line.
std::vector<float> pluckNote(float frequency, float seconds, float brightness, uint32_t seed)
{
    std::vector<float> out = silence(seconds);
    const float period = SoundRate / frequency;
    const size_t burstLength = std::min(out.size(), static_cast<size_t>(period));
    // The burst, filtered: a dark burst gives a soft nylon pluck, a bright one a steel string.
    std::vector<float> burst(burstLength);
    Random random{seed};
    float filtered = 0.0f, mean = 0.0f;
    for (float &s : burst) {
        filtered += brightness * ((nextUnit(random) * 2.0f - 1.0f) - filtered);
        s = filtered;
        mean += s;
    }
    mean /= static_cast<float>(std::max<size_t>(1, burstLength));
    // Loss per trip round the loop, so that the note rings for about a second whatever its pitch.
    const float loss = std::exp(-3.0f / frequency);
    // The loop's delay is the period less the half sample the average adds.
    const float delay = period - 0.5f;
    const auto delayed = [&out](float at) {
        if (at < 0.0f)
            return 0.0f;
        size_t i = static_cast<size_t>(at);
        float fraction = at - static_cast<float>(i);
        return out[i] + fraction * (out[i + 1] - out[i]);
    };
    for (size_t i = 0; i < out.size(); ++i) {
        float at = static_cast<float>(i) - delay;
        float feedback = loss * 0.5f * (delayed(at) + delayed(at - 1.0f));
        out[i] = (i < burstLength ? burst[i] - mean : 0.0f) + feedback;
    }
    // A short fade-in takes the edge off the first sample, a fade-out ends the tail cleanly.
    const size_t fade = std::min(out.size() / 2, static_cast<size_t>(0.03f * SoundRate));
    for (size_t i = 0; i < fade; ++i)
        out[out.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    for (size_t i = 0; i < 24 && i < out.size(); ++i)
        out[i] *= static_cast<float>(i) / 24.0f;
    return out;
}

// A bar of rosewood: the tuned partials of a marimba bar (1, 4 and 10 times the fundamental),
// the upper ones dying fast, and the knock of the mallet.
float marimbaTone(float t, float frequency)
{
    float ring = std::sin(TwoPi * frequency * t) * std::exp(-t / 0.45f) +
                 0.5f * std::sin(TwoPi * frequency * 3.99f * t) * std::exp(-t / 0.07f) +
                 0.15f * std::sin(TwoPi * frequency * 9.9f * t) * std::exp(-t / 0.02f);
    return ring * std::min(1.0f, t / 0.0015f);
}

// A round bass: a sine with its second and third partials, warmed by soft saturation; the
// partials fade first, so each note thumps and then hums.
float bassTone(float t, float frequency, float length)
{
    float phase = TwoPi * frequency * t;
    float v = std::sin(phase) + 0.5f * std::sin(2.0f * phase) * std::exp(-t / 0.25f) +
              0.3f * std::sin(3.0f * phase) * std::exp(-t / 0.1f);
    float envelope = std::min(1.0f, t / 0.006f) * (0.55f + 0.45f * std::exp(-t / 0.12f)) *
                     (1.0f - smoothStep(length - 0.05f, length, t));
    return std::tanh(1.4f * v * envelope) / std::tanh(1.4f);
}

// A kick: a sine falling fast from 130 to 48 Hz with a click on top.
float kickTone(float t)
{
    float body = std::sin(glidingPhase(t, 130.0f, 48.0f, 0.07f)) * attackDecay(t, 0.002f, 0.16f);
    float click = std::sin(TwoPi * 1800.0f * t) * std::exp(-t / 0.003f);
    return body + 0.25f * click;
}

// A conga-like drum: the skin's two lowest modes dropping a little in pitch, and the slap of
// the hand, a burst of noise that `slap` carries.
float handDrumTone(float t, float pitch, const std::vector<float> &slap)
{
    float phase = glidingPhase(t, pitch * 1.25f, pitch, 0.025f);
    float skin = (std::sin(phase) + 0.35f * std::sin(1.59f * phase) * std::exp(-t / 0.04f)) *
                 attackDecay(t, 0.001f, 0.09f);
    return skin + 0.5f * sampleAt(slap, t) * std::exp(-t / 0.008f);
}

float clackTone(float t)
{
    return (std::sin(TwoPi * 2300.0f * t) + 0.45f * std::sin(TwoPi * 3710.0f * t) +
            0.2f * std::sin(TwoPi * 5200.0f * t)) *
           attackDecay(t, 0.0004f, 0.018f);
}

std::vector<float> shakerNoise(float seconds, uint32_t seed)
{
    std::vector<float> n = noise(seconds, seed), low = n;
    lowPass(low, 5000.0f);
    lowPass(low, 5000.0f);
    for (size_t i = 0; i < n.size(); ++i)
        n[i] -= low[i];
    lowPass(n, 11000.0f); // the seeds rattle; the very top would only hiss
    return n;
}

// A band-limited saw of eight partials, soft at the top, read from a table of one period.
constexpr int SawTableSize = 4096;
static const std::vector<float> &softSawTable()
{
    static const std::vector<float> table = [] {
        std::vector<float> t(SawTableSize + 1);
        for (int i = 0; i <= SawTableSize; ++i) {
            float phase = TwoPi * static_cast<float>(i) / SawTableSize;
            float v = 0.0f;
            for (int k = 1; k <= 8; ++k)
                v += std::sin(static_cast<float>(k) * phase) /
                     (static_cast<float>(k) * std::sqrt(static_cast<float>(k)));
            t[static_cast<size_t>(i)] = v;
        }
        return t;
    }();
    return table;
}

static float softSaw(double cycles)
{
    const std::vector<float> &table = softSawTable();
    double at = (cycles - std::floor(cycles)) * SawTableSize;
    size_t i = static_cast<size_t>(at);
    float fraction = static_cast<float>(at - static_cast<double>(i));
    return table[i] + fraction * (table[i + 1] - table[i]);
}

float padTone(float t, float frequency, float detune)
{
    double cycles = static_cast<double>(frequency) * t;
    return 0.5f * (softSaw(cycles * (1.0 + detune)) + softSaw(cycles * (1.0 - detune) + 0.21));
}
