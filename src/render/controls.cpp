// The controls screen and the title's word on the keys: what each action answers to, in the
// game's own lettering, and a key panel on the title that never shows a key that does not work.
#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/render_local.h"

constexpr Colour RowYellow{1.0f, 1.0f, 0.0f};
constexpr Colour ChosenWhite{1.0f, 1.0f, 1.0f};
constexpr Colour MarkedGreen{0.3f, 1.0f, 0.4f}; // rows the last choice changed
// The title picture's background as it looks over the river, opaque, so that no key cap of the
// panel shows through.
constexpr Colour PanelShade{0.063f, 0.165f, 0.145f};

// World units. The screen's lettering is the table's, scaled down; fourteen lines fit at this
// size, more are drawn smaller, down to a size still read from the sofa, and past that scroll.
constexpr float LetterScale = 0.7f;
constexpr double LetterPitch = 0.45; // before the scaling, as in the score table
constexpr float LetterTop = 0.6f;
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
constexpr float MarkerSize = 0.3f;
constexpr size_t KeysColumnLetters = 31; // what fits between the keys and the pad columns
constexpr size_t PadColumnLetters = 13;

// The title picture's key panel, which names the default keys: covered once any is rebound.
constexpr float PanelLeft = -5.55f, PanelRight = 5.55f, PanelBottom = -5.3f, PanelTop = -0.8f;
constexpr float TitleNoteY = -7.1f; // below the picture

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

static TextureName glyphOf(char letter)
{
    if (letter >= 'a' && letter <= 'z')
        return picturesOf(PicturesLetters)[letter - 'a'];
    if (letter >= '0' && letter <= '9')
        return picturesOf(PicturesDigits)[letter - '0'];
    return 0; // a space: nothing drawn
}

// Letters, digits and spaces, the first slot's left edge at (x, y), cut to `most` slots, at
// `scale` of the table's lettering.
static void drawTextScaled(const std::string &text, float x, float y, size_t most, float scale)
{
    glPushMatrix();
    glTranslatef(x, y, 0.0f);
    glScalef(scale, scale, 1.0f);
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        const TextureName glyph = glyphOf(text[i]);
        if (glyph != 0)
            drawGlyphQuad(glyph, static_cast<float>(LetterPitch * static_cast<double>(i)), 0.0f,
                          LetterTop);
    }
    glPopMatrix();
}

static void drawText(const std::string &text, float x, float y, size_t most)
{
    drawTextScaled(text, x, y, most, LetterScale);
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
    setColour(here ? ChosenWhite : marked ? MarkedGreen : RowYellow);
    if (here || marked) {
        const float size =
            layout.pitch < RowPitch ? MarkerSize * layout.pitch / RowPitch : MarkerSize;
        drawPlainQuad(MarkerX, MarkerX + size, y + 0.06f, y + 0.06f + size);
    }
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

static std::string hintOf(const ControlsView &view)
{
    if (!view.refusal.empty())
        return view.refusal;
    if (view.capturing)
        return "escape cancels";
    return shownKeyName(view.startKey) + " chooses  " + shownKeyName(view.backKey) + " returns";
}

void drawControlsScreen(const ControlsView &view)
{
    setColour(ChosenWhite);
    drawText("controls", ActionColumnX, HeadingY, KeysColumnLetters);
    drawText("keys", KeysColumnX, HeadingY, KeysColumnLetters);
    drawText("pad", PadColumnX, HeadingY, PadColumnLetters);
    const int32_t lines = static_cast<int32_t>(view.lines.size());
    const LineLayout layout = layOutLines(lines, view.cursor);
    for (int32_t line = layout.first; line < layout.first + layout.shown; ++line)
        drawLine(view, layout, line);
    setColour(ChosenWhite);
    drawText(hintOf(view), ActionColumnX, HintY, KeysColumnLetters * 2);
}

void drawTitleControlsNote(const TitleView &view)
{
    const std::string key = shownKeyName(view.controlsKey);
    const std::string note = key + " controls";
    setColour(RowYellow);
    drawText(note, -static_cast<float>(LetterPitch * LetterScale * note.size() / 2.0), TitleNoteY,
             note.size());
    if (!view.keysRebound)
        return;
    // The panel names the default keys, and some no longer work: rather than a wrong key, the
    // way to the screen that shows the right ones.
    setColour(PanelShade);
    drawPlainQuad(PanelLeft, PanelRight, PanelBottom, PanelTop);
    setColour(ChosenWhite);
    const std::string first = "your keys are on the";
    const std::string second = "controls screen  " + key;
    drawText(first, -static_cast<float>(LetterPitch * LetterScale * first.size() / 2.0), -2.4f,
             first.size());
    drawText(second, -static_cast<float>(LetterPitch * LetterScale * second.size() / 2.0), -3.4f,
             second.size());
}
