// The five sound cues and the music loop, synthesized and encoded as mono Ogg Vorbis.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

#include "assets/assets.h"

constexpr float EncodeQuality = 0.3f; // Vorbis VBR quality, -0.1..1
constexpr float CuePeak = 0.6f;  // full scale 1; leaves room for overshoot and overlapping cues
constexpr float TunePeak = 0.4f; // the sustained death tune is louder than the clicks at one peak

// ---- encoding ---------------------------------------------------------------------------

static bool writePages(FILE *file, ogg_stream_state &stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (std::fwrite(page.header, 1, page.header_len, file) !=
                static_cast<size_t>(page.header_len) ||
            std::fwrite(page.body, 1, page.body_len, file) != static_cast<size_t>(page.body_len))
            return false;
    }
    return true;
}

static bool encodeStream(FILE *file, const std::vector<float> &samples, uint32_t serial)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, SoundRate, EncodeQuality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, static_cast<int>(serial));

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    bool ok = writePages(file, stream, true);

    const size_t chunk = 1024; // samples handed to the encoder at a time
    size_t position = 0;
    bool ended = false;
    while (ok && !ended) {
        size_t count = std::min(chunk, samples.size() - position);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            ended = true;
        } else {
            float **buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy(samples.begin() + position, samples.begin() + position + count, buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            position += count;
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                ok = writePages(file, stream, false);
            }
        }
    }
    ok = ok && writePages(file, stream, true);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok;
}

bool writeOgg(const std::string &path, const std::vector<float> &samples, uint32_t serial)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && encodeStream(file, samples, serial);
    if (file != nullptr && std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "zathrowe-assets: cannot write %s\n", path.c_str());
    return ok;
}

// ---- building blocks ----------------------------------------------------------------------

std::vector<float> silence(float seconds)
{
    return std::vector<float>(static_cast<size_t>(seconds * SoundRate), 0.0f);
}

float noteFrequency(int semitonesFromA4)
{
    return 440.0f * std::pow(2.0f, semitonesFromA4 / 12.0f);
}

// A sine whose frequency glides exponentially from `from` to `to` over `glide` seconds; the
// phase is the integral of that frequency, so the glide has no steps.
float glidingPhase(float t, float from, float to, float glide)
{
    float k = std::log(to / from) / glide;
    if (t < glide)
        return TwoPi * from * (std::exp(k * t) - 1.0f) / k;
    return TwoPi * (from * (std::exp(k * glide) - 1.0f) / k + to * (t - glide));
}

float attackDecay(float t, float attack, float decay)
{
    return std::min(1.0f, t / attack) * std::exp(-t / decay);
}

// One-pole filters over a whole buffer.
void lowPass(std::vector<float> &samples, float cutoff)
{
    float a = 1.0f - std::exp(-TwoPi * cutoff / SoundRate), y = 0.0f;
    for (float &s : samples)
        s = y += a * (s - y);
}

std::vector<float> noise(float seconds, uint32_t seed)
{
    Random random{seed};
    std::vector<float> out = silence(seconds);
    for (float &s : out)
        s = nextUnit(random) * 2.0f - 1.0f;
    return out;
}

float sampleAt(const std::vector<float> &samples, float t)
{
    size_t i = static_cast<size_t>(t * SoundRate);
    return i < samples.size() ? samples[i] : 0.0f;
}

void normalise(std::vector<float> &samples, float peak)
{
    float highest = 0.0f;
    for (float s : samples)
        highest = std::max(highest, std::fabs(s));
    if (highest > 0.0f)
        for (float &s : samples)
            s *= peak / highest;
}

// Short fades at both ends, so that no cue starts or stops with a click.
static void fadeEnds(std::vector<float> &samples, float seconds)
{
    size_t n = std::min(samples.size() / 2, static_cast<size_t>(seconds * SoundRate));
    for (size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(i) / n;
        samples[i] *= g;
        samples[samples.size() - 1 - i] *= g;
    }
}

static bool finishCue(const std::string &folder, const char *name, std::vector<float> samples,
                      float peak, uint32_t serial)
{
    normalise(samples, peak);
    fadeEnds(samples, 0.004f);
    return writeOgg(folder + "/" + name, samples, serial);
}

// ---- the cues -------------------------------------------------------------------------------

// A jaw snapping shut: a short rush of air, then a hard bony clack with a little body under it.
static std::vector<float> biteCue()
{
    std::vector<float> out = silence(0.32f);
    std::vector<float> hiss = noise(0.32f, 101u);
    std::vector<float> click = hiss;
    lowPass(hiss, 2500.0f);
    addVoice(out, 0.0f, 0.07f, false,
             [&](float t) { return 0.25f * sampleAt(hiss, t) * smoothStep(0.0f, 0.07f, t); });
    const float snap = 0.07f;
    addVoice(out, snap, 0.05f, false,
             [&](float t) { return 0.9f * sampleAt(click, t) * std::exp(-t / 0.006f); });
    addVoice(out, snap, 0.12f, false, [](float t) {
        return 0.8f * std::sin(glidingPhase(t, 1900.0f, 700.0f, 0.04f)) *
               attackDecay(t, 0.0005f, 0.025f);
    });
    addVoice(out, snap, 0.25f, false, [](float t) {
        return 0.7f * std::sin(glidingPhase(t, 260.0f, 140.0f, 0.08f)) *
               attackDecay(t, 0.001f, 0.06f);
    });
    return out;
}

