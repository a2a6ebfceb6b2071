// The jungle music: a stereo score at 120 beats a minute, an opening that plays once and then a
// loop of five sections (a first theme on marimba, a second on plucked strings, a half-time
// bridge, the first theme's return in a fuller arrangement, and a turn that leads back to the
// first theme), rendered as one line whose end continues into the loop's start, then mastered.
#include <algorithm>

#include "assets/assets.h"

namespace {

constexpr float StepSeconds = 0.125f; // a sixteenth note at 120 beats a minute
constexpr int StepsPerBar = 16;
constexpr float BarSeconds = StepSeconds * StepsPerBar;
constexpr float MusicQuality = 0.3f; // Vorbis VBR quality: about 110 kbit/s in stereo
constexpr double MusicLoudnessLufs = -16.0;
constexpr float MusicCeilingDbtp = -3.0f; // true peak: the encoder overshoots it by up to 1.5 dB
constexpr int Rest = -99;

// ---- harmony and tunes ------------------------------------------------------------------------

enum ChordKind { ChordMinor, ChordMajor };
struct Chord {
    int root; // semitones above A, 0..11
    ChordKind kind;
};
constexpr Chord Am{0, ChordMinor}, C{3, ChordMajor}, Dm{5, ChordMinor}, E{7, ChordMajor},
    Em{7, ChordMinor}, F{8, ChordMajor}, G{10, ChordMajor};

int third(const Chord &chord) { return chord.kind == ChordMinor ? 3 : 4; }
// The bass's root: from E2 up to D3, the guitar's lowest octave.
int bassRoot(const Chord &chord) { return chord.root - (chord.root <= 5 ? 24 : 36); }

// A bar of tune: eighth notes in semitones from A4.
typedef int TuneBar[8];

// ---- the mix ----------------------------------------------------------------------------------

// Left, right, and the send to the reverb, all one loop long.
struct Mix {
    std::vector<float> left, right, send;
};

float barTime(int bar, float step) { return (bar * StepsPerBar + step) * StepSeconds; }

// Adds a mono voice at a place between -1 (left) and 1 (right), at constant power; `send` is how
// much of it the reverb hears. The voice's last moments fade, so a tail cut short does not click.
template <typename Voice>
void addPanned(Mix &mix, float start, float seconds, float pan, float send, Voice voice)
{
    const float angle = (pan + 1.0f) * 0.25f * 3.14159265f;
    const float toLeft = std::cos(angle) * 1.41421356f, toRight = std::sin(angle) * 1.41421356f;
    const size_t n = mix.left.size();
    const size_t first = static_cast<size_t>(start * SoundRate);
    const size_t count = static_cast<size_t>(seconds * SoundRate);
    for (size_t i = 0; i < count && first + i < n; ++i) {
        const size_t at = first + i;
        const float v = voiceFade(count - i, count) * voice(static_cast<float>(i) / SoundRate);
        mix.left[at] += toLeft * v;
        mix.right[at] += toRight * v;
        mix.send[at] += send * v;
    }
}

// ---- the band's parts, one note at a time -----------------------------------------------------

// Where each player stands, left to right.
constexpr float MarimbaPan = -0.3f, PluckPan = 0.35f, ShakerPan = 0.45f, WoodPan = -0.55f,
                LowDrumPan = -0.2f, HighDrumPan = 0.25f, PadSpread = 0.6f;
// An echo three sixteenths later answers each lead note from the other side.
constexpr float EchoSteps = 3.0f, EchoLevel = 0.28f;

void addMarimba(Mix &mix, float start, int semitones, float level, float pan)
{
    const float f = noteFrequency(semitones);
    for (int echo = 0; echo < 2; ++echo)
        addPanned(mix, start + echo * EchoSteps * StepSeconds, 1.2f, echo ? -pan : pan, 0.25f,
                  [f, level, echo](float t) {
                      return (echo ? EchoLevel : 1.0f) * level * marimbaTone(t, f);
                  });
}

void addPluck(Mix &mix, float start, int semitones, float level, float pan, float brightness,
              bool echoed)
{
    const float seconds = 1.3f;
    const uint32_t seed = static_cast<uint32_t>(start * 1000.0f) * 131u + 7u * semitones + 3u;
    const std::vector<float> note = pluckNote(noteFrequency(semitones), seconds, brightness, seed);
    for (int echo = 0; echo < (echoed ? 2 : 1); ++echo)
        addPanned(mix, start + echo * EchoSteps * StepSeconds, seconds, echo ? -pan : pan, 0.3f,
                  [&note, level, echo](float t) {
                      return (echo ? EchoLevel : 1.0f) * level * sampleAt(note, t);
                  });
}

void addBassNote(Mix &mix, float start, int semitones, float seconds, float level)
{
    const float f = noteFrequency(semitones);
    addPanned(mix, start, seconds, 0.0f, 0.02f,
              [f, seconds, level](float t) { return level * bassTone(t, f, seconds); });
}

void addPad(Mix &mix, float start, const Chord &chord, float seconds, float level)
{
    const int tones[3] = {chord.root - 12, chord.root - 12 + third(chord), chord.root - 5};
    for (int i = 0; i < 3; ++i) {
        const float f = noteFrequency(tones[i]);
        const float pan = PadSpread * static_cast<float>(i - 1);
        addPanned(mix, start, seconds, pan, 0.5f, [f, seconds, level, i](float t) {
            const float swell =
                smoothStep(0.0f, 0.5f, t) * (1.0f - smoothStep(seconds - 0.6f, seconds, t));
            return level * swell * padTone(t, f, 0.002f + 0.0015f * i);
        });
    }
}

void addBirdCall(Mix &mix, float start, float pan, float pitch)
{
    for (int chirp = 0; chirp < 3; ++chirp)
        addPanned(mix, start + chirp * 0.11f, 0.08f, pan, 0.6f, [pitch](float t) {
            return 0.05f * std::sin(glidingPhase(t, pitch, pitch * 1.7f, 0.06f)) *
                   std::sin(3.14159265f * std::min(1.0f, t / 0.075f));
        });
}

// ---- drums ------------------------------------------------------------------------------------

// A drummer's pattern over two bars, one character a sixteenth: 'X' accented, 'x' played,
// 'o' a ghost note, '.' silent.
struct DrumPattern {
    const char *kick;
    const char *lowDrum;
    const char *highDrum;
    const char *wood;
    const char *shaker;
    const char *jingle;
};

enum DrumStyle {
    DrumsNone,
    DrumsShaker,
    DrumsLight,
    DrumsGroove,
    DrumsDrive,
    DrumsHalfTime,
    DrumsFill,
    DrumsFull,
    DrumStyleCount
};
const DrumPattern drumPatterns[] = {
    // DrumsNone
    {"................................", "................................",
     "................................", "................................",
     "................................", "................................"},
    // DrumsShaker: the opening's first pulse
    {"................................", "................................",
     "................................", "................................",
     "x.o.x.o.x.o.x.o.x.o.x.o.x.o.x.o.", "................................"},
    // DrumsLight: the drums come in softly
    {"X...............X.........o.....", "...o.......o.......o.......o..o.",
     "..o...o...o...o...o...o...o...o.", "................................",
     "xoooxoooxoooxoooxoooxoooxoooxooo", "................................"},
    // DrumsGroove: the first theme, with a 3-2 clave
    {"X.......X.....x.X.......X.......", "...x.......x..x....x.......x..x.",
     "..x...xo..x....x..x...xo..x..o.x", "X.....X.....X.......X...X.......",
     "XoxoXoxoXoxoXoxoXoxoXoxoXoxoXoxo", "................................"},
    // DrumsDrive: the second theme, pushed along by a tambourine on the backbeat
    {"X.....x.X.....x.X.....x.X...x.x.", "......X.......XX......X.......XX",
     "..o.x.o...o.x.o...o.x.o...o.x.xo", "..X..X....X...X...X..X....X...X.",
     "XxoxXxoxXxoxXxoxXxoxXxoxXxoxXxox", "....X.......X.......X.......X..x"},
    // DrumsHalfTime: the bridge breathes
    {"X...............X.......x.......", "........X.....o.........X.....x.",
     "....o.......o.......o.......o.o.", "................................",
     "x.o.x.o.x.o.x.o.x.o.x.o.x.o.x.o.", "................................"},
    // DrumsFill: a roll round the drums into the next section
    {"X.......X.......X.......X...X...", "...x.......x........xx..XxXxXXXX",
     "..x...xo..x....x..XxXxXxXx......", "X.....X.....X...................",
     "XoxoXoxoXoxoXoxoXoxoXoxoXoxoXoxo", "................................"},
    // DrumsFull: the return, every drum busy
    {"X.......X.....x.X.......X...x...", "...x.......x..x....x.......x..xo",
     "..xo..xo..xo.oxx..xo..xo..xoxo.x", "X.....X.....X.......X...X.......",
     "XoxoXoxoXoxoXoxoXoxoXoxoXoxoXoxo", "....x.......x.......x.......x..."},
};
static_assert(sizeof drumPatterns / sizeof drumPatterns[0] == DrumStyleCount,
              "one pattern per drum style");

float hitLevel(char mark)
{
    return mark == 'X' ? 1.0f : mark == 'x' ? 0.65f : mark == 'o' ? 0.3f : 0.0f;
}

constexpr float ShakerTopHz = 8000.0f;

struct DrumKit {
    std::vector<float> slap, shaker, jingle;
};

const DrumKit &drumKit()
{
    static const DrumKit kit = [] {
        DrumKit k{shakerNoise(0.3f, 505u), shakerNoise(1.2f, 506u), shakerNoise(0.4f, 507u)};
        // Eight hits a second of the noise's very top sizzle on headphones: the shaker and the
        // jingles keep their rattle and lose the edge above it.
        for (std::vector<float> *rattle : {&k.shaker, &k.jingle})
            for (int pole = 0; pole < 2; ++pole)
                lowPass(*rattle, ShakerTopHz);
        return k;
    }();
    return kit;
}

void addDrumHit(Mix &mix, int part, float start, float level, float shakerOffset)
{
    const DrumKit &kit = drumKit();
    switch (part) {
    case 0:
        addPanned(mix, start, 0.4f, 0.0f, 0.03f,
                  [level](float t) { return 0.7f * level * kickTone(t); });
        break;
    case 1:
        addPanned(mix, start, 0.3f, LowDrumPan, 0.15f, [level, &kit](float t) {
            return 0.4f * level * handDrumTone(t, 165.0f, kit.slap);
        });
        break;
    case 2:
        addPanned(mix, start, 0.3f, HighDrumPan, 0.15f, [level, &kit](float t) {
            return 0.3f * level * handDrumTone(t, 280.0f, kit.slap);
        });
        break;
    case 3:
        addPanned(mix, start, 0.06f, WoodPan, 0.2f,
                  [level](float t) { return 0.22f * level * clackTone(t); });
        break;
    case 4:
        addPanned(mix, start, 0.08f, ShakerPan, 0.1f, [level, shakerOffset, &kit](float t) {
            return 0.9f * level * sampleAt(kit.shaker, shakerOffset + t) *
                   attackDecay(t, 0.004f, 0.02f);
        });
        break;
    default: // the tambourine: jingles shaking for a moment after the hit
        addPanned(mix, start, 0.2f, -ShakerPan, 0.2f, [level, &kit](float t) {
            const float shimmer = 0.6f + 0.4f * std::sin(TwoPi * 38.0f * t);
            return 0.8f * level * sampleAt(kit.jingle, t) * shimmer * attackDecay(t, 0.002f, 0.06f);
        });
    }
}

void addDrums(Mix &mix, int bar, DrumStyle style)
{
    const DrumPattern &p = drumPatterns[style];
    const char *parts[6] = {p.kick, p.lowDrum, p.highDrum, p.wood, p.shaker, p.jingle};
    const int half = (bar % 2) * StepsPerBar;
    for (int part = 0; part < 6; ++part)
        for (int step = 0; step < StepsPerBar; ++step) {
            const float level = hitLevel(parts[part][half + step]);
            if (level > 0.0f)
                addDrumHit(mix, part, barTime(bar, static_cast<float>(step)), level,
                           0.05f * static_cast<float>((bar * StepsPerBar + step) % 20));
        }
}

// ---- bass lines -------------------------------------------------------------------------------

// Steps of the bar that the bass plays and what: 0 the root, 7 the fifth, 12 the octave,
// Third the chord's third; each note lasts until the next.
constexpr int Third = 100;
struct BassLine {
    int count;
    int steps[8];
    int offsets[8];
};
enum BassStyle { BassRootFifth, BassTumbao, BassLong, BassOctaves, BassStyleCount };
const BassLine bassLines[] = {
    {6, {0, 3, 6, 8, 11, 14}, {0, 0, 7, 12, 7, 0}},
    {5, {0, 3, 7, 10, 14}, {0, 7, 12, Third, 7}},
    {2, {0, 12}, {0, 7}},
    {8, {0, 2, 4, 6, 8, 10, 12, 14}, {0, 12, 0, 12, 7, 12, Third, 12}},
};
static_assert(sizeof bassLines / sizeof bassLines[0] == BassStyleCount, "one line per style");

void addBass(Mix &mix, int bar, const Chord &chord, BassStyle style, float level)
{
    const BassLine &line = bassLines[style];
    for (int i = 0; i < line.count; ++i) {
        const int next = i + 1 < line.count ? line.steps[i + 1] : StepsPerBar;
        const int offset = line.offsets[i] == Third ? third(chord) : line.offsets[i];
        addBassNote(mix, barTime(bar, static_cast<float>(line.steps[i])), bassRoot(chord) + offset,
                    (next - line.steps[i]) * StepSeconds, level);
    }
}

// ---- accompaniment ----------------------------------------------------------------------------

// The strings picking the chord in sixteenths: root, fifth, octave, third, up and back.
void addArpeggio(Mix &mix, int bar, const Chord &chord, float level, int octave)
{
    const int shape[8] = {0, 7, 12, 12 + third(chord), 19, 12 + third(chord), 12, 7};
    for (int step = 0; step < StepsPerBar; ++step)
        addPluck(mix, barTime(bar, static_cast<float>(step)),
                 chord.root - 24 + 12 * octave + shape[step % 8],
                 step % 4 == 0 ? level : 0.7f * level, PluckPan, 0.45f, false);
}

// Marimba chords on the offbeats, the lilt of the first theme.
void addOffbeatChords(Mix &mix, int bar, const Chord &chord, float level)
{
    for (int step : {2, 6, 10, 14})
        for (int tone : {chord.root - 12 + third(chord), chord.root - 5})
            addMarimba(mix, barTime(bar, static_cast<float>(step)), tone, level, -MarimbaPan);
}

void addTune(Mix &mix, int bar, const TuneBar &tune, int transpose, bool onMarimba, float level)
{
    for (int i = 0; i < 8; ++i) {
        if (tune[i] == Rest)
            continue;
        const float start = barTime(bar, 2.0f * i);
        if (onMarimba)
            addMarimba(mix, start, tune[i] + transpose, level, MarimbaPan);
        else
            addPluck(mix, start, tune[i] + transpose, level, PluckPan, 0.85f, true);
    }
}

// ---- the sections -----------------------------------------------------------------------------

const Chord openingChords[8] = {Am, Am, F, G, Am, Am, F, E};
const Chord themeAChords[16] = {Am, F, C, G, Am, F, C, E, Am, F, C, G, Am, F, C, E};
const Chord themeBChords[16] = {Dm, G, C, Am, Dm, G, E, E, F, G, Em, Am, Dm, E, Am, Am};
const Chord bridgeChords[8] = {F, G, Em, Am, F, G, E, E};
const Chord turnChords[4] = {F, G, E, E};

// The first theme: a question over eight bars and its answer over the next eight.
const TuneBar themeATune[16] = {
    {0, Rest, 3, Rest, 7, Rest, 5, 3},   {Rest, 3, 0, Rest, -4, Rest, 0, 3},
    {7, Rest, 10, Rest, 7, 3, Rest, 5},  {5, Rest, 2, Rest, -2, Rest, Rest, Rest},
    {0, Rest, 3, Rest, 7, Rest, 12, 10}, {8, Rest, 7, Rest, 3, Rest, 0, Rest},
    {3, 5, 7, Rest, 10, Rest, 7, 5},     {-1, Rest, 2, Rest, 7, Rest, Rest, Rest},
    {12, Rest, 10, 7, Rest, 7, 5, 3},    {5, Rest, 3, Rest, 0, Rest, 3, Rest},
    {7, Rest, 3, Rest, 7, 10, 12, Rest}, {10, Rest, 7, 5, Rest, 2, Rest, Rest},
    {0, 3, 7, 12, Rest, 10, 7, Rest},    {8, 7, 5, 3, Rest, 0, Rest, Rest},
    {3, Rest, 7, Rest, 5, Rest, 3, 2},   {-1, Rest, 2, 5, 7, Rest, Rest, Rest},
};
// The second theme, higher and busier, on the strings.
const TuneBar themeBTune[16] = {
    {5, Rest, 8, 12, Rest, 8, Rest, 5},      {Rest, 7, 10, Rest, 5, Rest, 2, Rest},
    {3, Rest, 7, 10, 12, Rest, 10, 7},       {Rest, Rest, 7, Rest, 3, Rest, 0, Rest},
    {5, 8, Rest, 12, Rest, 10, 8, Rest},     {14, Rest, 10, Rest, 7, Rest, 5, Rest},
    {11, Rest, 7, Rest, 11, 14, Rest, Rest}, {Rest, 12, 11, Rest, 7, Rest, Rest, Rest},
    {12, Rest, 15, Rest, 12, 8, Rest, 7},    {10, Rest, 14, Rest, 10, Rest, 7, Rest},
    {7, Rest, 10, 12, Rest, 14, Rest, 12},   {12, Rest, Rest, 10, 7, Rest, Rest, Rest},
    {5, Rest, 8, Rest, 12, Rest, 8, 5},      {7, Rest, 11, Rest, 14, 12, 11, Rest},
    {12, Rest, 7, Rest, 3, Rest, 7, Rest},   {0, Rest, Rest, Rest, Rest, Rest, Rest, Rest},
};
// The bridge: long bell-like notes over half-time drums.
const TuneBar bridgeTune[8] = {
    {12, Rest, Rest, Rest, 15, Rest, Rest, Rest}, {14, Rest, Rest, Rest, 10, Rest, Rest, Rest},
    {10, Rest, Rest, Rest, 7, Rest, Rest, Rest},  {12, Rest, Rest, Rest, Rest, Rest, Rest, Rest},
    {15, Rest, Rest, Rest, 17, Rest, Rest, Rest}, {14, Rest, Rest, Rest, 19, Rest, Rest, Rest},
    {11, Rest, Rest, Rest, 14, Rest, Rest, Rest}, {11, Rest, 7, Rest, 2, Rest, -1, Rest},
};

// The opening: the pad and the strings alone, then the shaker, the bass and the drums join.
void addOpening(Mix &mix, int firstBar)
{
    for (int i = 0; i < 8; ++i) {
        const int bar = firstBar + i;
        const Chord &chord = openingChords[i];
        addPad(mix, barTime(bar, 0), chord, BarSeconds + 0.6f, 0.1f);
        addArpeggio(mix, bar, chord, 0.6f, 1);
        addDrums(mix, bar,
                 i < 2   ? DrumsShaker
                 : i < 6 ? DrumsLight
                 : i < 7 ? DrumsGroove
                         : DrumsFill);
        if (i >= 2)
            addBass(mix, bar, chord, BassLong, 0.4f);
    }
    addBirdCall(mix, barTime(firstBar + 1, 9), -0.8f, 2400.0f);
    addBirdCall(mix, barTime(firstBar + 3, 5), 0.8f, 2900.0f);
}

void addThemeA(Mix &mix, int firstBar)
{
    for (int i = 0; i < 16; ++i) {
        const int bar = firstBar + i;
        const Chord &chord = themeAChords[i];
        addDrums(mix, bar, i == 15 ? DrumsFill : DrumsGroove);
        addBass(mix, bar, chord, BassRootFifth, 0.32f);
        addOffbeatChords(mix, bar, chord, 0.1f);
        addTune(mix, bar, themeATune[i], 0, true, 0.45f);
        if (i >= 8)
            addPad(mix, barTime(bar, 0), chord, BarSeconds + 0.6f, 0.03f);
    }
}

void addThemeB(Mix &mix, int firstBar)
{
    for (int i = 0; i < 16; ++i) {
        const int bar = firstBar + i;
        const Chord &chord = themeBChords[i];
        addDrums(mix, bar, i == 15 ? DrumsFill : DrumsDrive);
        addBass(mix, bar, chord, BassTumbao, 0.32f);
        addTune(mix, bar, themeBTune[i], 0, false, 0.6f);
        addPad(mix, barTime(bar, 0), chord, BarSeconds + 0.6f, 0.035f);
        if (i >= 8) // the marimba answers the strings an octave down in the second half
            addTune(mix, bar, themeBTune[i - 8], -12, true, 0.22f);
    }
}

void addBridge(Mix &mix, int firstBar)
{
    for (int i = 0; i < 8; ++i) {
        const int bar = firstBar + i;
        const Chord &chord = bridgeChords[i];
        addDrums(mix, bar, i == 7 ? DrumsFill : DrumsHalfTime);
        addBass(mix, bar, chord, BassLong, 0.4f);
        addPad(mix, barTime(bar, 0), chord, BarSeconds + 0.6f, 0.08f);
        addTune(mix, bar, bridgeTune[i], 0, true, 0.45f);
        addTune(mix, bar, bridgeTune[i], 12, true, 0.12f);
        if (i % 2 == 1)
            addArpeggio(mix, bar, chord, 0.3f, 2);
    }
    addBirdCall(mix, barTime(firstBar + 2, 3), 0.7f, 2600.0f);
    addBirdCall(mix, barTime(firstBar + 5, 11), -0.7f, 3200.0f);
}

// The first theme again, now on the strings an octave up with the marimba under it.
void addReturn(Mix &mix, int firstBar)
{
    for (int i = 0; i < 16; ++i) {
        const int bar = firstBar + i;
        const Chord &chord = themeAChords[i];
        addDrums(mix, bar, DrumsFull);
        addBass(mix, bar, chord, i < 8 ? BassOctaves : BassRootFifth, 0.3f);
        addTune(mix, bar, themeATune[i], 12, false, 0.5f);
        addTune(mix, bar, themeATune[i], 0, true, 0.3f);
        addPad(mix, barTime(bar, 0), chord, BarSeconds + 0.6f, 0.03f);
    }
}

// Four bars that wind down and lead back to the first theme.
void addTurn(Mix &mix, int firstBar)
{
    for (int i = 0; i < 4; ++i) {
        const int bar = firstBar + i;
        const Chord &chord = turnChords[i];
        addDrums(mix, bar, i == 3 ? DrumsFill : DrumsLight);
        addBass(mix, bar, chord, BassLong, 0.4f);
        addArpeggio(mix, bar, chord, 0.45f, 1);
        addPad(mix, barTime(bar, 0), chord, BarSeconds + 0.6f, 0.07f);
    }
}

struct Section {
    int bars;
    void (*add)(Mix &mix, int firstBar);
};
// The opening plays once: its quiet start after the return's full end would drop the level by
// some 8 dB every time round. The loop is the rest, and its turn leads into the first theme.
const Section opening = {8, addOpening};
const Section loopSections[] = {
    {16, addThemeA}, {16, addThemeB}, {8, addBridge}, {16, addReturn}, {4, addTurn},
};

int loopBars()
{
    int bars = 0;
    for (const Section &section : loopSections)
        bars += section.bars;
    return bars;
}

// The track goes on this far past the loop's end, into the first theme again, and the loop
// starts as far past its first bar: the jump back then lands where the same notes sound, with
// every tail of the opening and of the turn long gone (the longest rings under 3 s).
constexpr int LeadBackBars = 2;

// ---- the room ---------------------------------------------------------------------------------

// A small reverb of parallel combs and serial all-passes; the right channel's delays are a few
// samples longer, which spreads it.
struct Comb {
    std::vector<float> line;
    size_t at;
    float damped;
};

std::vector<float> reverbChannel(const std::vector<float> &in, size_t spread)
{
    static const size_t combLengths[4] = {1116, 1188, 1277, 1356};
    static const size_t passLengths[2] = {556, 441};
    const float feedback = 0.8f, damping = 0.3f, passGain = 0.5f;
    std::vector<Comb> combs;
    for (size_t length : combLengths)
        combs.push_back({std::vector<float>(length + spread, 0.0f), 0, 0.0f});
    std::vector<Comb> passes;
    for (size_t length : passLengths)
        passes.push_back({std::vector<float>(length + spread, 0.0f), 0, 0.0f});
    std::vector<float> out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        float sum = 0.0f;
        for (Comb &c : combs) {
            float delayed = c.line[c.at];
            c.damped = delayed * (1.0f - damping) + c.damped * damping;
            c.line[c.at] = in[i] + c.damped * feedback;
            c.at = (c.at + 1) % c.line.size();
            sum += delayed;
        }
        for (Comb &p : passes) {
            float delayed = p.line[p.at];
            p.line[p.at] = sum + delayed * passGain;
            p.at = (p.at + 1) % p.line.size();
            sum = delayed - sum;
        }
        out[i] = sum;
    }
    return out;
}

