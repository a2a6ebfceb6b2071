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
// There are eleven labelled buttons, numbered 0 to 10; padButtonName gives any other number as
// "button N".
constexpr int32_t LabelledPadButtons = sizeof padButtonLabels / sizeof padButtonLabels[0];

// Empty until the shell sets its own: a program without the shell keeps every [controls] line
// as it stands.
ControlActionTable controlActionTable{nullptr, 0};

const ControlActionInfo &actionInfo(ControlAction action)
{
    // There is no bounds check: action must lie below the table's count, and with the empty table
    // no action is valid.
    return controlActionTable.rows[action];
}

static int32_t actionCount() { return controlActionTable.count; }

static std::vector<std::string> defaultKeys(ControlAction action)
{
    std::vector<std::string> keys;
    // Null entries in the defaults are skipped, so an action may have fewer default keys than the
    // array has places.
    for (const char *key : actionInfo(action).defaultKeys)
        if (key)
            keys.push_back(key);
    return keys;
}

std::vector<std::string> keysInForce(const ControlBindings &bindings, ControlAction action)
{
    const ActionBinding &binding = bindings.actions[action];
    // A chosen list replaces the defaults outright rather than adding to them.
    return binding.keysChosen ? binding.keys : defaultKeys(action);
}

int32_t padButtonInForce(const ControlBindings &bindings, ControlAction action)
{
    const ActionBinding &binding = bindings.actions[action];
    return binding.padChosen ? binding.padButton : actionInfo(action).defaultPadButton;
}

bool controlsRebound(const ControlBindings &bindings)
{
    // forgetDefaultChoices drops a choice equal to its default, so a binding set back to its
    // defaults through these functions does not count as rebound.
    for (int a = 0; a < actionCount(); ++a)
        if (bindings.actions[a].keysChosen || bindings.actions[a].padChosen)
            return true;
    return false;
}

bool actionsMayShare(ControlAction first, ControlAction second)
{
    // Actions share keys only when their screens masks have no bit in common: masks 1 and 2 may
    // share, but 3 and 2 may not. An action never shares with itself.
    return first != second && (actionInfo(first).screens & actionInfo(second).screens) == 0;
}

static bool holdsKey(const std::vector<std::string> &keys, const std::string &key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

static bool meetsNone(const std::vector<ControlAction> &found, ControlAction action)
{
    for (const ControlAction other : found)
        if (!actionsMayShare(other, action))
            return false;
    return true;
}

std::vector<ControlAction> actionsOfKeyName(const ControlBindings &bindings, const std::string &key)
{
    std::vector<ControlAction> found;
    // Chosen bindings are searched before defaults, and an action joins only if it may share with
    // every action already found. So an action that chose a key shadows any action holding that
    // key by default on the same screen, and within a pass the lower index wins.
    for (const bool chosen : {true, false}) {
        for (ControlAction a = 0; a < actionCount(); ++a) {
            if (bindings.actions[a].keysChosen == chosen && meetsNone(found, a) &&
                holdsKey(keysInForce(bindings, a), key))
                found.push_back(a);
        }
    }
    return found;
}

static bool keyReaches(const ControlBindings &bindings, ControlAction action)
{
    // An action is reached when at least one of its keys resolves to it, rather than to an action
    // that shadows it.
    for (const std::string &key : keysInForce(bindings, action)) {
        const std::vector<ControlAction> reached = actionsOfKeyName(bindings, key);
        if (std::find(reached.begin(), reached.end(), action) != reached.end())
            return true;
    }
    return false;
}

ControlAction vitalActionWithoutKey(const ControlBindings &bindings)
{
    // Returns the first vital action, by index, that no key reaches, or -1 if there is none.
    for (ControlAction a = 0; a < actionCount(); ++a)
        if (actionInfo(a).vital && !keyReaches(bindings, a))
            return a;
    return -1;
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
    // Tries every number from NoPadButton up to below PadButtonLimit and matches its exact name,
    // so only names that padButtonName gives in that range are read, case and spacing included.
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
    // The min turns npos into the end when only blanks remain. That yields an empty name and so a
    // refused list; "a, " fails this way.
    at = std::min(value.find_first_not_of(" \t", at), value.size());
    const size_t after = value.find_first_not_of(" \t", at + 1);
    // Two commas with only blanks between, or a comma with only blanks after it, read as the comma
    // key. "a, ," gives a and comma, and ",, a" gives comma and a, while "a,,b" fails on its empty
    // middle name.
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
        // Names are lowered before comparing, so "Space" and "space" are one key.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // An empty name between commas, or an overlong name, refuses the whole list at once.
        if (name.empty() || name.size() > MaxKeyNameBytes)
            return false;
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name); // a key named twice is the same key
        if (at < value.size())
            ++at; // the comma between two names
        // Only distinct names count toward MaxKeysPerAction, since repeats were dropped above.
        if (names.size() > MaxKeysPerAction)
            return false;
    }
    // An empty value never enters the loop and is refused here.
    if (names.empty())
        return false;
    keys = names;
    return true;
}

