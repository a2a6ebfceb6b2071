// The controls screen: what each action answers to, in the game's own lettering, over a dimmed
// band so that it reads on any part of the river; and key names as the lettering shows them.
#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/render_local.h"

constexpr Colour RowYellow{1.0f, 1.0f, 0.0f};
constexpr Colour ChosenWhite{1.0f, 1.0f, 1.0f};
constexpr Colour MarkedGreen{0.3f, 1.0f, 0.4f};  // rows the last choice changed
constexpr Colour TakenOrange{1.0f, 0.65f, 0.2f}; // keys taken from another action
// The cursor is a band across its row, lighter than the dimming and darker than any letter.
constexpr Colour CursorBand{0.15f, 0.3f, 0.5f};
constexpr float CursorBandAlpha = 0.75f;
constexpr float CursorBandRight = 9.7f;
constexpr float ChangedStripeWidth = 0.14f; // world units: the changed rows' stripe at the left
constexpr Colour Dimming{0.0f, 0.04f, 0.06f};
constexpr float DimmingAlpha = 0.78f; // dark enough that trunks under it do not cut the letters
constexpr float DimmedLeft = -9.9f, DimmedRight = 9.9f, DimmedBottom = -7.3f, DimmedTop = 7.2f;

// World units. The screen's lettering is the table's, scaled down; fourteen lines fit at this
// size, more are drawn smaller, down to a size still read from the sofa, and past that scroll.
constexpr float LetterScale = 0.7f;
constexpr float HeadingY = 6.3f;
constexpr float FirstRowY = 5.0f;
constexpr float RowPitch = 0.8f;
constexpr float LowestRowY = -5.4f; // the hint line's room stays clear below it
constexpr float SmallestRowPitch = 0.5f;
constexpr float HintY = -6.6f;
constexpr float ActionColumnX = -9.3f;
constexpr float KeysColumnX = -4.6f;
constexpr float PadColumnX = 5.6f;
constexpr float MarkerX = -9.8f;
constexpr float TakenY = -6.05f; // world units: the keys taken, between the rows and the hint
constexpr float TakenScale = 0.5f;
constexpr size_t TakenLetters = 70;
constexpr size_t KeysColumnLetters = 31; // what fits between the keys and the pad columns
constexpr size_t PadColumnLetters = 13;

// Punctuation has no glyph of its own: such keys are shown by their names in words.
struct KeyWord {
    char key;
    const char *word;
};
static const KeyWord keyWords[] = {
    {'-', "minus"},        {'+', "plus"},          {'=', "equals"},     {',', "comma"},
    {'.', "period"},       {'/', "slash"},         {'\\', "backslash"}, {';', "semicolon"},
    {':', "colon"},        {'\'', "quote"},        {'"', "quotedbl"},   {'`', "backquote"},
    {'[', "left bracket"}, {']', "right bracket"}, {'#', "hash"},       {'!', "exclaim"},
    {'$', "dollar"},       {'&', "ampersand"},     {'(', "left paren"}, {')', "right paren"},
    {'*', "asterisk"},     {'<', "less"},          {'>', "greater"},    {'?', "question"},
    {'@', "at"},           {'^', "caret"},         {'_', "underscore"},
};

static std::string wordOfCharacter(char key)
{
    for (const KeyWord &entry : keyWords)
        if (entry.key == key)
            return entry.word;
    return "";
}