// A heavy body hitting wood: a low thump, a dull knock and a short rumble.
static std::vector<float> crashCue()
{
    std::vector<float> out = silence(0.7f);
    std::vector<float> rumble = noise(0.7f, 202u);
    lowPass(rumble, 400.0f);
    lowPass(rumble, 400.0f);
    addVoice(out, 0.0f, 0.7f, false, [](float t) {
        return std::sin(glidingPhase(t, 110.0f, 42.0f, 0.2f)) * attackDecay(t, 0.002f, 0.18f);
    });
    addVoice(out, 0.0f, 0.7f, false,
             [&](float t) { return 2.5f * sampleAt(rumble, t) * attackDecay(t, 0.002f, 0.12f); });
    addVoice(out, 0.0f, 0.2f, false, [](float t) {
        float knock = std::sin(TwoPi * 210.0f * t) + 0.6f * std::sin(TwoPi * 547.0f * t) +
                      0.3f * std::sin(TwoPi * 1130.0f * t);
        return 0.35f * knock * attackDecay(t, 0.001f, 0.03f);
    });
    return out;
}

// A slightly mournful reed tone; odd harmonics give it a hollow, game-like colour.
static float reedTone(float phase)
{
    return std::sin(phase) + 0.33f * std::sin(3.0f * phase) + 0.15f * std::sin(5.0f * phase);
}

// A falling tune: five notes stepping down, the last one sagging away.
static std::vector<float> deathCue()
{
    std::vector<float> out = silence(1.9f);
    const int notes[] = {-2, -5, -7, -10, -14}; // semitones from A4: G, E, D, B, G
    const float step = 0.2f;
    for (int i = 0; i < 4; ++i) {
        float f = noteFrequency(notes[i]);
        addVoice(out, i * step, step + 0.08f, false, [f](float t) {
            float vibrato = 1.0f + 0.006f * std::sin(TwoPi * 6.0f * t);
            return 0.5f * reedTone(TwoPi * f * vibrato * t) * attackDecay(t, 0.01f, 0.25f) *
                   (1.0f - smoothStep(0.18f, 0.28f, t));
        });
    }
    float last = noteFrequency(notes[4]);
    addVoice(out, 4 * step, 1.1f, false, [last](float t) {
        float phase = glidingPhase(t + 0.001f, last, last * 0.5f, 1.1f);
        return 0.55f * reedTone(phase) * attackDecay(t, 0.01f, 0.5f) *
               (1.0f - smoothStep(0.8f, 1.1f, t));
    });
    return out;
}

// Two quick crunchy chomps and a small bright reward note.
static std::vector<float> eatCue()
{
    std::vector<float> out = silence(0.55f);
    std::vector<float> crunch = noise(0.55f, 303u);
    std::vector<float> body = crunch;
    lowPass(body, 900.0f);
    for (float start : {0.0f, 0.13f}) {
        addVoice(out, start, 0.2f, false, [&](float t) {
            float grit = sampleAt(crunch, t) - sampleAt(body, t); // the high part of the noise
            return (0.6f * grit + 1.2f * sampleAt(body, t)) * attackDecay(t, 0.002f, 0.03f);
        });
        addVoice(out, start, 0.12f, false, [](float t) {
            return 0.6f * std::sin(glidingPhase(t, 320.0f, 150.0f, 0.06f)) *
                   attackDecay(t, 0.002f, 0.04f);
        });
    }
    const int rewardNotes[2] = {7, 12}; // a rising fifth, semitones from A4
    for (int i = 0; i < 2; ++i) {
        float f = noteFrequency(rewardNotes[i]);
        addVoice(out, 0.26f + 0.06f * i, 0.25f, false, [f](float t) {
            return 0.25f * std::sin(TwoPi * f * t) * attackDecay(t, 0.003f, 0.05f);
        });
    }
    return out;
}

// A splash: a burst of water noise that darkens as it falls, then a few bubbles.
static std::vector<float> diveCue()
{
    const float length = 0.9f;
    std::vector<float> out = silence(length);
    std::vector<float> water = noise(length, 404u);
    float y1 = 0.0f, y2 = 0.0f;
    for (size_t i = 0; i < water.size(); ++i) {
        float t = static_cast<float>(i) / SoundRate;
        float cutoff = 300.0f + 3500.0f * std::exp(-t / 0.12f);
        float a = 1.0f - std::exp(-TwoPi * cutoff / SoundRate);
        y1 += a * (water[i] - y1);
        y2 += a * (y1 - y2);
        water[i] = y2;
    }
    addVoice(out, 0.0f, length, false,
             [&](float t) { return 2.2f * sampleAt(water, t) * attackDecay(t, 0.012f, 0.22f); });
    Random random{405u};
    for (int i = 0; i < 7; ++i) {
        float start = 0.15f + 0.55f * nextUnit(random);
        float f = 450.0f + 500.0f * nextUnit(random);
        addVoice(out, start, 0.06f, false, [f](float t) {
            return 0.18f * std::sin(glidingPhase(t, f, f * 1.8f, 0.05f)) *
                   attackDecay(t, 0.002f, 0.015f);
        });
    }
    return out;
}

bool makeSounds(const std::string &folder)
{
    bool ok = finishCue(folder, "bite.ogg", biteCue(), CuePeak, 0x5A7B0001u);
    ok = finishCue(folder, "crash.ogg", crashCue(), CuePeak, 0x5A7B0002u) && ok;
    ok = finishCue(folder, "death.ogg", deathCue(), TunePeak, 0x5A7B0003u) && ok;
    ok = finishCue(folder, "eat.ogg", eatCue(), CuePeak, 0x5A7B0004u) && ok;
    return finishCue(folder, "dive.ogg", diveCue(), CuePeak, 0x5A7B0005u) && ok;
}