// A choice that came back to the defaults is no choice: the file then says nothing of it, and
// the title's key panel is right again.
static void forgetDefaultChoices(ActionBinding &binding, ControlAction action)
{
    // Vectors compare in order, so the default keys listed in another order stay a choice.
    if (binding.keysChosen && binding.keys == defaultKeys(action)) {
        binding.keysChosen = false;
        binding.keys.clear();
    }
    if (binding.padChosen && binding.padButton == actionInfo(action).defaultPadButton) {
        binding.padChosen = false;
        binding.padButton = NoPadButton;
    }
}

static std::vector<std::string> keysWithout(const std::vector<std::string> &keys,
                                            const std::string &key)
{
    std::vector<std::string> kept;
    for (const std::string &held : keys)
        if (held != key)
            kept.push_back(held);
    return kept;
}

static void chooseKeys(ControlBindings &bindings, ControlAction action,
                       const std::vector<std::string> &keys)
{
    ActionBinding &binding = bindings.actions[action];
    binding.keysChosen = !keys.empty(); // an action left with nothing answers to its defaults
    binding.keys = keys;
    forgetDefaultChoices(binding, action);
}

// Whether `taker` may be handed `key`, which `giver` gives up: not when a third action that may
// not share with the taker holds it already, or the set saved would not read back as chosen.
static bool keyFreeFor(const ControlBindings &bindings, ControlAction taker, ControlAction giver,
                       const std::string &key)
{
    // Keys in force are read from the bindings being built, so a trade made earlier in the same
    // bindKey is seen.
    for (ControlAction third = 0; third < actionCount(); ++third)
        if (third != taker && third != giver && !actionsMayShare(taker, third) &&
            holdsKey(keysInForce(bindings, third), key))
            return false;
    return true;
}

BindResult bindKey(ControlBindings &bindings, ControlAction action, const std::string &key)
{
    // Works on a copy, so a bind that would strand a vital action leaves bindings untouched.
    ControlBindings chosen = bindings;
    const std::vector<std::string> oldKeys = keysInForce(bindings, action);
    // changed is a bitmask of actions, so action numbers must stay below 32.
    uint32_t changed = 1u << action;
    bool traded = false;
    // Each action that may not share with the target and holds the key loses it. The first such
    // action in index order also takes the target's old keys, minus the key itself, keys it has
    // already, and keys a third conflicting action holds. For example, with jump on Space and dive
    // on X on the same screen, binding dive to Space leaves jump with X.
    for (ControlAction other = 0; other < actionCount(); ++other) {
        const std::vector<std::string> held = keysInForce(bindings, other);
        if (other == action || actionsMayShare(action, other) || !holdsKey(held, key))
            continue;
        std::vector<std::string> kept = keysWithout(held, key);
        for (const std::string &given : traded ? std::vector<std::string>{} : oldKeys)
            if (given != key && !holdsKey(kept, given) && keyFreeFor(chosen, other, action, given))
                kept.push_back(given);
        traded = true;
        chooseKeys(chosen, other, kept);
        changed |= 1u << other;
    }
    // The target ends with this one key only, whatever it held before.
    chooseKeys(chosen, action, {key});
    const ControlAction stranded = vitalActionWithoutKey(chosen);
    // A refused bind reports the stranded action and changes nothing.
    if (stranded >= 0)
        return BindResult{0u, stranded};
    bindings = chosen;
    return BindResult{changed, -1};
}