constexpr float ReverbLevel = 0.12f;

// ---- the tone ---------------------------------------------------------------------------------

// The band's voices leave a hollow at 1 to 2 kHz, between the marimba's and the strings'
// fundamentals and the drums' noise, and their noise makes the top octave stronger than the one
// below: a gentle lift of the hollow and a shelf down over the top, as a mixing desk's
// equaliser would (peaking and shelving biquads after the audio cookbook's formulas).
struct ToneFilter {
    double b0, b1, b2, a1, a2;
};

ToneFilter peaking(double hz, double q, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0), w = 2.0 * 3.14159265358979 * hz / SoundRate;
    const double alpha = std::sin(w) / (2.0 * q), a0 = 1.0 + alpha / a;
    return {(1.0 + alpha * a) / a0, -2.0 * std::cos(w) / a0, (1.0 - alpha * a) / a0,
            -2.0 * std::cos(w) / a0, (1.0 - alpha / a) / a0};
}

ToneFilter highShelf(double hz, double gainDb)
{
    const double a = std::pow(10.0, gainDb / 40.0), w = 2.0 * 3.14159265358979 * hz / SoundRate;
    const double alpha = std::sin(w) / 2.0 * std::sqrt(2.0), c = std::cos(w);
    const double root = 2.0 * std::sqrt(a) * alpha, a0 = (a + 1.0) - (a - 1.0) * c + root;
    return {a * ((a + 1.0) + (a - 1.0) * c + root) / a0,
            -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0,
            a * ((a + 1.0) + (a - 1.0) * c - root) / a0, 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0,
            ((a + 1.0) - (a - 1.0) * c - root) / a0};
}