std::string shownKeyName(const std::string &name)
{
    // The keypad's keys are named "[+]", "[7]", "enter" by SDL.
    if (name.size() == 3 && name.front() == '[' && name.back() == ']')
        return "keypad " + shownKeyName(name.substr(1, 1));
    if (name.size() == 1 && wordOfCharacter(name[0]) != "")
        return wordOfCharacter(name[0]);
    std::string shown;
    for (char letter : name) {
        if ((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9') || letter == ' ')
            shown += letter;
        else if (letter >= 'A' && letter <= 'Z')
            shown += static_cast<char>(letter - 'A' + 'a');
    }
    return shown;
}

// Letters, digits and spaces, the first slot's left edge at (x, y), cut to `most` slots, at
// `scale` of the table's lettering.
static void drawTextScaled(const std::string &text, float x, float y, size_t most, float scale)
{
    drawLettering(text, x, y, scale, most);
}

static void drawText(const std::string &text, float x, float y, size_t most)
{
    drawTextScaled(text, x, y, most, LetterScale);
}

std::string keysInWords(const std::vector<std::string> &keys)
{
    constexpr size_t MostKeysNamed = 2;
    std::string words;
    for (size_t k = 0; k < keys.size() && k < MostKeysNamed; ++k)
        words += (k == 0 ? "" : " or ") + shownKeyName(keys[k]);
    return words;
}

static std::string shownKeyList(const std::vector<std::string> &keys)
{
    std::string text;
    for (const std::string &key : keys)
        text += (text.empty() ? "" : "  ") + shownKeyName(key);
    return text;
}

// How the lines stand: as many as the room holds at the largest size that fits them all, and
// past the smallest size the part of the list around the cursor.
struct LineLayout {
    float pitch; // world units from one line to the next
    float scale; // of the table's lettering
    int32_t first;
    int32_t shown;
};

static LineLayout layOutLines(int32_t lines, int32_t cursor)
{
    const float room = FirstRowY - LowestRowY;
    const float fitting = lines > 1 ? room / static_cast<float>(lines - 1) : RowPitch;
    const float pitch = std::max(std::min(RowPitch, fitting), SmallestRowPitch);
    const int32_t shown = std::min(lines, static_cast<int32_t>(room / pitch) + 1);
    const int32_t first = std::clamp(cursor - shown / 2, 0, lines - shown);
    const float scale = pitch < RowPitch ? LetterScale * pitch / RowPitch : LetterScale;
    return LineLayout{pitch, scale, first, shown};
}

static void drawLine(const ControlsView &view, const LineLayout &layout, int32_t line)
{
    const ControlsLine &shown = view.lines[static_cast<size_t>(line)];
    const float y = FirstRowY - layout.pitch * static_cast<float>(line - layout.first);
    const bool here = view.cursor == line;
    const bool marked = line < 32 && (view.markedLines & (1u << line)) != 0;
    const float bandBottom = y - 0.2f * layout.pitch / RowPitch;
    const float bandTop = bandBottom + layout.pitch;
    if (here) {
        glEnable(GL_BLEND);
        glColor4f(CursorBand.red, CursorBand.green, CursorBand.blue, CursorBandAlpha);
        drawPlainQuad(MarkerX, CursorBandRight, bandBottom, bandTop);
        glDisable(GL_BLEND);
    }
    // A changed row keeps its green stripe and letters under the cursor's band too: the two
    // marks never stand for each other.
    if (marked) {
        setColour(MarkedGreen);
        drawPlainQuad(MarkerX, MarkerX + ChangedStripeWidth, bandBottom, bandTop);
    }
    setColour(marked ? MarkedGreen : here ? ChosenWhite : RowYellow);
    // Columns hold the same letters whatever the size: smaller letters, the same cut.
    const auto text = [&](const std::string &words, float x, size_t most) {
        drawTextScaled(words, x, y, most, layout.scale);
    };
    if (shown.action.empty()) {
        text("reset all to the defaults", ActionColumnX, KeysColumnLetters * 2);
        return;
    }
    text(shown.action, ActionColumnX, KeysColumnLetters);
    if (here && view.capturing) {
        text("press the new key or button", KeysColumnX, KeysColumnLetters);
        return;
    }
    text(shownKeyList(shown.keys), KeysColumnX, KeysColumnLetters);
    text(shown.padButton, PadColumnX, PadColumnLetters);
}

// What start does on the row under the cursor: the reset line has no key to change.
std::string controlsHint(const ControlsView &view)
{
    if (!view.refusal.empty())
        return view.refusal;
    if (view.capturing)
        return "escape cancels";
    const bool onReset = view.cursor >= 0 && static_cast<size_t>(view.cursor) < view.lines.size() &&
                         view.lines[static_cast<size_t>(view.cursor)].action.empty();
    return shownKeyName(view.startKey) + (onReset ? ": reset all   " : ": change   ") +
           shownKeyName(view.backKey) + ": back";
}

static std::string takenLine(const std::vector<TakenKey> &taken)
{
    std::string line;
    for (const TakenKey &key : taken)
        line += (line.empty() ? "taken  " : "   ") + shownKeyName(key.key) + " from " + key.from +
                " to " + key.to;
    return line;
}

void drawControlsScreen(const ControlsView &view)
{
    glEnable(GL_BLEND);
    glColor4f(Dimming.red, Dimming.green, Dimming.blue, DimmingAlpha);
    drawPlainQuad(DimmedLeft, DimmedRight, DimmedBottom, DimmedTop);
    glDisable(GL_BLEND);
    setColour(ChosenWhite);
    drawText("controls", ActionColumnX, HeadingY, KeysColumnLetters);
    drawText("keys", KeysColumnX, HeadingY, KeysColumnLetters);
    drawText("pad", PadColumnX, HeadingY, PadColumnLetters);
    const int32_t lines = static_cast<int32_t>(view.lines.size());
    const LineLayout layout = layOutLines(lines, view.cursor);
    for (int32_t line = layout.first; line < layout.first + layout.shown; ++line)
        drawLine(view, layout, line);
    if (!view.taken.empty()) {
        setColour(TakenOrange);
        drawTextScaled(takenLine(view.taken), ActionColumnX, TakenY, TakenLetters, TakenScale);
    }
    setColour(ChosenWhite);
    drawText(controlsHint(view), ActionColumnX, HintY, KeysColumnLetters * 2);
}