BindResult bindPadButton(ControlBindings &bindings, ControlAction action, int32_t button)
{
    const int32_t oldButton = padButtonInForce(bindings, action);
    uint32_t changed = 1u << action;
    // Unlike bindKey, this works in place and never refuses. Binding NoPadButton skips the loop,
    // since unbinding takes no button from anyone.
    for (ControlAction other = 0; other < actionCount() && button != NoPadButton; ++other) {
        if (other == action || actionsMayShare(action, other) ||
            padButtonInForce(bindings, other) != button)
            continue;
        bindings.actions[other].padChosen = true;
        // changed still equal to the target's own bit marks the first conflicting action, which
        // takes the old button in a swap; any later one is left with none. For example, with start
        // on a and dive on b on the same screen, binding dive to a gives start b.
        bindings.actions[other].padButton = changed == (1u << action) ? oldButton : NoPadButton;
        forgetDefaultChoices(bindings.actions[other], other);
        changed |= 1u << other;
    }
    bindings.actions[action].padChosen = true;
    bindings.actions[action].padButton = button;
    forgetDefaultChoices(bindings.actions[action], action);
    return BindResult{changed, -1};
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
    for (int a = 0; a < actionCount(); ++a) {
        const ActionBinding &binding = bindings.actions[a];
        if (binding.keysChosen)
            lines += std::string(actionInfo(a).name) + " = " + keyListText(binding.keys) + "\n";
        if (binding.padChosen)
            lines += std::string("pad ") + actionInfo(a).name + " = " +
                     padButtonName(binding.padButton) + "\n";
    }
    for (const std::string &line : keptLines)
        lines += line + "\n";
    // Chosen lines come first, in action order, then kept lines verbatim. With neither, the part
    // is left out entirely rather than written as a bare heading.
    return lines.empty() ? "" : "[" + std::string(ControlsPartName) + "]\n" + lines;
}

// ---- reading the part ---------------------------------------------------------------------

static ControlAction actionNamed(const std::string &name)
{
    for (ControlAction a = 0; a < actionCount(); ++a)
        if (name == actionInfo(a).name)
            return a;
    return -1;
}

