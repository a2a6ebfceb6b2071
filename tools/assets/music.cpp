// The jungle music: 16 bars at 120 beats a minute of drums, bass, marimba and pad, rendered
// into a ring so that the loop's end flows straight into its start.
#include <algorithm>

#include "assets/assets.h"

constexpr float StepSeconds = 0.125f; // a sixteenth note at 120 beats a minute
constexpr int StepsPerBar = 16;
constexpr int Bars = 16;
constexpr float LoopSeconds = StepSeconds * StepsPerBar * Bars; // 32 s
constexpr float MusicPeak = 0.5f; // full scale 1; the game plays the music quietly under the cues
constexpr int Rest = -99;

// Chord roots in semitones from A4, one per bar: A minor, F and G, closing on E so that the
// loop leans back into its first bar.
enum ChordKind { ChordMinor, ChordMajor };
struct Chord {
    int root;
    ChordKind kind;
};
static const Chord chords[Bars] = {
    {-24, ChordMinor}, {-24, ChordMinor}, {-28, ChordMajor}, {-26, ChordMajor},
    {-24, ChordMinor}, {-24, ChordMinor}, {-28, ChordMajor}, {-26, ChordMajor},
    {-28, ChordMajor}, {-26, ChordMajor}, {-24, ChordMinor}, {-24, ChordMinor},
    {-28, ChordMajor}, {-26, ChordMajor}, {-29, ChordMajor}, {-29, ChordMajor},
};

// The marimba's tune, one entry per eighth note, semitones from A4.
static const int melody[Bars][8] = {
    {7, Rest, 0, Rest, 3, 5, Rest, Rest},  {7, Rest, 5, 3, 0, Rest, Rest, Rest},
    {3, Rest, 0, Rest, 3, 5, 3, Rest},     {5, Rest, 2, Rest, -2, Rest, Rest, Rest},
    {12, Rest, 10, 7, Rest, 7, 5, 7},      {Rest, 3, 5, Rest, 7, Rest, Rest, Rest},
    {8, 7, Rest, 5, 3, Rest, 0, Rest},     {2, Rest, 5, Rest, 7, Rest, 10, Rest},
    {8, Rest, 12, Rest, 8, 7, 5, Rest},    {7, Rest, 10, Rest, 7, 5, 2, Rest},
    {0, Rest, 3, 5, 7, Rest, 12, Rest},    {10, 7, Rest, 5, 7, Rest, Rest, Rest},
    {5, 3, 0, Rest, 3, Rest, 5, Rest},     {7, Rest, 5, Rest, 2, Rest, -2, Rest},
    {7, Rest, -1, Rest, 2, Rest, 7, Rest}, {11, Rest, 7, Rest, 2, Rest, -1, Rest},
};

static float stepTime(int bar, int step) { return (bar * StepsPerBar + step) * StepSeconds; }

static void addKick(std::vector<float> &out, float start)
{
    addVoice(out, start, 0.35f, true, [](float t) {
        return 0.9f * std::sin(glidingPhase(t, 120.0f, 45.0f, 0.09f)) *
               attackDecay(t, 0.002f, 0.12f);
    });
}

static void addHandDrum(std::vector<float> &out, float start, float pitch, float level)
{
    addVoice(out, start, 0.25f, true, [pitch, level](float t) {
        float phase = glidingPhase(t, pitch * 1.4f, pitch, 0.02f);
        return level * (std::sin(phase) + 0.3f * std::sin(2.3f * phase)) *
               attackDecay(t, 0.001f, 0.06f);
    });
}

static void addShaker(std::vector<float> &out, const std::vector<float> &hiss, float start,
                      float level)
{
    addVoice(out, start, 0.08f, true, [&hiss, start, level](float t) {
        return level * sampleAt(hiss, std::fmod(start, 1.0f) + t) * attackDecay(t, 0.004f, 0.018f);
    });
}

static void addClave(std::vector<float> &out, float start)
{
    addVoice(out, start, 0.1f, true, [](float t) {
        return 0.18f * (std::sin(TwoPi * 2300.0f * t) + 0.4f * std::sin(TwoPi * 3700.0f * t)) *
               attackDecay(t, 0.0005f, 0.015f);
    });
}

static void addBass(std::vector<float> &out, float start, int semitones)
{
    float f = noteFrequency(semitones);
    addVoice(out, start, 0.45f, true, [f](float t) {
        // The upper harmonics die away first, like a plucked string.
        float v = 0.0f;
        for (int k = 1; k <= 5; ++k)
            v += std::sin(TwoPi * f * k * t) / k * std::exp(-t * (2.0f + 6.0f * k));
        return 0.55f * v * std::min(1.0f, t / 0.004f);
    });
}

