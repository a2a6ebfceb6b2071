// The player's remembered choices: fullscreen, the sound level and mute, in a short text file.
#include "store/store.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Settings settings;

static constexpr mode_t CreatedFileMode = 0600;   // a new file is the player's own
static constexpr mode_t CreatedFolderMode = 0700; // and so is a folder made for it
static constexpr mode_t PermissionBits = 0777;    // all a replaced file passes on to the new one
static constexpr size_t ShownValueLetters = 24;   // of a bad value quoted on standard error
static constexpr const char *TempFileSuffix = ".XXXXXX";
static constexpr const char *FileHeading = "# Zathrowe's settings. The game rewrites this file when they change.\n";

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

static void parseSettingLine(const std::string &line, int32_t lineNumber, SettingsParse &parse)
{
    // Values never hold a '#', so one starts a comment wherever it stands.
    const std::string content = trimmed(line.substr(0, line.find('#')));
    if (content.empty())
        return;
    const size_t equals = content.find('=');
    const std::string key = equals == std::string::npos ? "" : lowerCase(trimmed(content.substr(0, equals)));
    if (key.empty() || holdsControlCharacters(content)) {
        noteProblem(parse, lineNumber, shownValue(content) + " is not a \"key = value\" line");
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
    else if (key != "fullscreen" && key != "muted" && key != "volume")
        parse.foreignLines.push_back(content);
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

std::string settingsText(const Settings &chosen, const std::vector<std::string> &foreignLines)
{
    std::string text = FileHeading;
    text += std::string("fullscreen = ") + yesNo(chosen.fullscreen) + "\n";
    text += "volume = " + std::to_string(chosen.volumeTenths) + "\n";
    text += std::string("muted = ") + yesNo(chosen.muted) + "\n";
    for (const std::string &line : foreignLines)
        text += line + "\n";
    return text;
}

// ---- reading the file ---------------------------------------------------------------------------

enum SettingsFileState { SettingsFileAbsent, SettingsFileRead, SettingsFileUnusable };

struct SettingsFileReading {
    SettingsFileState state = SettingsFileAbsent;
    std::string why; // SettingsFileUnusable: the file and what is wrong with it
    std::string text;
    mode_t mode = 0; // SettingsFileRead: the permission bits
};

static SettingsFileReading unusableFile(const std::string &why)
{
    SettingsFileReading reading;
    reading.state = SettingsFileUnusable;
    reading.why = why;
    return reading;
}

static SettingsFileReading unreadableFile(const std::string &path, int error)
{
    return unusableFile("cannot read " + path + ": " + std::strerror(error));
}

static const char *kindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

static SettingsFileReading unsuitableFile(const std::string &path, const struct stat &info)
{
    if (!S_ISREG(info.st_mode))
        return unusableFile(path + " is not a regular file but " + kindOfFile(info.st_mode));
    return unusableFile(path + " is larger than " + std::to_string(MaxSettingsFileBytes) + " bytes");
}

static bool suitable(const struct stat &info)
{
    return S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) <= MaxSettingsFileBytes;
}

// Up to one byte past the limit, so that a file grown since fstat still shows as too large.
static bool readText(int fd, std::string &text)
{
    char chunk[4096];
    while (text.size() <= MaxSettingsFileBytes) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        text.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

// Looked at before it is opened, so that a FIFO or a device is refused without opening it; the
// open cannot block either, should something else be put there in between.
static SettingsFileReading readSettingsFile(const std::string &path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? SettingsFileReading{} : unreadableFile(path, errno);
    if (!suitable(info))
        return unsuitableFile(path, info);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? SettingsFileReading{} : unreadableFile(path, errno);
    if (fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        return unreadableFile(path, error);
    }
    if (!suitable(info)) {
        close(fd);
        return unsuitableFile(path, info);
    }
    SettingsFileReading reading;
    const bool read = readText(fd, reading.text);
    const int error = errno;
    close(fd);
    if (!read)
        return unreadableFile(path, error);
    if (reading.text.size() > MaxSettingsFileBytes)
        return unsuitableFile(path, info);
    reading.state = SettingsFileRead;
    reading.mode = info.st_mode & 07777;
    return reading;
}

// A file its owner made read-only holds the settings they want kept, whatever the game changes.
static std::string whyLeftAlone(const SettingsFileReading &reading, const std::string &path)
{
    if (reading.state == SettingsFileUnusable)
        return reading.why;
    if (reading.state == SettingsFileRead && (reading.mode & S_IWUSR) == 0)
        return path + " is read-only";
    return "";
}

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
    const SettingsFileReading reading = readSettingsFile(path);
    file.refusal = whyLeftAlone(reading, path);
    if (reading.state == SettingsFileUnusable) {
        std::fprintf(stderr, "zathrowe: settings: %s; playing with the defaults and leaving it as it is\n",
                     reading.why.c_str());
        file.notSavedSaid = true; // that line has said it all
        return;
    }
    const SettingsParse parse = parseSettingsText(reading.text, Settings{});
    settings = parse.settings;
    file.foreignLines = parse.foreignLines;
    if (parse.problemCount == 0)
        return;
    const std::string more =
        parse.problemCount > 1 ? " (and " + std::to_string(parse.problemCount - 1) + " more)" : "";
    std::fprintf(stderr, "zathrowe: settings: %s %s%s; the defaults stand for what could not be read\n",
                 path.c_str(), parse.firstProblem.c_str(), more.c_str());
}

// ---- writing the file ---------------------------------------------------------------------------

static std::string folderOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

static std::string errorText(const std::string &what) { return what + ": " + std::strerror(errno); }

// Players keep their settings in a dotfiles folder and link to them: the save replaces the file
// the link leads to and keeps the link.
static std::string fileBehindLinks(const std::string &path)
{
    char *real = realpath(path.c_str(), nullptr);
    if (!real)
        return path; // nothing there yet, or a dangling link: the save makes the file here
    const std::string target = real;
    std::free(real);
    return target;
}

// Every missing folder on the way, so that the per-user folder appears on the first save.
static bool makeFolders(const std::string &folder, std::string &why)
{
    struct stat info;
    if (stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    size_t end = folder.find('/', 1);
    for (;;) {
        const std::string part = folder.substr(0, end);
        if (mkdir(part.c_str(), CreatedFolderMode) != 0 && errno != EEXIST) {
            why = errorText("cannot make the folder " + part);
            return false;
        }
        if (end == std::string::npos)
            return true;
        end = folder.find('/', end + 1);
    }
}

static bool writeAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Written beside the old file and renamed over it, so that a full disk or a crash halfway
// leaves the previous settings intact instead of an emptied file.
static bool replaceAtomically(const std::string &target, const std::string &text, mode_t mode, std::string &why)
{
    std::string tempPath = target + TempFileSuffix;
    const int fd = mkostemp(tempPath.data(), O_CLOEXEC);
    if (fd < 0) {
        why = errorText("cannot make a temporary file in " + folderOf(target));
        return false;
    }
    // fchmod rather than the mode of the open, which the umask would cut down.
    errno = 0;
    const bool written = fchmod(fd, mode) == 0 && writeAll(fd, text) && fsync(fd) == 0;
    if (!written)
        why = errno != 0 ? errorText("cannot write " + tempPath) : "cannot write " + tempPath;
    const bool closed = close(fd) == 0;
    if (written && !closed)
        why = errorText("cannot write " + tempPath);
    if (!written || !closed || rename(tempPath.c_str(), target.c_str()) != 0) {
        if (written && closed)
            why = errorText("cannot replace " + target);
        unlink(tempPath.c_str());
        return false;
    }
    // The rename must reach the disk too, or a power cut could bring the old file back.
    const int folderFd = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

static bool writeSettingsFile(std::string &why)
{
    const std::string target = fileBehindLinks(settingsPath());
    // Looked at again: what is there now may not be what the last load found.
    const SettingsFileReading existing = readSettingsFile(target);
    settingsFile().refusal = whyLeftAlone(existing, target);
    if (!settingsFile().refusal.empty()) {
        why = settingsFile().refusal;
        return false;
    }
    const mode_t mode = existing.state == SettingsFileRead ? (existing.mode & PermissionBits) : CreatedFileMode;
    if (!makeFolders(folderOf(target), why))
        return false;
    return replaceAtomically(target, settingsText(settings, settingsFile().foreignLines), mode, why);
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
    std::string why;
    if (!writeSettingsFile(why))
        warnSettingsNotSaved(why);
}
