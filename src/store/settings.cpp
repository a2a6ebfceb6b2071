// The player's remembered choices in a short text file: fullscreen, sound level, mute, blended
// frames (interpolation), the world's score server and whether to share with it, controls.
#include "store/store_local.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

Settings settings;
FileBytesWriter settingsFileWriter = writeAllBytes;

static constexpr mode_t CreatedFileMode = 0600; // a new file is the player's own
static constexpr size_t ShownValueLetters = 24; // of a bad value quoted on standard error
static constexpr const char *FileHeading =
    "# Zathrowe's settings. The game rewrites this file when they change.\n";
// A longer file is refused rather than cut, so that a save never drops the lines past the cut.
static constexpr SmallFileKind SettingsFileKind = {MaxSettingsFileBytes, false, "settings file"};

// A save on its way to the disk beside the game, with copies of all it needs: a disk that takes
// seconds over the fsyncs holds up the save, never the game. Shared by both sides until the
// save has said it is done.
struct SettingsSaveJob {
    std::string path;
    SmallFileSave save;
    std::mutex lock;
    std::condition_variable doneSignal;
    // Set by the game's thread when it must save now itself (at exit, or for the controls
    // screen): a save still trying for the folder's lock gives up at once.
    std::atomic<bool> giveUp{false};
    uint32_t changesSavedBefore = 0; // what the game had saved before this job began
    bool done = false;               // the rest is the outcome, set once done
    bool lockedOut = false;
    bool saved = false;
    std::string refusal;
    std::string why;
};