struct ToneBand {
    double hz, q, gainDb; // q 0: a shelf over everything above hz
};
const ToneBand toneBands[] = {
    {1400.0, 0.8, 5.0},
    {8000.0, 0.0, -4.0},
};

void shapeTone(std::vector<float> &channel)
{
    for (const ToneBand &band : toneBands) {
        const ToneFilter f =
            band.q > 0.0 ? peaking(band.hz, band.q, band.gainDb) : highShelf(band.hz, band.gainDb);
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (float &sample : channel) {
            const double y = f.b0 * sample + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
            x2 = x1;
            x1 = sample;
            y2 = y1;
            y1 = y;
            sample = static_cast<float>(y);
        }
    }
}

Channels finishedMix(const Mix &mix)
{
    Channels out{mix.left, mix.right};
    const size_t spreads[2] = {0, 23};
    for (size_t c = 0; c < 2; ++c) {
        std::vector<float> wet = reverbChannel(mix.send, spreads[c]);
        for (size_t i = 0; i < wet.size(); ++i)
            out[c][i] += ReverbLevel * wet[i];
        shapeTone(out[c]);
    }
    return out;
}

size_t framesOf(int bars) { return static_cast<size_t>(bars * BarSeconds * SoundRate); }

// The opening, the loop, and the loop's first section once more, mastered together so that the
// limiter around the jump back hears the same music on both sides of it; then cut
// LeadBackBars into that section.
Channels jungleTrack()
{
    const int bars = opening.bars + loopBars() + loopSections[0].bars;
    Mix mix{std::vector<float>(framesOf(bars), 0.0f), std::vector<float>(framesOf(bars), 0.0f),
            std::vector<float>(framesOf(bars), 0.0f)};
    opening.add(mix, 0);
    int bar = opening.bars;
    for (const Section &section : loopSections) {
        section.add(mix, bar);
        bar += section.bars;
    }
    loopSections[0].add(mix, bar);
    Channels out = finishedMix(mix);
    master(out, MusicLoudnessLufs, MusicCeilingDbtp, false);
    for (std::vector<float> &channel : out)
        channel.resize(framesOf(opening.bars + loopBars() + LeadBackBars));
    return out;
}

} // namespace

bool makeMusic(const std::string &folder)
{
    return writeOgg(folder + "/jungle.ogg", jungleTrack(), MusicQuality, 0x5A7B0010u,
                    framesOf(opening.bars + LeadBackBars));
}
