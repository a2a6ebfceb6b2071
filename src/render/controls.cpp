// The controls screen and the title's word on the keys: what each action answers to, in the
// game's own lettering, and a key panel on the title that never shows a key that does not work.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "render/render_local.h"

constexpr Colour RowYellow{1.0f, 1.0f, 0.0f};
constexpr Colour ChosenWhite{1.0f, 1.0f, 1.0f};
constexpr Colour MarkedGreen{0.3f, 1.0f, 0.4f}; // rows the last choice changed
// The title picture's background as it looks over the river, opaque, so that no key cap of the
// panel shows through.
constexpr Colour PanelShade{0.063f, 0.165f, 0.145f};

// World units. The screen's lettering is the table's, scaled down to fit fourteen rows.
constexpr float LetterScale = 0.7f;
constexpr double LetterPitch = 0.45; // before the scaling, as in the score table
constexpr float HeadingY = 6.3f;
constexpr float FirstRowY = 5.0f;
constexpr float RowPitch = 0.8f;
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

static std::string firstKeyShown(ControlAction action)
{
    const std::vector<std::string> keys = keysInForce(controlBindings(), action);
    return keys.empty() ? "" : shownKeyName(keys.front());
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
    drawText(button == NoPadButton ? "" : padButtonName(button), PadColumnX, y, PadColumnLetters);
}

static void drawRowMarker(int32_t row)
{
    const float y = rowY(row) + 0.06f;
    drawPlainQuad(MarkerX, MarkerX + MarkerSize, y, y + MarkerSize);
}

void drawControlsScreen()
{
    const ControlsCursor &cursor = world.run.controls;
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
        drawText(firstKeyShown(ActionStart) + " chooses  " + firstKeyShown(ActionBack) + " returns",
                 ActionColumnX, HintY, KeysColumnLetters * 2);
}

void drawTitleControlsNote()
{
    const std::string key = firstKeyShown(ActionControls);
    const std::string note = key + " controls";
    setColour(RowYellow);
    drawText(note, -static_cast<float>(LetterPitch * LetterScale * note.size() / 2.0), TitleNoteY,
             note.size());
    if (!controlsRebound(controlBindings()))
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
