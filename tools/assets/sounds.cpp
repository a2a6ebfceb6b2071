// The sound's building blocks, the Ogg Vorbis encoder, and the five cues: mono, played by the
// same band as the music, each levelled by its loudest moment.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

#include "assets/assets.h"

constexpr float CueQuality = 0.4f; // Vorbis VBR quality; cues are short, so this costs little
// Every cue's loudest 100 ms has this RMS (full scale 1), so none stands out of the others; the
// music sits under them at the engine's gain.
constexpr float CueLoudestRmsDb = -15.0f;
constexpr float CueCeilingDbtp =
    -3.0f; // true peak: noisy cues overshoot by a decibel or more once encoded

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

// The comment naming a loop's start, as the game's player reads it (MusicLoopStartTag in
// src/audio/audio.h; the shipped music's test reads it by that name).
static constexpr const char *MusicLoopStartTag = "LOOPSTART";

static bool encodeStream(FILE *file, const Channels &channels, float quality, uint32_t serial,
                         size_t loopStart)
{
    vorbis_info info;
    vorbis_info_init(&info);
    const int channelCount = static_cast<int>(channels.size());
    if (vorbis_encode_init_vbr(&info, channelCount, SoundRate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    // Where a looping player goes back to at the end: past an opening that plays only once.
    const std::string loopTag = std::to_string(loopStart);
    if (loopStart > 0)
        vorbis_comment_add_tag(&comment, MusicLoopStartTag, loopTag.c_str());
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
        size_t count = std::min(chunk, channels[0].size() - position);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            ended = true;
        } else {
            float **buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (int c = 0; c < channelCount; ++c) {
                const std::vector<float> &samples = channels[static_cast<size_t>(c)];
                std::copy(samples.begin() + position, samples.begin() + position + count,
                          buffer[c]);
            }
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

bool writeOgg(const std::string &path, const Channels &channels, float quality, uint32_t serial,
              size_t loopStart)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && encodeStream(file, channels, quality, serial, loopStart);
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
                      uint32_t serial)
{
    fadeEnds(samples, 0.004f);
    levelCue(samples, CueLoudestRmsDb, CueCeilingDbtp);
    return writeOgg(folder + "/" + name, {samples}, CueQuality, serial, 0);
}

// Adds a plucked note, rendered whole, at `start` seconds.
static void addPluck(std::vector<float> &out, float start, int semitones, float level,
                     float brightness, float seconds, uint32_t seed)
{
    std::vector<float> note = pluckNote(noteFrequency(semitones), seconds, brightness, seed);
    addVoice(out, start, seconds, false,
             [&note, level](float t) { return level * sampleAt(note, t); });
}

// ---- the cues -------------------------------------------------------------------------------

// A jaw snapping shut: a rush of air, the band's wood clacking hard with a slapped drum under
// it, and two low strings a semitone apart that sting.
static std::vector<float> biteCue()
{
    std::vector<float> out = silence(0.5f);
    std::vector<float> hiss = noise(0.5f, 101u);
    std::vector<float> slap = shakerNoise(0.5f, 102u);
    lowPass(hiss, 2500.0f);
    addVoice(out, 0.0f, 0.07f, false,
             [&](float t) { return 0.2f * sampleAt(hiss, t) * smoothStep(0.0f, 0.07f, t); });
    const float snap = 0.07f;
    addVoice(out, snap, 0.1f, false, [](float t) { return 0.7f * clackTone(t); });
    addVoice(out, snap, 0.3f, false,
             [&slap](float t) { return 0.8f * handDrumTone(t, 210.0f, slap); });
    addPluck(out, snap + 0.01f, -19, 0.5f, 0.8f, 0.4f, 103u);
    addPluck(out, snap + 0.02f, -18, 0.4f, 0.8f, 0.4f, 104u);
    return out;
}

// A heavy body hitting wood: the band's kick and low drum, a knock of wood and a short rumble,
// with a bass note under it all.
static std::vector<float> crashCue()
{
    std::vector<float> out = silence(0.8f);
    std::vector<float> rumble = noise(0.8f, 202u);
    std::vector<float> slap = shakerNoise(0.8f, 203u);
    lowPass(rumble, 400.0f);
    lowPass(rumble, 400.0f);
    addVoice(out, 0.0f, 0.6f, false, [](float t) { return 0.9f * kickTone(t); });
    addVoice(out, 0.0f, 0.4f, false,
             [&slap](float t) { return 0.6f * handDrumTone(t, 95.0f, slap); });
    addVoice(out, 0.0f, 0.8f, false,
             [&](float t) { return 2.0f * sampleAt(rumble, t) * attackDecay(t, 0.002f, 0.12f); });
    addVoice(out, 0.005f, 0.2f, false, [](float t) {
        float knock = std::sin(TwoPi * 210.0f * t) + 0.6f * std::sin(TwoPi * 547.0f * t) +
                      0.3f * std::sin(TwoPi * 1130.0f * t);
        return 0.3f * knock * attackDecay(t, 0.001f, 0.03f);
    });
    const float bassSeconds = 0.6f;
    addVoice(out, 0.0f, bassSeconds, false, [bassSeconds](float t) {
        return 0.5f * bassTone(t, noteFrequency(-41), bassSeconds); // E1
    });
    return out;
}

// A falling tune on marimba and strings: G, E, D, B, and a low G on the bass that fades away.
static std::vector<float> deathCue()
{
    std::vector<float> out = silence(2.0f);
    const int notes[] = {-2, -5, -7, -10}; // semitones from A4: G, E, D, B
    const float step = 0.22f;
    for (int i = 0; i < 4; ++i) {
        const float f = noteFrequency(notes[i]);
        addVoice(out, i * step, 0.9f, false, [f](float t) { return 0.5f * marimbaTone(t, f); });
        addPluck(out, i * step + 0.008f, notes[i] - 12, 0.45f, 0.5f, 0.9f,
                 301u + static_cast<uint32_t>(i));
    }
    const float lastStart = 4 * step, lastSeconds = 1.1f;
    addVoice(out, lastStart, lastSeconds, false, [lastSeconds](float t) {
        return 0.6f * bassTone(t, noteFrequency(-26), lastSeconds) * std::exp(-t / 0.5f); // G3
    });
    addVoice(out, lastStart, lastSeconds, false,
             [](float t) { return 0.4f * marimbaTone(t, noteFrequency(-14)); });
    addPluck(out, lastStart + 0.01f, -26, 0.5f, 0.4f, lastSeconds, 305u);
    return out;
}

// Two quick chomps of a slapped drum, then the marimba's bright rising fifth as the reward.
static std::vector<float> eatCue()
{
    std::vector<float> out = silence(0.85f);
    std::vector<float> crunch = shakerNoise(0.85f, 303u);
    for (float start : {0.0f, 0.13f}) {
        addVoice(out, start, 0.2f, false,
                 [&crunch](float t) { return 0.7f * handDrumTone(t, 260.0f, crunch); });
        addVoice(out, start, 0.05f, false, [](float t) { return 0.25f * clackTone(t); });
    }
    const int rewardNotes[2] = {7, 12}; // E5 and A5
    for (int i = 0; i < 2; ++i) {
        const float f = noteFrequency(rewardNotes[i]), start = 0.26f + 0.07f * i;
        addVoice(out, start, 0.45f, false, [f](float t) { return 0.45f * marimbaTone(t, f); });
        addPluck(out, start + 0.004f, rewardNotes[i] + 12, 0.2f, 0.7f, 0.4f,
                 306u + static_cast<uint32_t>(i));
    }
    return out;
}

// A splash: a burst of water noise that darkens as it falls, then bubbles like drops on
// the plucked strings, high and quick.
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
        float start = 0.15f + 0.5f * nextUnit(random);
        int note = 12 + static_cast<int>(12.0f * nextUnit(random));
        addPluck(out, start, note, 0.12f, 0.9f, 0.2f, 410u + static_cast<uint32_t>(i));
    }
    return out;
}