static ControlLineOutcome readPadLine(ControlAction action, const std::string &value,
                                      SettingsParse &parse, std::string &problem)
{
    const uint32_t bit = 1u << action;
    int32_t button = NoPadButton;
    // Only the first pad line for an action counts; each later one is refused with a problem.
    if (parse.controlPadLines & bit) {
        problem = std::string("pad ") + actionInfo(action).name +
                  " is given twice; the first line stands";
        return ControlLineBad;
    }
    if (!parsePadButtonName(value, button)) {
        problem = std::string("pad ") + actionInfo(action).name + " must name a pad button, not " +
                  shownValue(value);
        return ControlLineBad;
    }
    // A clash counts only against earlier pad lines of actions that may not share, not against
    // defaults, and "none" never clashes.
    for (int a = 0; a < actionCount() && button != NoPadButton; ++a) {
        const ControlAction other = a;
        if (other != action && !actionsMayShare(action, other) &&
            (parse.controlPadLines & (1u << other)) &&
            padButtonInForce(parse.controls, other) == button) {
            problem = "pad " + padButtonName(button) + " is " + actionInfo(other).name +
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
    for (int a = 0; a < actionCount(); ++a) {
        owner = a;
        if (owner == action || actionsMayShare(action, owner) ||
            !(parse.controlKeyLines & (1u << owner)))
            continue;
        // Only actions whose keys line came earlier are checked, and the first key of this line
        // that such an action holds is reported.
        for (const std::string &key : keys)
            if (holdsKey(keysInForce(parse.controls, owner), key))
                return key;
    }
    return "";
}

static ControlLineOutcome readKeysLine(ControlAction action, const std::string &value,
                                       int32_t lineNumber, SettingsParse &parse,
                                       std::string &problem)
{
    const uint32_t bit = 1u << action;
    std::vector<std::string> keys;
    if (parse.controlKeyLines & bit) {
        problem = std::string(actionInfo(action).name) + " is given twice; the first line stands";
        return ControlLineBad;
    }
    if (!parseKeyList(value, keys)) {
        problem = std::string(actionInfo(action).name) + " must be a list of key names, not " +
                  shownValue(value);
        return ControlLineBad;
    }
    ControlAction owner = -1;
    const std::string taken = keyTakenBefore(action, keys, parse, owner);
    if (!taken.empty()) {
        problem = shownValue(taken) + " is " + actionInfo(owner).name +
                  "'s already; the later line loses";
        return ControlLineBad;
    }
    // Whether a vital action is left without a key is known only at the end of the part: one
    // line may take start's Return for dive while a later one gives start Space.
    parse.controlKeyLines |= bit;
    // The line is recorded with its number and text, so refuseLinesStrandingVitalActions can drop
    // it later.
    parse.controlKeyLinesTaken.push_back(ControlKeyLine{action, keys, lineNumber, value});
    parse.controls.actions[action].keysChosen = true;
    parse.controls.actions[action].keys = keys;
    forgetDefaultChoices(parse.controls.actions[action], action);
    return ControlLineTaken;
}

ControlLineOutcome readControlSetting(const std::string &key, const std::string &value,
                                      int32_t lineNumber, SettingsParse &parse,
                                      std::string &problem)
{
    // Only a key beginning with exactly "pad " is a pad line; blanks around the action name after
    // it are trimmed.
    const bool pad = key.compare(0, 4, "pad ") == 0;
    const ControlAction action = actionNamed(pad ? trimmedName(key.substr(4)) : key);
    if (action < 0)
        return ControlLineUnknown;
    return pad ? readPadLine(action, value, parse, problem)
               : readKeysLine(action, value, lineNumber, parse, problem);
}

// The part's pad choices with the keys of the given lines, in their order.
static ControlBindings withKeyLines(const ControlBindings &read,
                                    const std::vector<ControlKeyLine> &lines)
{
    ControlBindings bindings = read;
    // Every key choice is cleared first, so only the listed lines' keys stand, applied through
    // chooseKeys in file order; pad choices carry over.
    for (ActionBinding &binding : bindings.actions) {
        binding.keysChosen = false;
        binding.keys.clear();
    }
    for (const ControlKeyLine &line : lines)
        chooseKeys(bindings, line.action, line.keys);
    return bindings;
}

std::vector<ControlLineRefusal> refuseLinesStrandingVitalActions(SettingsParse &parse)
{
    std::vector<ControlLineRefusal> refused;
    std::vector<ControlKeyLine> &lines = parse.controlKeyLinesTaken;
    ControlBindings bindings = withKeyLines(parse.controls, lines);
    // While a vital action is stranded, the latest accepted keys line is refused and the rest are
    // rebuilt, one line at a time, so a later line is refused before an earlier one is looked at.
    // The loop also ends when no lines are left, even if a vital action still has no key.
    for (ControlAction stranded = vitalActionWithoutKey(bindings); stranded >= 0 && !lines.empty();
         stranded = vitalActionWithoutKey(bindings)) {
        const ControlKeyLine &latest = lines.back();
        refused.push_back({latest.lineNumber, std::string(actionInfo(latest.action).name) + " = " +
                                                  shownValue(latest.value) + " would leave " +
                                                  actionInfo(stranded).name +
                                                  " with no key; the line is refused"});
        // Clearing the bit marks the action as having no keys line, as if the refused line had
        // never been read.
        parse.controlKeyLines &= ~(1u << latest.action);
        lines.pop_back();
        bindings = withKeyLines(parse.controls, lines);
    }
    // parse.controls takes the rebuilt bindings, with pad choices kept and refused key lines gone.
    parse.controls = bindings;
    return refused;
}
