// Digits, letters, the plus sign and the HUD labels: white lettering that the game tints.
#include <algorithm>

#include "assets/assets.h"

// A glyph cell as the game shows it: 0.45 x 0.6 world units (18 x 24 pixels on screen).
constexpr float CellWidth = 0.45f;      // world units
constexpr float CellHeight = 0.6f;      // world units
constexpr float GlyphCapHeight = 0.41f; // world units, leaves room above and below in the cell
constexpr float GlyphBaseline = 0.13f;  // world units above the cell's bottom, room for J and Q
constexpr float GlyphMaxWidth = 0.38f;  // world units; wider letters are narrowed to fit
constexpr float GlyphOutline = 0.025f;  // world units of dark halo around tinted digits

constexpr int DigitFramePixels = 64; // digits are also shown enlarged in the points pop-ups
constexpr int LetterFramePixels = 32;

constexpr Colour White{1.0f, 1.0f, 1.0f, 1.0f};

static Canvas glyphCanvas(const char *text, int pixels)
{
    Canvas probe = makeCanvas(pixels, pixels, 0.0f, CellWidth, 0.0f, CellHeight);
    float width = std::max(GlyphMaxWidth, textWidth(probe, text, GlyphCapHeight));
    // A letter wider than the cell (M, W) gets a wider design span, which narrows it in pixels.
    float span = CellWidth * width / GlyphMaxWidth;
    return makeCanvas(pixels, pixels, -span / 2, span / 2, 0.0f, CellHeight);
}

static Canvas outlinedGlyph(const char *text)
{
    Canvas canvas = glyphCanvas(text, DigitFramePixels);
    drawOutlinedText(canvas, text, 0.0f, GlyphBaseline, GlyphCapHeight, 0.5f, White, GlyphOutline);
    bleedColours(canvas, 2);
    return canvas;
}

bool makeDigits(const std::string &folder)
{
    std::vector<Canvas> frames;
    for (char d = '0'; d <= '9'; ++d) {
        char text[2] = {d, '\0'};
        frames.push_back(outlinedGlyph(text));
    }
    return writePicture(folder, "digits.png", frames, 4);
}

bool makePlus(const std::string &folder)
{
    return writePicture(folder, "plus.png", {outlinedGlyph("+")}, 4);
}

static bool writeLetterSheet(const std::string &folder, const char *name, char first, int count)
{
    std::vector<Canvas> frames;
    for (int i = 0; i < count; ++i) {
        char text[2] = {static_cast<char>(first + i), '\0'};
        Canvas canvas = glyphCanvas(text, LetterFramePixels);
        drawText(canvas, text, 0.0f, GlyphBaseline, GlyphCapHeight, 0.5f, White);
        frames.push_back(canvas);
    }
    return writePicture(folder, name, frames, 1);
}

bool makeLetters(const std::string &folder)
{
    bool ok = writeLetterSheet(folder, "az1.png", 'A', 8);
    ok = writeLetterSheet(folder, "az2.png", 'I', 8) && ok;
    ok = writeLetterSheet(folder, "az3.png", 'Q', 8) && ok;
    return writeLetterSheet(folder, "az4.png", 'Y', 2) && ok;
}

// The labels are shown over 3.4 x 1.0 world units above the combo bar and the score.
constexpr float LabelWidth = 3.4f;      // world units
constexpr float LabelHeight = 1.0f;     // world units
constexpr float LabelCapHeight = 0.55f; // world units, shrunk when the word would not fit
constexpr float LabelFitWidth = 3.0f;   // world units
constexpr float LabelBaseline = 0.22f;  // world units
constexpr float LabelOutline = 0.05f;   // world units

static bool writeLabel(const std::string &folder, const char *name, const char *word)
{
    Canvas canvas = makeCanvas(256, 64, -LabelWidth / 2, LabelWidth / 2, 0.0f, LabelHeight);
    float cap = LabelCapHeight;
    float width = textWidth(canvas, word, cap);
    if (width > LabelFitWidth)
        cap *= LabelFitWidth / width;
    drawOutlinedText(canvas, word, 0.0f, LabelBaseline, cap, 0.5f, White, LabelOutline);
    bleedColours(canvas, 2);
    return writePicture(folder, name, {canvas}, 4);
}

bool makeLabels(const std::string &folder)
{
    bool ok = writeLabel(folder, "combo.png", "COMBO");
    return writeLabel(folder, "score.png", "SCORE") && ok;
}
