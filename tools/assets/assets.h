// The asset generator's shared parts: canvases with anti-aliased shapes, lettering, noise,
// and the makers of every picture and sound of the data folder.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "png/pngcodec.h"

// ---- canvas.cpp: straight-alpha float pictures drawn in design units ------------------------

struct Colour {
    float r, g, b, a;
};

// Pixels are stored top row first; design space has y upward, so shapes are described the way
// the game places them in the world.
struct Canvas {
    int width;
    int height;
    float left;   // design x of the left edge
    float top;    // design y of the top edge
    float scaleX; // pixels per design unit
    float scaleY;
    std::vector<Colour> pixels;
};

struct Point {
    float x, y;
};

Canvas makeCanvas(int width, int height, float left, float right, float bottom, float top);
float pixelSpan(const Canvas &canvas); // one pixel in design units, for edge softness
float edgeCoverage(float distance, float span);
void blendPixel(Colour &under, Colour over);
Colour withAlpha(Colour colour, float alpha);
Colour mixColour(Colour a, Colour b, float t);
float clamp01(float v);
float smoothStep(float edge0, float edge1, float v);

// The one walk over a canvas: shade(x, y) gives the colour, coverage included, laid over
// every pixel centre; x and y are design units.
template <typename Shade>
void paint(Canvas &canvas, Shade shade)
{
    for (int row = 0; row < canvas.height; ++row) {
        float y = canvas.top - (row + 0.5f) / canvas.scaleY;
        for (int column = 0; column < canvas.width; ++column) {
            float x = canvas.left + (column + 0.5f) / canvas.scaleX;
            Colour c = shade(x, y);
            if (c.a > 0.0f)
                blendPixel(canvas.pixels[row * canvas.width + column], c);
        }
    }
}

// Signed distances in design units, negative inside.
float circleDistance(Point p, Point centre, float radius);
float ellipseDistance(Point p, Point centre, float radiusX, float radiusY);
float segmentDistance(Point p, Point a, Point b, float radiusA, float radiusB);
float polygonDistance(Point p, const std::vector<Point> &corners);
float roundedBoxDistance(Point p, Point centre, float halfWidth, float halfHeight, float radius);
float smoothUnion(float a, float b, float softness);

// Transparent pixels take their neighbours' colour, so linear filtering of the texture does
// not pull dark fringes in from the empty background.
void bleedColours(Canvas &canvas, int passes);

// Frames stacked bottom-up into one block, as the texture loaders cut them: 1 channel takes the
// alpha (masks), 3 drop it, 4 keep it.
PngImage stackFrames(const std::vector<Canvas> &frames, int channels);
bool writePicture(const std::string &folder, const char *name, const std::vector<Canvas> &frames,
                  int channels);

// ---- noise.cpp: a seeded generator and periodic value noise ---------------------------------

struct Random {
    uint32_t state;
};

uint32_t nextBits(Random &random);
float nextUnit(Random &random); // 0 <= v < 1
float hashUnit(int32_t x, int32_t y, uint32_t seed);
// Smooth noise in 0..1 that repeats every `period` lattice cells in x and in y.
float periodicNoise(float x, float y, int32_t period, uint32_t seed);
float stretchedNoise(float x, float y, int32_t periodX, int32_t periodY, uint32_t seed);
float fractalNoise(float x, float y, int32_t period, int octaves, uint32_t seed);

// ---- lettering.cpp: DejaVu Sans Bold through FreeType ---------------------------------------

bool openFont(const char *path);
void closeFont();
// Draws text with its baseline at design y `baseline`; capHeight in design units; anchor 0 puts
// the text's left edge at x, 0.5 centres it on x. Returns the text's width in design units.
float drawText(Canvas &canvas, const char *text, float x, float baseline, float capHeight,
               float anchor, Colour colour);
float textWidth(const Canvas &canvas, const char *text, float capHeight); // design units
// The same text painted as a soft dark outline first, then in its colour.
void drawOutlinedText(Canvas &canvas, const char *text, float x, float baseline, float capHeight,
                      float anchor, Colour colour, float outline);

// ---- creatures.cpp, scenery.cpp, screens.cpp: the pictures of the river and the screens ----

Colour crocodileColour(float x, float y, float span, int pose); // pose 0..4, body about the origin
bool makeCrocodile(const std::string &folder);
bool makePiranha(const std::string &folder);
bool makeTrunk(const std::string &folder);
bool makeStone(const std::string &folder);
bool makeWater(const std::string &folder);
bool makeEffect(const std::string &folder);
bool makeHeart(const std::string &folder);
bool makeTitle(const std::string &folder);
bool makeNonv(const std::string &folder);