static void addMarimba(std::vector<float> &out, float start, int semitones, float level)
{
    float f = noteFrequency(semitones);
    addVoice(out, start, 0.7f, true, [f, level](float t) {
        float bar = std::sin(TwoPi * f * t) * std::exp(-t / 0.3f);
        float overtone = 0.3f * std::sin(TwoPi * f * 3.93f * t) * std::exp(-t / 0.05f);
        return level * (bar + overtone) * std::min(1.0f, t / 0.002f);
    });
}

static void addPad(std::vector<float> &out, float start, const Chord &chord)
{
    int third = chord.kind == ChordMinor ? 3 : 4;
    const int tones[3] = {chord.root + 12, chord.root + 12 + third, chord.root + 19};
    const float length = StepsPerBar * StepSeconds + 0.5f;
    for (int tone : tones) {
        float f = noteFrequency(tone);
        addVoice(out, start, length, true, [f, length](float t) {
            float swell = smoothStep(0.0f, 0.4f, t) * (1.0f - smoothStep(length - 0.6f, length, t));
            float v = std::sin(TwoPi * f * t) + std::sin(TwoPi * f * 1.004f * t + 1.0f);
            return 0.035f * v * swell;
        });
    }
}

static void addBirdCall(std::vector<float> &out, float start)
{
    for (int chirp = 0; chirp < 3; ++chirp) {
        addVoice(out, start + chirp * 0.11f, 0.08f, true, [](float t) {
            return 0.07f * std::sin(glidingPhase(t, 2400.0f, 4100.0f, 0.06f)) *
                   std::sin(3.14159265f * std::min(1.0f, t / 0.075f));
        });
    }
}

static void addDrums(std::vector<float> &out, int bar)
{
    static const std::vector<float> hiss = [] {
        std::vector<float> n = noise(1.2f, 505u), low = n;
        lowPass(low, 5000.0f);
        for (size_t i = 0; i < n.size(); ++i)
            n[i] -= low[i]; // keep only the top, where a shaker lives
        return n;
    }();
    static const float shakerLevels[4] = {0.25f, 0.1f, 0.4f, 0.1f};
    static const int lowDrum[] = {3, 11, 14};
    static const int highDrum[] = {2, 6, 7, 10, 15};
    addKick(out, stepTime(bar, 0));
    addKick(out, stepTime(bar, 8));
    if (bar % 4 == 3)
        addKick(out, stepTime(bar, 10));
    for (int step = 0; step < StepsPerBar; ++step)
        addShaker(out, hiss, stepTime(bar, step), shakerLevels[step % 4]);
    for (int step : lowDrum)
        addHandDrum(out, stepTime(bar, step), 170.0f, 0.35f);
    for (int step : highDrum)
        addHandDrum(out, stepTime(bar, step), 290.0f, step == 6 ? 0.3f : 0.2f);
    // The 3-2 clave spans two bars.
    static const int claveFirst[] = {0, 6, 12};
    static const int claveSecond[] = {4, 8};
    if (bar % 2 == 0)
        for (int step : claveFirst)
            addClave(out, stepTime(bar, step));
    else
        for (int step : claveSecond)
            addClave(out, stepTime(bar, step));
}

static void addBassLine(std::vector<float> &out, int bar)
{
    static const int steps[] = {0, 3, 6, 8, 11, 14};
    static const int offsets[] = {0, 0, 7, 12, 7, 0};
    for (int i = 0; i < 6; ++i)
        addBass(out, stepTime(bar, steps[i]), chords[bar].root + offsets[i]);
}

static void addMelody(std::vector<float> &out, int bar)
{
    const float echoDelay = 3 * StepSeconds;
    for (int i = 0; i < 8; ++i) {
        int note = melody[bar][i];
        if (note == Rest)
            continue;
        addMarimba(out, stepTime(bar, 2 * i), note, 0.3f);
        addMarimba(out, stepTime(bar, 2 * i) + echoDelay, note, 0.09f);
    }
}

static std::vector<float> jungleLoop()
{
    std::vector<float> out(static_cast<size_t>(LoopSeconds * SoundRate), 0.0f);
    for (int bar = 0; bar < Bars; ++bar) {
        addDrums(out, bar);
        addBassLine(out, bar);
        addMelody(out, bar);
        addPad(out, stepTime(bar, 0), chords[bar]);
    }
    addBirdCall(out, stepTime(2, 9));
    addBirdCall(out, stepTime(10, 13));
    normalise(out, MusicPeak);
    return out;
}

bool makeMusic(const std::string &folder)
{
    return writeOgg(folder + "/jungle.ogg", jungleLoop(), 0x5A7B0010u);
}