// A life won: the marimba climbs the whole chord, A, C sharp, E and the A above, with the strings
// doubling it an octave up and the bass holding the root under the last note, so that it rings
// as a gain where the eat's fifth is only a bite.
static std::vector<float> extraLifeCue()
{
    std::vector<float> out = silence(1.0f); // a cue, not a tune: no longer than a second
    const int notes[] = {0, 4, 7, 12};      // semitones from A4
    const float step = 0.085f;
    for (int i = 0; i < 4; ++i) {
        const float f = noteFrequency(notes[i]), start = step * static_cast<float>(i);
        addVoice(out, start, 0.7f, false, [f](float t) { return 0.45f * marimbaTone(t, f); });
        addPluck(out, start + 0.005f, notes[i] + 12, 0.18f, 0.6f, 0.5f,
                 501u + static_cast<uint32_t>(i));
    }
    const float lastStart = 3.0f * step, bassSeconds = 0.7f;
    addVoice(out, lastStart, bassSeconds, false, [bassSeconds](float t) {
        return 0.4f * bassTone(t, noteFrequency(-24), bassSeconds) * std::exp(-t / 0.4f); // A2
    });
    return out;
}

bool makeSounds(const std::string &folder)
{
    bool ok = finishCue(folder, "bite.ogg", biteCue(), 0x5A7B0001u);
    ok = finishCue(folder, "crash.ogg", crashCue(), 0x5A7B0002u) && ok;
    ok = finishCue(folder, "death.ogg", deathCue(), 0x5A7B0003u) && ok;
    ok = finishCue(folder, "eat.ogg", eatCue(), 0x5A7B0004u) && ok;
    ok = finishCue(folder, "extralife.ogg", extraLifeCue(), 0x5A7B0006u) && ok;
    return finishCue(folder, "dive.ogg", diveCue(), 0x5A7B0005u) && ok;
}