// What the game knows of its settings file. Built on first use, as the test programs' child
// processes load and save settings before main, and so before any global would be constructed.
struct SettingsFileRecord {
    std::string path;
    std::string whyNone;                   // why the path is empty
    std::string refusal;                   // see settingsFileRefusal()
    std::vector<std::string> foreignLines; // read, to be written back
    // Those of the "[controls]" part, likewise.
    std::vector<std::string> foreignControlLines;
    std::vector<std::string> foreignOnlineLines; // and of the "[online]" part
    bool notSavedSaid = false; // once per run: ten changes on a read-only disk, one line
    // Changes are counted rather than flagged, so that one made while a save runs is not lost.
    uint32_t changes = 0;
    uint32_t changesSaved = 0;               // as many as were made when the last save began
    uint32_t changesSeen = 0;                // by the last look of the main loop
    uint32_t changesSeenMs = 0;              // its clock then
    std::shared_ptr<SettingsSaveJob> saving; // the save under way, if any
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
static void finishRunningSave();

static void moveSettings(const SettingsFileRecord &moved)
{
    finishRunningSave();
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

// The bindings in force and how many times they were chosen. Made on first use, as the settings
// file's record is.
struct ControlsInForce {
    ControlBindings bindings;
    uint32_t generation = 0;
};

// Made on first use, so that no other file's start-up can see it unset.
static ControlsInForce &controlsInForce()
{
    static ControlsInForce controls;
    return controls;
}

const ControlBindings &controlBindings() { return controlsInForce().bindings; }

void chooseControls(const ControlBindings &chosen)
{
    controlsInForce().bindings = chosen;
    ++controlsInForce().generation;
}

uint32_t controlsGeneration() { return controlsInForce().generation; }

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
std::string shownValue(const std::string &value)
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
    // The controls' vital actions are judged after the part, so a problem may come late.
    if (parse.problemCount++ == 0 || lineNumber < parse.firstProblemLine) {
        parse.firstProblem = "line " + std::to_string(lineNumber) + ": " + problem;
        parse.firstProblemLine = lineNumber;
    }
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

// How a remembered choice is written: yes or no, a whole number of tenths from 0 to 10, a
// server's address, or ask, yes or no.
enum SettingKind { SettingYesNo, SettingTenths, SettingAddress, SettingShare };

// The remembered choices, in the order the game writes them.
enum SettingName : int32_t {
    SettingFullscreen,
    SettingVolume,
    SettingMuted,
    SettingInterpolation,
    SettingServer,
    SettingSharing,
    SettingNameCount
};

// The keys the game owns. A new remembered choice is a member of Settings, its SettingName and
// a row here.
struct SettingKey {
    const char *name = nullptr;
    SettingKind kind = SettingYesNo;
    SettingsPart part = PartTop;             // where the file holds it
    bool Settings::*flag = nullptr;          // SettingYesNo
    int32_t Settings::*tenths = nullptr;     // SettingTenths
    std::string Settings::*text = nullptr;   // SettingAddress
    ShareChoice Settings::*choice = nullptr; // SettingShare
};

static constexpr SettingKey settingKeys[SettingNameCount] = {
    {.name = "fullscreen", .kind = SettingYesNo, .flag = &Settings::fullscreen},
    {.name = "volume", .kind = SettingTenths, .tenths = &Settings::volumeTenths},
    {.name = "muted", .kind = SettingYesNo, .flag = &Settings::muted},
    {.name = "interpolation", .kind = SettingYesNo, .flag = &Settings::interpolation},
    {.name = "server", .kind = SettingAddress, .part = PartOnline, .text = &Settings::server},
    {.name = "share", .kind = SettingShare, .part = PartOnline, .choice = &Settings::share},
};
static_assert(std::all_of(std::begin(settingKeys), std::end(settingKeys),
                          [](const SettingKey &key) {
                              switch (key.kind) {
                              case SettingYesNo: return key.name && key.flag;
                              case SettingTenths: return key.name && key.tenths;
                              case SettingAddress: return key.name && key.text;
                              case SettingShare: return key.name && key.choice;
                              }
                              return false;
                          }),
              "settingKeys needs a row for every SettingName, each with its member");

static constexpr const char *shareChoiceNames[ShareChoiceCount] = {"ask", "yes", "no"};
static_assert(std::all_of(std::begin(shareChoiceNames), std::end(shareChoiceNames),
                          [](const char *name) { return name != nullptr; }),
              "shareChoiceNames needs a word for every ShareChoice");

const char *shareChoiceName(ShareChoice choice)
{
    return choice >= 0 && choice < ShareChoiceCount ? shareChoiceNames[choice] : "ask";
}

bool serverUrlAcceptable(const std::string &url)
{
    if (url.empty())
        return true;
    if (url.size() > MaxServerUrlBytes)
        return false;
    for (char letter : url)
        if (letter <= ' ' || letter > '~')
            return false;
    for (const char *scheme : {"http://", "https://"}) {
        const std::string start = scheme;
        if (url.compare(0, start.size(), start) == 0)
            return url.size() > start.size() && url[start.size()] != '/';
    }
    return false;
}

static const SettingKey *knownKey(const std::string &key, SettingsPart part)
{
    for (const SettingKey &known : settingKeys)
        if (known.part == part && key == known.name)
            return &known;
    return nullptr;
}

static bool parseShare(const std::string &value, ShareChoice &result)
{
    const std::string word = lowerCase(value);
    for (int32_t choice = 0; choice < ShareChoiceCount; ++choice)
        if (word == shareChoiceNames[choice]) {
            result = static_cast<ShareChoice>(choice);
            return true;
        }
    return false;
}

static bool parseSettingValue(const SettingKey &known, const std::string &value, Settings &chosen)
{
    switch (known.kind) {
    case SettingYesNo: return parseYesNo(value, chosen.*known.flag);
    case SettingTenths: return parseTenths(value, chosen.*known.tenths);
    case SettingShare: return parseShare(value, chosen.*known.choice);
    case SettingAddress:
        if (!serverUrlAcceptable(value))
            return false;
        chosen.*known.text = value;
        return true;
    }
    return false;
}

static std::string settingValueProblem(const SettingKey &known, const std::string &value)
{
    const char *range = " must be yes or no, not ";
    if (known.kind == SettingTenths)
        range = " must be a whole number from 0 to 10, not ";
    else if (known.kind == SettingAddress)
        range = " must be an http:// or https:// address, not ";
    else if (known.kind == SettingShare)
        range = " must be ask, yes or no, not ";
    return known.name + std::string(range) + shownValue(value);
}

static std::string settingValueText(const SettingKey &known, const Settings &chosen)
{
    switch (known.kind) {
    case SettingYesNo: return chosen.*known.flag ? "yes" : "no";
    case SettingTenths: return std::to_string(chosen.*known.tenths);
    case SettingAddress: return chosen.*known.text;
    case SettingShare: return shareChoiceName(chosen.*known.choice);
    }
    return "";
}

// A line of a part the game does not know, or one it does not write in its own part: kept as
// it stands unless its bytes are damaged.
static void keepForeignLine(const std::string &line, int32_t lineNumber, SettingsParse &parse,
                            std::vector<std::string> &kept)
{
    if (holdsControlCharacters(withoutCarriageReturn(line)))
        noteProblem(parse, lineNumber, shownValue(line) + " holds control characters");
    else
        kept.push_back(line);
}

// "[name]" starts a part. Only "[controls]" is the game's; the heading of any other is kept
// with the lines below it, all of them as they stand.
static bool readPartHeading(const std::string &line, int32_t lineNumber, SettingsParse &parse)
{
    const std::string content = trimmed(withoutCarriageReturn(line));
    if (content.size() < 2 || content.front() != '[' || content.back() != ']')
        return false;
    const std::string name = lowerCase(trimmed(content.substr(1, content.size() - 2)));
    if (name == ControlsPartName) {
        parse.part = PartControls;
        return true;
    }
    if (name == OnlinePartName) {
        parse.part = PartOnline;
        return true;
    }
    parse.part = PartOther;
    keepForeignLine(line, lineNumber, parse, parse.foreignLines);
    return true;
}

// Key names hold any character SDL names a key with, '#' and '=' among them, so in this part
// only a line that starts with '#' is a comment, and a line's value is all after its first '='.
// A "key = value" line's key in lower case and its value, both trimmed; false, with the problem
// noted, for a line of another form.
static bool splitKeyValue(const std::string &content, int32_t lineNumber, SettingsParse &parse,
                          std::string &key, std::string &value)
{
    const size_t equals = content.find('=');
    key = equals == std::string::npos ? "" : lowerCase(trimmed(content.substr(0, equals)));
    if (key.empty() || holdsControlCharacters(content)) {
        noteProblem(parse, lineNumber, shownValue(content) + " is not a \"key = value\" line");
        return false;
    }
    value = trimmed(content.substr(equals + 1));
    return true;
}

static void parseControlsLine(const std::string &line, int32_t lineNumber, SettingsParse &parse)
{
    const std::string content = trimmed(withoutCarriageReturn(line));
    if (content.empty() || content[0] == '#') {
        keepForeignLine(line, lineNumber, parse, parse.foreignControlLines);
        return;
    }
    std::string key, value;
    if (!splitKeyValue(content, lineNumber, parse, key, value))
        return;
    std::string problem;
    switch (readControlSetting(key, value, lineNumber, parse, problem)) {
    case ControlLineTaken: break;
    case ControlLineBad: noteProblem(parse, lineNumber, problem); break;
    case ControlLineUnknown: parse.foreignControlLines.push_back(line); break;
    }
}

// The game owns its heading and the lines of the keys it knows: it writes them itself. Every
// other line (comments, blank lines, keys of a later version) is kept as it stands, byte for
// byte, a '#' inside its value included.
static void parseSettingLine(const std::string &line, int32_t lineNumber, SettingsParse &parse)
{
    if (isFileHeading(line) || readPartHeading(line, lineNumber, parse))
        return;
    if (parse.part == PartOther) {
        keepForeignLine(line, lineNumber, parse, parse.foreignLines);
        return;
    }
    if (parse.part == PartControls) {
        parseControlsLine(line, lineNumber, parse);
        return;
    }
    std::vector<std::string> &kept =
        parse.part == PartOnline ? parse.foreignOnlineLines : parse.foreignLines;
    // Values never hold a '#', so one starts a comment wherever it stands.
    const std::string content = trimmed(line.substr(0, line.find('#')));
    if (content.empty()) {
        if (!holdsControlCharacters(withoutCarriageReturn(line)))
            kept.push_back(line);
        return;
    }
    std::string key, value;
    if (!splitKeyValue(content, lineNumber, parse, key, value))
        return;
    const SettingKey *known = knownKey(key, parse.part);
    if (!known) {
        if (holdsControlCharacters(withoutCarriageReturn(line)))
            noteProblem(parse, lineNumber, shownValue(line) + " holds control characters");
        else
            kept.push_back(line);
        return;
    }
    if (!parseSettingValue(*known, value, parse.settings))
        noteProblem(parse, lineNumber, settingValueProblem(*known, value));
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
    for (const ControlLineRefusal &refused : refuseLinesStrandingVitalActions(parse))
        noteProblem(parse, refused.lineNumber, refused.problem);
    return parse;
}

// The keys of one part, "key = value" a line.
static std::string keyLines(const Settings &chosen, SettingsPart part)
{
    std::string text;
    for (const SettingKey &known : settingKeys)
        if (known.part == part)
            text += known.name + std::string(" = ") + settingValueText(known, chosen) + "\n";
    return text;
}

// The "[online]" part, written only when it says something: a file of a player who never named
// a server stays as it was.
static std::string onlineText(const Settings &chosen, const std::vector<std::string> &kept)
{
    const Settings defaults;
    if (chosen.server == defaults.server && chosen.share == defaults.share && kept.empty())
        return "";
    std::string text = "[" + std::string(OnlinePartName) + "]\n" + keyLines(chosen, PartOnline);
    for (const std::string &line : kept)
        text += line + "\n";
    return text;
}

// The kept lines of the "[controls]" part that fit in `room` bytes along with the game's own.
static std::vector<std::string> controlLinesThatFit(const ControlBindings &controls,
                                                    const std::vector<std::string> &kept,
                                                    size_t room)
{
    std::vector<std::string> fitting;
    for (const std::string &line : kept) {
        fitting.push_back(line);
        if (controlsText(controls, fitting).size() > room) {
            fitting.pop_back();
            break;
        }
    }
    return fitting;
}

// The kept lines of the "[online]" part that fit in `room` bytes along with the game's own.
static std::vector<std::string>
onlineLinesThatFit(const Settings &chosen, const std::vector<std::string> &kept, size_t room)
{
    std::vector<std::string> fitting;
    for (const std::string &line : kept) {
        fitting.push_back(line);
        if (onlineText(chosen, fitting).size() > room) {
            fitting.pop_back();
            break;
        }
    }
    return fitting;
}

std::string settingsText(const Settings &chosen, const std::vector<std::string> &foreignLines,
                         size_t &linesKept, const ControlBindings &controls,
                         const std::vector<std::string> &foreignControlLines,
                         const std::vector<std::string> &foreignOnlineLines)
{
    std::string text = FileHeading + keyLines(chosen, PartTop);
    // The reader refuses a longer file: the lines that would make it so are left out, from the
    // first that does not fit on, so that what is kept stays in its order. The player's own
    // controls and online choices always fit: a few hundred bytes at most.
    const size_t ownParts = controlsText(controls, {}).size() + onlineText(chosen, {}).size();
    linesKept = 0;
    for (const std::string &line : foreignLines) {
        if (text.size() + line.size() + 1 + ownParts > MaxSettingsFileBytes)
            break;
        text += line + "\n";
        ++linesKept;
    }
    text += onlineText(chosen, onlineLinesThatFit(chosen, foreignOnlineLines,
                                                  MaxSettingsFileBytes - text.size() -
                                                      controlsText(controls, {}).size()));
    return text + controlsText(controls, controlLinesThatFit(controls, foreignControlLines,
                                                             MaxSettingsFileBytes - text.size()));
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
    finishRunningSave();
    SettingsFileRecord &file = settingsFile();
    settings = Settings{};
    chooseControls(ControlBindings{});
    file.foreignLines.clear();
    file.foreignControlLines.clear();
    file.foreignOnlineLines.clear();
    file.refusal.clear();
    const std::string &path = file.path;
    if (path.empty()) {
        warnSettingsNotSaved(file.whyNone);
        return;
    }
    const SmallFileReading reading = readSmallFile(path, SettingsFileKind);
    file.refusal = whyLeftAlone(reading, path);
    if (reading.state == SmallFileUnusable) {
        std::fprintf(stderr,
                     "zathrowe: settings: %s; playing with the defaults and leaving it as it is\n",
                     reading.why.c_str());
        file.notSavedSaid = true; // that line has said it all
        return;
    }
    const SettingsParse parse = parseSettingsText(reading.bytes, Settings{});
    settings = parse.settings;
    chooseControls(parse.controls);
    file.foreignLines = parse.foreignLines;
    file.foreignControlLines = parse.foreignControlLines;
    file.foreignOnlineLines = parse.foreignOnlineLines;
    if (parse.problemCount == 0)
        return;
    const std::string more =
        parse.problemCount > 1 ? " (and " + std::to_string(parse.problemCount - 1) + " more)" : "";
    std::fprintf(stderr,
                 "zathrowe: settings: %s %s%s; the defaults stand for what could not be read\n",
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

// What a save writes, taken on the game's thread; false, said once, when nothing may be saved.
static bool prepareSave(SmallFileSave &save)
{
    if (settingsPath().empty()) {
        warnSettingsNotSaved(settingsFile().whyNone);
        return false;
    }
    if (!settingsFileRefusal().empty()) {
        warnSettingsNotSaved(settingsFileRefusal());
        return false;
    }
    size_t linesKept = 0;
    save = {settingsText(settings, settingsFile().foreignLines, linesKept, controlBindings(),
                         settingsFile().foreignControlLines, settingsFile().foreignOnlineLines),
            CreatedFileMode, settingsFileWriter};
    dropLinesPastTheLimit(linesKept);
    return true;
}

static void noteSaveOutcome(bool saved, const std::string &refusal, const std::string &why)
{
    settingsFile().refusal = refusal;
    if (!saved)
        warnSettingsNotSaved(why);
}

static void runSaveJob(const std::shared_ptr<SettingsSaveJob> &job)
{
    std::string refusal, why;
    bool lockedOut = false;
    const bool saved = saveSmallFile(job->path, SettingsFileKind, job->save, refusal, why,
                                     LockWait{SavingThreadLockWaitMs, &job->giveUp}, &lockedOut);
    std::lock_guard<std::mutex> held(job->lock);
    job->lockedOut = !saved && (lockedOut || job->giveUp.load());
    job->saved = saved;
    job->refusal = refusal;
    job->why = why;
    job->done = true;
    job->doneSignal.notify_all();
}

// Takes in the outcome of the save under way once it is done; with `wait`, waits for it.
static void collectSave(bool wait)
{
    std::shared_ptr<SettingsSaveJob> job = settingsFile().saving;
    if (!job)
        return;
    std::unique_lock<std::mutex> held(job->lock);
    if (wait) {
        job->giveUp = true;
        job->doneSignal.wait(held, [&job] { return job->done; });
    }
    if (!job->done)
        return;
    settingsFile().saving.reset();
    // Turned away or given up while another program held the lock: what it had to save is saved
    // again, by the loop's next settled save or at exit, where a failure is said.
    if (job->lockedOut) {
        settingsFile().changesSaved = job->changesSavedBefore;
        return;
    }
    noteSaveOutcome(job->saved, job->refusal, job->why);
}

static void finishRunningSave() { collectSave(true); }

void saveSettings()
{
    finishRunningSave();
    SettingsFileRecord &file = settingsFile();
    const uint32_t savedBefore = file.changesSaved;
    file.changesSaved = file.changes;
    SmallFileSave save;
    if (!prepareSave(save))
        return;
    std::string refusal, why;
    bool lockedOut = false;
    const bool saved =
        saveSmallFile(file.path, SettingsFileKind, save, refusal, why, LockWait{}, &lockedOut);
    if (lockedOut)
        file.changesSaved = savedBefore; // still owed: the loop's next settled save tries again
    noteSaveOutcome(saved, refusal, why);
}

void markSettingsChanged() { ++settingsFile().changes; }

bool saveSettledSettings(uint32_t nowMs, DetachedRunner runDetached)
{
    collectSave(false);
    SettingsFileRecord &file = settingsFile();
    if (file.changes == file.changesSaved)
        return false;
    if (file.changes != file.changesSeen) {
        file.changesSeen = file.changes;
        file.changesSeenMs = nowMs;
        return false;
    }
    // Unsigned, so that the millisecond clock wrapping around changes nothing.
    if (static_cast<uint32_t>(nowMs - file.changesSeenMs) < SettingsSettleMs || file.saving)
        return false;
    auto job = std::make_shared<SettingsSaveJob>();
    job->changesSavedBefore = file.changesSaved;
    file.changesSaved = file.changes;
    if (!prepareSave(job->save))
        return false;
    job->path = file.path;
    file.saving = job;
    runDetached([job] { runSaveJob(job); });
    return true;
}

void saveChangedSettings()
{
    finishRunningSave();
    if (settingsFile().changes != settingsFile().changesSaved)
        saveSettings();
}
