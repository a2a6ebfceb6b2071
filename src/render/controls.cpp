// The controls screen: what each action answers to, in the game's own lettering, over a dimmed
// band so that it reads on any part of the river, and the names of keys as the lettering shows
// them wherever a screen names a key.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "render/render_local.h"

constexpr Colour RowYellow{1.0f, 1.0f, 0.0f};
constexpr Colour ChosenWhite{1.0f, 1.0f, 1.0f};
constexpr Colour MarkedGreen{0.3f, 1.0f, 0.4f}; // rows the last choice changed
constexpr Colour Dimming{0.0f, 0.04f, 0.06f};
constexpr float DimmingAlpha = 0.6f;
constexpr float DimmedLeft = -9.9f, DimmedRight = 9.9f, DimmedBottom = -7.1f, DimmedTop = 7.2f;
constexpr const char *PadSteering = "d-pad  stick";

// World units. The screen's lettering is the table's, scaled down to fit fourteen rows.
constexpr float LetterScale = 0.7f;
constexpr double LetterPitch = 0.45; // before the scaling, as in the score table
constexpr float HeadingY = 6.3f;
constexpr float FirstRowY = 5.0f;
constexpr float RowPitch = 0.8f;
constexpr float HintY = -7.0f; // below the last row, however many the table has up to 15
constexpr float ActionColumnX = -9.3f;
constexpr float KeysColumnX = -4.6f;
constexpr float PadColumnX = 5.6f;
constexpr float MarkerX = -9.8f;
constexpr float MarkerSize = 0.3f;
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

// Letters, digits and spaces, the first slot's left edge at (x, y), cut to `most` slots.
static void drawText(const std::string &text, float x, float y, size_t most)
{
    drawLettering(text, x, y, LetterScale, most);
}

static std::string shownKeyList(const std::vector<std::string> &keys)
{
    std::string text;
    for (const std::string &key : keys)
        text += (text.empty() ? "" : "  ") + shownKeyName(key);
    return text;
}

std::string keysInWords(const ControlBindings &bindings, ControlAction action)
{
    constexpr size_t MostKeysNamed = 2;
    const std::vector<std::string> keys = keysInForce(bindings, action);
    std::string words;
    for (size_t k = 0; k < keys.size() && k < MostKeysNamed; ++k)
        words += (k == 0 ? "" : " or ") + shownKeyName(keys[k]);
    return words;
}

std::string controlsFooter(const ControlBindings &bindings)
{
    return keysInWords(bindings, ActionStart) + ": change   " + keysInWords(bindings, ActionBack) +
           ": back";
}

static float rowY(int32_t row) { return FirstRowY - RowPitch * static_cast<float>(row); }

static void drawActionRow(ControlAction action)
{
    const ControlsCursor &cursor = world.run.controls;
    const float y = rowY(action);
    const bool here = cursor.row == action;
    drawText(controlActions[action].name, ActionColumnX, y, KeysColumnLetters);
    if (here && cursor.capturing) {
        drawText("press the new key or button", KeysColumnX, y, KeysColumnLetters);
        return;
    }
    drawText(shownKeyList(keysInForce(controlBindings(), action)), KeysColumnX, y,
             KeysColumnLetters);
    const int32_t button = padButtonInForce(controlBindings(), action);
    // The d-pad and the stick always swim, whatever the buttons are bound to.
    const bool steering = action <= ActionRight;
    const std::string pad = button != NoPadButton ? padButtonName(button)
                            : steering            ? PadSteering
                                                  : "";
    drawText(pad, PadColumnX, y, PadColumnLetters);
}

static void drawRowMarker(int32_t row)
{
    const float y = rowY(row) + 0.06f;
    drawPlainQuad(MarkerX, MarkerX + MarkerSize, y, y + MarkerSize);
}

void drawControlsScreen()
{
    const ControlsCursor &cursor = world.run.controls;
    glEnable(GL_BLEND);
    glColor4f(Dimming.red, Dimming.green, Dimming.blue, DimmingAlpha);
    drawPlainQuad(DimmedLeft, DimmedRight, DimmedBottom, DimmedTop);
    glDisable(GL_BLEND);
    setColour(ChosenWhite);
    drawText("controls", ActionColumnX, HeadingY, KeysColumnLetters);
    drawText("keys", KeysColumnX, HeadingY, KeysColumnLetters);
    drawText("pad", PadColumnX, HeadingY, PadColumnLetters);
    for (int32_t row = 0; row <= ControlActionCount; ++row) {
        const bool marked = row < ControlActionCount && (cursor.markedRows & (1u << row)) != 0;
        setColour(row == cursor.row ? ChosenWhite : marked ? MarkedGreen : RowYellow);
        if (row == ControlActionCount)
            drawText("reset all to the defaults", ActionColumnX, rowY(row), KeysColumnLetters * 2);
        else
            drawActionRow(static_cast<ControlAction>(row));
        if (row == cursor.row || marked)
            drawRowMarker(row);
    }
    setColour(ChosenWhite);
    if (cursor.capturing)
        drawText("escape cancels", ActionColumnX, HintY, KeysColumnLetters * 2);
    else
        drawText(controlsFooter(controlBindings()), ActionColumnX, HintY, KeysColumnLetters * 2);
}
