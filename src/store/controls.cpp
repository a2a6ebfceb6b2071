// The player's keys and pad buttons: the actions with their defaults, the names they are kept
// under in the settings file, and the swap that keeps one key from serving two actions.
#include "store/store_local.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

// The pad's buttons as SDL 1.2 numbers an XInput-style pad's (see the shell's gamepad code).
static const char *const padButtonLabels[] = {
    "a", "b", "x", "y", "lb", "rb", "back", "start", "guide", "left stick", "right stick",
};
constexpr int32_t LabelledPadButtons = sizeof padButtonLabels / sizeof padButtonLabels[0];
constexpr int32_t PadA = 0, PadX = 2, PadY = 3, PadBack = 6, PadStart = 7;

// The keys the game has always had: nothing changes for a player who changes nothing.
const ControlActionInfo controlActions[ControlActionCount] = {
    {"up", {"up"}, NoPadButton},
    {"down", {"down"}, NoPadButton},
    {"left", {"left"}, NoPadButton},
    {"right", {"right"}, NoPadButton},
    {"dive", {"right ctrl", "space"}, PadA},
    {"pause", {"pause", "p"}, PadStart},
    {"start", {"return"}, PadStart},
    {"back", {"escape"}, PadBack},
    {"fullscreen", {"f11"}, NoPadButton},
    {"mute", {"m"}, NoPadButton},
    {"volume down", {"-", "[-]"}, NoPadButton},
    {"volume up", {"+", "=", "[+]"}, NoPadButton},
    {"controls", {"c"}, PadY},
    {"scores", {"s"}, PadX},
};

static std::vector<std::string> defaultKeys(ControlAction action)
{
    std::vector<std::string> keys;
    for (const char *key : controlActions[action].defaultKeys)
        if (key)
            keys.push_back(key);
    return keys;
}

std::vector<std::string> keysInForce(const ControlBindings &bindings, ControlAction action)
{
    const ActionBinding &binding = bindings.actions[action];
    return binding.keysChosen ? binding.keys : defaultKeys(action);
}

int32_t padButtonInForce(const ControlBindings &bindings, ControlAction action)
{
    const ActionBinding &binding = bindings.actions[action];
    return binding.padChosen ? binding.padButton : controlActions[action].defaultPadButton;
}

bool controlsRebound(const ControlBindings &bindings)
{
    for (const ActionBinding &binding : bindings.actions)
        if (binding.keysChosen || binding.padChosen)
            return true;
    return false;
}

bool actionsMayShare(ControlAction first, ControlAction second)
{
    return (first == ActionStart && second == ActionPause) ||
           (first == ActionPause && second == ActionStart);
}

std::string padButtonName(int32_t button)
{
    if (button == NoPadButton)
        return "none";
    if (button >= 0 && button < LabelledPadButtons)
        return padButtonLabels[button];
    return "button " + std::to_string(button);
}

bool parsePadButtonName(const std::string &name, int32_t &button)
{
    for (int32_t b = NoPadButton; b < PadButtonLimit; ++b) {
        if (padButtonName(b) == name) {
            button = b;
            return true;
        }
    }
    return false;
}

static std::string trimmedName(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// A name starts at `at`: the comma key when a comma stands there with nothing but blanks before
// the next comma or the end, else everything up to the next comma.
static std::string nextKeyName(const std::string &value, size_t &at)
{
    at = std::min(value.find_first_not_of(" \t", at), value.size());
    const size_t after = value.find_first_not_of(" \t", at + 1);
    if (at < value.size() && value[at] == ',' &&
        (after == std::string::npos || value[after] == ',')) {
        at = after == std::string::npos ? value.size() : after;
        return ",";
    }
    const size_t comma = std::min(value.find(',', at), value.size());
    std::string name = trimmedName(value.substr(at, comma - at));
    at = comma;
    return name;
}

bool parseKeyList(const std::string &value, std::vector<std::string> &keys)
{
    std::vector<std::string> names;
    size_t at = 0;
    while (at < value.size()) {
        std::string name = nextKeyName(value, at);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name.empty() || name.size() > MaxKeyNameBytes)
            return false;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name); // a key named twice is the same key
        if (at < value.size())
            ++at; // the comma between two names
        if (names.size() > MaxKeysPerAction)
            return false;
    }
    if (names.empty())
        return false;
    keys = names;
    return true;
}

