// The player's remembered choices: fullscreen, the sound level and mute, in a short text file.
#include "store/store_local.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

Settings settings;

static constexpr mode_t CreatedFileMode = 0600;   // a new file is the player's own
static constexpr size_t ShownValueLetters = 24;   // of a bad value quoted on standard error
static constexpr const char *FileHeading = "# Zathrowe's settings. The game rewrites this file when they change.\n";
// A longer file is refused rather than cut, so that a save never drops the lines past the cut.
static constexpr SmallFileKind SettingsFileKind = {MaxSettingsFileBytes, false, "settings file"};

// What the game knows of its settings file. Built on first use, as the test programs' child
// processes load and save settings before main, and so before any global would be constructed.
struct SettingsFileRecord {
    std::string path;
    std::string whyNone;                  // why the path is empty
    std::string refusal;                  // see settingsFileRefusal()
    std::vector<std::string> foreignLines; // read, to be written back
    bool notSavedSaid = false;            // once per run: ten changes on a read-only disk, one line
};

static SettingsFileRecord recordFromEnvironment()
{
    SettingsFileRecord record;
    record.path = chooseSettingsPath(record.whyNone);
    return record;
}

// Chosen on first use rather than at program start, so that the environment is read only once
// the command line has been dealt with.
static SettingsFileRecord &settingsFile()
{
    static SettingsFileRecord record = recordFromEnvironment();
    return record;
}

std::string chooseSettingsPath(std::string &why)
{
    const std::string folder = userFolder("XDG_CONFIG_HOME", ".config", why);
    return folder.empty() ? "" : folder + "/" + SettingsFileName;
}

const std::string &settingsPath() { return settingsFile().path; }

// The warning said stays said: the new place is as much this run's as the old one.
static void moveSettings(const SettingsFileRecord &moved)
{
    const bool said = settingsFile().notSavedSaid;
    settingsFile() = moved;
    settingsFile().notSavedSaid = said;
}

void setSettingsPath(const std::string &path)
{
    SettingsFileRecord record;
    record.path = path;
    record.whyNone = path.empty() ? "no settings file was given" : "";
    moveSettings(record);
}

void chooseSettingsFileFromEnvironment() { moveSettings(recordFromEnvironment()); }

const std::string &settingsFileRefusal() { return settingsFile().refusal; }

// ---- the text -----------------------------------------------------------------------------------