// ---- glyphs.cpp: digits, letters and labels ------------------------------------------------

bool makeDigits(const std::string &folder);
bool makePlus(const std::string &folder);
bool makeLetters(const std::string &folder);
bool makeLabels(const std::string &folder);

// ---- sounds.cpp: building blocks, encoding and the five cues -------------------------------

constexpr int SoundRate = 44100; // samples per second, for the music and the cues alike
constexpr float TwoPi = 6.28318531f;

std::vector<float> silence(float seconds);
float noteFrequency(int semitonesFromA4);
float glidingPhase(float t, float from, float to, float glide);
float attackDecay(float t, float attack, float decay);
void lowPass(std::vector<float> &samples, float cutoff); // one pole, cutoff in Hz
std::vector<float> noise(float seconds, uint32_t seed);
float sampleAt(const std::vector<float> &samples, float t);

constexpr float VoiceFadeSeconds = 0.01f;

// The gain over a voice's last moments, falling to nothing, so that a tail cut short does not
// click; `left` counts the samples still to come.
inline float voiceFade(size_t left, size_t count)
{
    const size_t fade = std::min(count / 2, static_cast<size_t>(VoiceFadeSeconds * SoundRate));
    return left < fade ? static_cast<float>(left) / static_cast<float>(fade) : 1.0f;
}

// Adds a voice into the buffer, wrapping around its end when `wrap` is set so that a loop's
// tails sound again at its start.
template <typename Voice>
void addVoice(std::vector<float> &out, float start, float seconds, bool wrap, Voice voice)
{
    size_t first = static_cast<size_t>(start * SoundRate);
    size_t count = static_cast<size_t>(seconds * SoundRate);
    for (size_t i = 0; i < count; ++i) {
        size_t at = first + i;
        if (wrap)
            at %= out.size();
        else if (at >= out.size())
            break;
        out[at] += voiceFade(count - i, count) * voice(static_cast<float>(i) / SoundRate);
    }
}

// One buffer per channel, all of the same length.
typedef std::vector<std::vector<float>> Channels;
// Vorbis VBR quality, -0.1..1.
// A loop start above 0 is written as the MusicLoopStartTag comment: the sample frame a looping
// player goes back to at the end.
bool writeOgg(const std::string &path, const Channels &channels, float quality, uint32_t serial,
              size_t loopStart);
bool makeSounds(const std::string &folder);

// ---- instruments.cpp: the voices the score and the cues share --------------------------------

// Each renders one note, mono, from its start; `seed` varies the noise of its attack.
std::vector<float> pluckNote(float frequency, float seconds, float brightness, uint32_t seed);
float marimbaTone(float t, float frequency);
float bassTone(float t, float frequency, float length);
float kickTone(float t);
float handDrumTone(float t, float pitch, const std::vector<float> &slap);
float clackTone(float t); // a hard wooden click: clave, woodblock, a jaw
std::vector<float> shakerNoise(float seconds, uint32_t seed); // the top of white noise
// A soft bowed chord tone made of two slightly detuned saws; `detune` widens it.
float padTone(float t, float frequency, float detune);

// ---- mastering.cpp: loudness, peaks and levels ------------------------------------------------

// Integrated loudness in LUFS after ITU-R BS.1770: K-weighted, 400 ms blocks, gated.
double integratedLoudness(const Channels &channels);
// The highest true peak (4x oversampled) across channels, full scale 1.
float truePeak(const Channels &channels);
// Scales to the loudness, then holds every true peak under the ceiling with a look-ahead
// limiter; `circular` treats the buffers as a loop, so the gain joins across the seam.
void master(Channels &channels, double loudnessLufs, float ceilingDbtp, bool circular);
// The RMS of the loudest 100 ms, full scale 1.
float loudestMomentRms(const std::vector<float> &samples);
// Sets the loudest 100 ms to the RMS given (dB of full scale) and limits the true peaks.
void levelCue(std::vector<float> &samples, float loudestRmsDb, float ceilingDbtp);

// ---- music.cpp --------------------------------------------------------------------------------

bool makeMusic(const std::string &folder);

// ---- icons.cpp: the desktop and window icon --------------------------------------------------

constexpr int IconSizeCount = 6;
extern const int IconSizes[IconSizeCount]; // pixels, square
bool makeIcon(const std::string &path, int size);
// Writes FOLDER/NxN/zathrowe.png for every size, the hicolor theme's layout.
bool makeIcons(const std::string &folder);
