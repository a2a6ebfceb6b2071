// Key scripts: which keys go down and up at which tick, in the game's own key codes, so that a
// game can be replayed exactly, with or without a window.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "game/game.h"

// One word a script may name, with the key and the modifiers it sends.
struct NamedKey {
    const char *name;
    int32_t key;
    uint32_t modifiers;
};

// Right Alt is no modifier to the game, so "f4+ralt" is F4 alone. Letters and digits are their
// own names.
static const NamedKey namedKeys[] = {
    {"up", KeyUp, 0},           {"down", KeyDown, 0},
    {"left", KeyLeft, 0},       {"right", KeyRight, 0},
    {"rctrl", KeyRightCtrl, 0}, {"return", KeyReturn, 0},
    {"escape", KeyEscape, 0},   {"pause", KeyPause, 0},
    {"space", KeySpace, 0},     {"backspace", KeyBackspace, 0},
    {"f4", KeyF4, 0},           {"f4+lalt", KeyF4, ModLeftAlt},
    {"f4+ralt", KeyF4, 0},
};

// The highest tick a script line may name; ticks start at 1.
constexpr long LastScriptTick = 2000000000L;

// The table is searched first, so "f4+lalt" carries its modifier; otherwise a single lowercase
// letter or digit is its own character code with no modifiers, so "a" gives key 'a', while "A" or
// "ab" is refused.
static bool keyByName(const std::string &name, int32_t &key, uint32_t &modifiers)
{
    for (const NamedKey &named : namedKeys) {
        if (name == named.name) {
            key = named.key;
            modifiers = named.modifiers;
            return true;
        }
    }
    modifiers = 0;
    const bool letterOrDigit = name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') ||
                                                    (name[0] >= '0' && name[0] <= '9'));
    if (letterOrDigit)
        key = name[0];
    return letterOrDigit;
}

// On failure `value` is left untouched. Text with anything after the digits, or outside [low,
// high], is refused: "12x" and "0" both fail for low 1.
bool parseWholeNumber(const std::string &text, long low, long high, long &value)
{
    if (text.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

// A line is "<tick> down|up <key>" or "<tick> quit", and any extra word refuses it. For example,
// "120 down left" gives tick 120, ScriptKeyDown and KeyLeft.
static bool parseScriptLine(const std::string &line, ScriptedKey &scripted)
{
    std::istringstream words(line);
    std::string tickText, action, key, extra;
    words >> tickText >> action;
    if (!parseWholeNumber(tickText, 1, LastScriptTick, scripted.tick))
        return false;
    scripted.key = KeyOther;
    scripted.modifiers = 0;
    if (action == "quit") {
        scripted.action = ScriptQuit;
        return !(words >> extra);
    }
    if (action != "down" && action != "up")
        return false;
    scripted.action = action == "down" ? ScriptKeyDown : ScriptKeyUp;
    if (!(words >> key) || (words >> extra))
        return false;
    return keyByName(key, scripted.key, scripted.modifiers);
}

// Blank lines are skipped but still counted, so an error names the file's own line number. Parsing
// stops at the first bad line, leaving the lines before it in `script`.
bool parseKeyScript(const std::string &text, std::vector<ScriptedKey> &script, std::string &error)
{
    script.clear();
    std::istringstream lines(text);
    std::string line;
    long number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        ScriptedKey scripted;
        if (!parseScriptLine(line, scripted)) {
            error = std::to_string(number) + ": bad line: " + line;
            return false;
        }
        script.push_back(scripted);
    }
    // The sort is stable, so a down and an up on the same tick keep their written order.
    std::stable_sort(script.begin(), script.end(),
                     [](const ScriptedKey &a, const ScriptedKey &b) { return a.tick < b.tick; });
    return true;
}

void sendScriptedKey(const ScriptedKey &scripted)
{
    switch (scripted.action) {
    case ScriptQuit: quitRequested = true; break; // the window's close button
    case ScriptKeyDown: pressKey(scripted.key, scripted.modifiers); break;
    case ScriptKeyUp: releaseKey(scripted.key); break;
    }
}