static std::string trimmed(const std::string &text)
{
    const char *blanks = " \t\r\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

static std::string lowerCase(std::string text)
{
    for (char &letter : text)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return text;
}

// A damaged file may hold anything; what reaches the terminal is short and printable.
static std::string shownValue(const std::string &value)
{
    std::string shown;
    for (char letter : value.substr(0, ShownValueLetters))
        shown += std::isprint(static_cast<unsigned char>(letter)) ? letter : '?';
    return "\"" + shown + (value.size() > ShownValueLetters ? "...\"" : "\"");
}

static bool parseYesNo(const std::string &value, bool &result)
{
    const std::string word = lowerCase(value);
    if (word != "yes" && word != "no")
        return false;
    result = word == "yes";
    return true;
}

static bool parseTenths(const std::string &value, int32_t &result)
{
    if (value.empty() || value.size() > 3)
        return false;
    int32_t tenths = 0;
    for (char digit : value) {
        if (digit < '0' || digit > '9')
            return false;
        tenths = tenths * 10 + (digit - '0');
    }
    if (tenths > MaxVolumeTenths)
        return false;
    result = tenths;
    return true;
}

static void noteProblem(SettingsParse &parse, int32_t lineNumber, const std::string &problem)
{
    if (parse.problemCount++ == 0)
        parse.firstProblem = "line " + std::to_string(lineNumber) + ": " + problem;
}

// No one types a control character into a text file: one there means the bytes are damaged, and
// such a line is not kept for a later version either.
static bool holdsControlCharacters(const std::string &text)
{
    for (char letter : text)
        if ((static_cast<unsigned char>(letter) < ' ' && letter != '\t') || letter == '\x7f')
            return true;
    return false;
}

// The line without the carriage return a file saved on Windows ends it with.
static std::string withoutCarriageReturn(const std::string &line)
{
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

static bool isFileHeading(const std::string &line)
{
    return withoutCarriageReturn(line) + "\n" == FileHeading;
}

static bool isKnownKey(const std::string &key) { return key == "fullscreen" || key == "muted" || key == "volume"; }

// The game owns its heading and the lines of the keys it knows: it writes them itself. Every
// other line (comments, blank lines, keys of a later version) is kept as it stands, byte for
// byte, a '#' inside its value included.
static void parseSettingLine(const std::string &line, int32_t lineNumber, SettingsParse &parse)
{
    if (isFileHeading(line))
        return;
    // Values never hold a '#', so one starts a comment wherever it stands.
    const std::string content = trimmed(line.substr(0, line.find('#')));
    if (content.empty()) {
        if (!holdsControlCharacters(withoutCarriageReturn(line)))
            parse.foreignLines.push_back(line);
        return;
    }
    const size_t equals = content.find('=');
    const std::string key = equals == std::string::npos ? "" : lowerCase(trimmed(content.substr(0, equals)));
    if (key.empty() || holdsControlCharacters(content)) {
        noteProblem(parse, lineNumber, shownValue(content) + " is not a \"key = value\" line");
        return;
    }
    if (!isKnownKey(key)) {
        if (holdsControlCharacters(withoutCarriageReturn(line)))
            noteProblem(parse, lineNumber, shownValue(line) + " holds control characters");
        else
            parse.foreignLines.push_back(line);
        return;
    }
    const std::string value = trimmed(content.substr(equals + 1));
    Settings &chosen = parse.settings;
    if (key == "fullscreen" && !parseYesNo(value, chosen.fullscreen))
        noteProblem(parse, lineNumber, "fullscreen must be yes or no, not " + shownValue(value));
    else if (key == "muted" && !parseYesNo(value, chosen.muted))
        noteProblem(parse, lineNumber, "muted must be yes or no, not " + shownValue(value));
    else if (key == "volume" && !parseTenths(value, chosen.volumeTenths))
        noteProblem(parse, lineNumber, "volume must be a whole number from 0 to 10, not " + shownValue(value));
}

SettingsParse parseSettingsText(const std::string &text, const Settings &base)
{
    SettingsParse parse;
    parse.settings = base;
    int32_t lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        parseSettingLine(text.substr(start, end - start), ++lineNumber, parse);
        start = end + 1;
    }
    return parse;
}

static const char *yesNo(bool value) { return value ? "yes" : "no"; }

std::string settingsText(const Settings &chosen, const std::vector<std::string> &foreignLines, size_t &linesKept)
{
    std::string text = FileHeading;
    text += std::string("fullscreen = ") + yesNo(chosen.fullscreen) + "\n";
    text += "volume = " + std::to_string(chosen.volumeTenths) + "\n";
    text += std::string("muted = ") + yesNo(chosen.muted) + "\n";
    // The reader refuses a longer file: the lines that would make it so are left out, from the
    // first that does not fit on, so that what is kept stays in its order.
    linesKept = 0;
    for (const std::string &line : foreignLines) {
        if (text.size() + line.size() + 1 > MaxSettingsFileBytes)
            break;
        text += line + "\n";
        ++linesKept;
    }
    return text;
}

// ---- the file -----------------------------------------------------------------------------------

static void warnSettingsNotSaved(const std::string &why)
{
    if (settingsFile().notSavedSaid)
        return;
    settingsFile().notSavedSaid = true;
    std::fprintf(stderr, "zathrowe: settings: not saved: %s\n", why.c_str());
}

void loadSettings()
{
    SettingsFileRecord &file = settingsFile();
    settings = Settings{};
    file.foreignLines.clear();
    file.refusal.clear();
    const std::string &path = file.path;
    if (path.empty()) {
        warnSettingsNotSaved(file.whyNone);
        return;
    }
    const SmallFileReading reading = readSmallFile(path, SettingsFileKind);
    file.refusal = whyLeftAlone(reading, path);
    if (reading.state == SmallFileUnusable) {
        std::fprintf(stderr, "zathrowe: settings: %s; playing with the defaults and leaving it as it is\n",
                     reading.why.c_str());
        file.notSavedSaid = true; // that line has said it all
        return;
    }
    const SettingsParse parse = parseSettingsText(reading.bytes, Settings{});
    settings = parse.settings;
    file.foreignLines = parse.foreignLines;
    if (parse.problemCount == 0)
        return;
    const std::string more =
        parse.problemCount > 1 ? " (and " + std::to_string(parse.problemCount - 1) + " more)" : "";
    std::fprintf(stderr, "zathrowe: settings: %s %s%s; the defaults stand for what could not be read\n",
                 path.c_str(), parse.firstProblem.c_str(), more.c_str());
}

// The lines left out to keep the file within what the reader takes are gone for good: they are
// dropped from memory too, so that the player is told once, not at every save.
static void dropLinesPastTheLimit(size_t linesKept)
{
    std::vector<std::string> &lines = settingsFile().foreignLines;
    if (linesKept == lines.size())
        return;
    std::fprintf(stderr,
                 "zathrowe: settings: %zu of the lines this version does not know left out of %s, "
                 "which may hold no more than %llu bytes\n",
                 lines.size() - linesKept, settingsPath().c_str(),
                 static_cast<unsigned long long>(MaxSettingsFileBytes));
    lines.resize(linesKept);
}

void saveSettings()
{
    if (settingsPath().empty()) {
        warnSettingsNotSaved(settingsFile().whyNone);
        return;
    }
    if (!settingsFileRefusal().empty()) {
        warnSettingsNotSaved(settingsFileRefusal());
        return;
    }
    size_t linesKept = 0;
    const SmallFileSave save = {settingsText(settings, settingsFile().foreignLines, linesKept), CreatedFileMode,
                                writeAllBytes};
    dropLinesPastTheLimit(linesKept);
    std::string why;
    if (!saveSmallFile(settingsPath(), SettingsFileKind, save, settingsFile().refusal, why))
        warnSettingsNotSaved(why);
}