// A choice that came back to the defaults is no choice: the file then says nothing of it, and
// the title's key panel is right again.
static void forgetDefaultChoices(ActionBinding &binding, ControlAction action)
{
    if (binding.keysChosen && binding.keys == defaultKeys(action)) {
        binding.keysChosen = false;
        binding.keys.clear();
    }
    if (binding.padChosen && binding.padButton == controlActions[action].defaultPadButton) {
        binding.padChosen = false;
        binding.padButton = NoPadButton;
    }
}

static bool holdsKey(const std::vector<std::string> &keys, const std::string &key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

static ControlAction actionHoldingKey(const ControlBindings &bindings, ControlAction asking,
                                      const std::string &key)
{
    for (int a = 0; a < ControlActionCount; ++a) {
        const ControlAction other = static_cast<ControlAction>(a);
        if (other != asking && !actionsMayShare(asking, other) &&
            holdsKey(keysInForce(bindings, other), key))
            return other;
    }
    return ControlActionCount;
}

ControlAction bindKey(ControlBindings &bindings, ControlAction action, const std::string &key)
{
    const std::vector<std::string> oldKeys = keysInForce(bindings, action);
    const ControlAction other = actionHoldingKey(bindings, action, key);
    if (other != ControlActionCount) {
        std::vector<std::string> traded;
        for (const std::string &held : keysInForce(bindings, other)) {
            if (held != key)
                traded.push_back(held);
        }
        for (const std::string &given : oldKeys) {
            if (given != key && !holdsKey(traded, given))
                traded.push_back(given);
        }
        bindings.actions[other].keysChosen = true;
        bindings.actions[other].keys = traded;
        forgetDefaultChoices(bindings.actions[other], other);
    }
    bindings.actions[action].keysChosen = true;
    bindings.actions[action].keys = {key};
    forgetDefaultChoices(bindings.actions[action], action);
    return other;
}

ControlAction bindPadButton(ControlBindings &bindings, ControlAction action, int32_t button)
{
    const int32_t oldButton = padButtonInForce(bindings, action);
    ControlAction other = ControlActionCount;
    for (int a = 0; a < ControlActionCount && button != NoPadButton; ++a) {
        const ControlAction candidate = static_cast<ControlAction>(a);
        if (candidate != action && !actionsMayShare(action, candidate) &&
            padButtonInForce(bindings, candidate) == button && other == ControlActionCount)
            other = candidate;
    }
    if (other != ControlActionCount) {
        bindings.actions[other].padChosen = true;
        bindings.actions[other].padButton = oldButton;
        forgetDefaultChoices(bindings.actions[other], other);
    }
    bindings.actions[action].padChosen = true;
    bindings.actions[action].padButton = button;
    forgetDefaultChoices(bindings.actions[action], action);
    return other;
}

static std::string keyListText(const std::vector<std::string> &keys)
{
    std::string text;
    for (const std::string &key : keys)
        text += (text.empty() ? "" : ", ") + key;
    return text;
}

std::string controlsText(const ControlBindings &bindings, const std::vector<std::string> &keptLines)
{
    std::string lines;
    for (int a = 0; a < ControlActionCount; ++a) {
        const ActionBinding &binding = bindings.actions[a];
        if (binding.keysChosen)
            lines += std::string(controlActions[a].name) + " = " + keyListText(binding.keys) + "\n";
        if (binding.padChosen)
            lines += std::string("pad ") + controlActions[a].name + " = " +
                     padButtonName(binding.padButton) + "\n";
    }
    for (const std::string &line : keptLines)
        lines += line + "\n";
    return lines.empty() ? "" : "[" + std::string(ControlsPartName) + "]\n" + lines;
}

// ---- reading the part ---------------------------------------------------------------------

static ControlAction actionNamed(const std::string &name)
{
    for (int a = 0; a < ControlActionCount; ++a)
        if (name == controlActions[a].name)
            return static_cast<ControlAction>(a);
    return ControlActionCount;
}

static ControlLineOutcome readPadLine(ControlAction action, const std::string &value,
                                      SettingsParse &parse, std::string &problem)
{
    const uint32_t bit = 1u << action;
    int32_t button = NoPadButton;
    if (parse.controlPadLines & bit) {
        problem = std::string("pad ") + controlActions[action].name +
                  " is given twice; the first line stands";
        return ControlLineBad;
    }
    if (!parsePadButtonName(value, button)) {
        problem = std::string("pad ") + controlActions[action].name +
                  " must name a pad button, not " + shownValue(value);
        return ControlLineBad;
    }
    for (int a = 0; a < ControlActionCount && button != NoPadButton; ++a) {
        const ControlAction other = static_cast<ControlAction>(a);
        if (other != action && !actionsMayShare(action, other) &&
            (parse.controlPadLines & (1u << other)) &&
            padButtonInForce(parse.controls, other) == button) {
            problem = "pad " + padButtonName(button) + " is " + controlActions[other].name +
                      "'s already; the later line loses";
            return ControlLineBad;
        }
    }
    parse.controlPadLines |= bit;
    parse.controls.actions[action].padChosen = true;
    parse.controls.actions[action].padButton = button;
    forgetDefaultChoices(parse.controls.actions[action], action);
    return ControlLineTaken;
}

// The first key of the list another action's line has taken already, if any.
static std::string keyTakenBefore(ControlAction action, const std::vector<std::string> &keys,
                                  const SettingsParse &parse, ControlAction &owner)
{
    for (int a = 0; a < ControlActionCount; ++a) {
        owner = static_cast<ControlAction>(a);
        if (owner == action || actionsMayShare(action, owner) ||
            !(parse.controlKeyLines & (1u << owner)))
            continue;
        for (const std::string &key : keys)
            if (holdsKey(keysInForce(parse.controls, owner), key))
                return key;
    }
    return "";
}

static ControlLineOutcome readKeysLine(ControlAction action, const std::string &value,
                                       SettingsParse &parse, std::string &problem)
{
    const uint32_t bit = 1u << action;
    std::vector<std::string> keys;
    if (parse.controlKeyLines & bit) {
        problem =
            std::string(controlActions[action].name) + " is given twice; the first line stands";
        return ControlLineBad;
    }
    if (!parseKeyList(value, keys)) {
        problem = std::string(controlActions[action].name) + " must be a list of key names, not " +
                  shownValue(value);
        return ControlLineBad;
    }
    ControlAction owner = ControlActionCount;
    const std::string taken = keyTakenBefore(action, keys, parse, owner);
    if (!taken.empty()) {
        problem = shownValue(taken) + " is " + controlActions[owner].name +
                  "'s already; the later line loses";
        return ControlLineBad;
    }
    parse.controlKeyLines |= bit;
    parse.controls.actions[action].keysChosen = true;
    parse.controls.actions[action].keys = keys;
    forgetDefaultChoices(parse.controls.actions[action], action);
    return ControlLineTaken;
}

ControlLineOutcome readControlSetting(const std::string &key, const std::string &value,
                                      SettingsParse &parse, std::string &problem)
{
    const bool pad = key.compare(0, 4, "pad ") == 0;
    const ControlAction action = actionNamed(pad ? trimmedName(key.substr(4)) : key);
    if (action == ControlActionCount)
        return ControlLineUnknown;
    return pad ? readPadLine(action, value, parse, problem)
               : readKeysLine(action, value, parse, problem);
}
