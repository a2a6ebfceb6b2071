// Headless runner of the game's rules: drives whole games from a key script with no window,
// no sound and no textures, and prints the world after every K-th tick as one JSON line.
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"

// Every failure in this tool goes through fail, which exits with this code, so an unreadable file
// or exhausted random values also exit 2, not only bad arguments.
constexpr int UsageExit = 2;
constexpr const char *ToolName = "zathrowe-sim";
// A headless run has no window to keep responsive: it waits for its rows' replay files to be
// written, however slow the disk.
constexpr uint32_t RowFilesWaitMs = 60000;
constexpr const char *Usage = "usage: zathrowe-sim --ticks N [--every K] [--seed S | --random "
                              "FILE] [--script FILE] [--record FILE] | zathrowe-sim --help\n";

// A ticks value of -1 means --ticks was not given, which parseOptions rejects unless help was
// asked for. An every value of 1 prints a line after each tick. The seed of 1 is used whenever
// neither --seed nor --random is given.
struct SimOptions {
    long ticks = -1;
    long every = 1;
    bool seeded = false;
    uint32_t seed = 1;
    std::string randomPath;
    std::string scriptPath;
    std::string recordPath; // each game's replay, as the game records it (the last one wins)
    bool showHelp = false;
};

// readRandomValues fills scriptedValues once, and scriptedRandom consumes them in order through
// nextScriptedValue. cuesSinceLine gathers cue names until appendCues writes and clears them.
static std::vector<int32_t> scriptedValues;
static size_t nextScriptedValue = 0;
static std::vector<const char *> cuesSinceLine;

[[noreturn]] static void fail(const std::string &message)
{
    // Flushing first puts every JSON line already produced ahead of the error message when both
    // streams share one terminal or log.
    std::fflush(stdout);
    std::fprintf(stderr, "zathrowe-sim: %s\n", message.c_str());
    std::exit(UsageExit);
}

static std::string readFileOrFail(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

static SimOptions parseOptions(int argc, char **argv)
{
    SimOptions options;
    // Every flag but --help takes the next argument as its value. A repeated flag keeps its last
    // value, and a malformed or out-of-range number falls through to the bad-option message.
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help") {
            options.showHelp = true;
            continue;
        }
        // A trailing flag with no value, such as a final "--ticks", stops here before argv is read
        // past its end.
        if (i + 1 >= argc)
            fail("missing value after " + flag + "\n" + Usage);
        const std::string value = argv[++i];
        long number = 0;
        if (flag == "--ticks" && parseWholeNumber(value, 0, 2000000000L, number))
            options.ticks = number;
        else if (flag == "--every" && parseWholeNumber(value, 1, 2000000000L, number))
            options.every = number;
        else if (flag == "--seed" && parseWholeNumber(value, 0, 4294967295L, number)) {
            options.seeded = true;
            // The accepted range 0..4294967295 is exactly what the uint32_t cast can hold.
            options.seed = static_cast<uint32_t>(number);
        } else if (flag == "--random")
            options.randomPath = value;
        else if (flag == "--script")
            options.scriptPath = value;
        else if (flag == "--record")
            options.recordPath = value;
        else
            fail("bad option " + flag + " " + value + "\n" + Usage);
    }
    // The check is skipped for help, so "zathrowe-sim --help" alone succeeds. "--ticks 0" is
    // accepted and prints only the start-up state.
    if (options.ticks < 0 && !options.showHelp)
        fail(std::string("--ticks is required\n") + Usage);
    // Even an explicit "--seed 1" conflicts with --random, although 1 is the default seed.
    if (options.seeded && !options.randomPath.empty())
        fail("--seed and --random exclude each other");
    return options;
}

static std::vector<ScriptedKey> readScript(const std::string &path)
{
    std::vector<ScriptedKey> script;
    // Without --script, no key is ever sent, and the game runs on its own.
    if (path.empty())
        return script;
    std::string error;
    // The parser's error follows the path after a colon, for example "keys.txt:" followed by its
    // message.
    if (!parseKeyScript(readFileOrFail(path), script, error))
        fail(path + ":" + error);
    return script;
}

static void readRandomValues(const std::string &path)
{
    std::istringstream words(readFileOrFail(path));
    std::string word;
    long value = 0;
    // Values are whitespace-separated words. An empty file gives no values at all, so the very
    // first draw fails.
    while (words >> word) {
        if (!parseWholeNumber(word, 0, RandomMax, value))
            fail(path + ": not a value from 0 to 32767: " + word);
        scriptedValues.push_back(static_cast<int32_t>(value));
    }
}

static int32_t scriptedRandom()
{
    // With a file of three values, the fourth draw stops the run with "ran out after 3 draws" and
    // exit code 2.
    if (nextScriptedValue >= scriptedValues.size())
        fail("the random values ran out after " + std::to_string(scriptedValues.size()) + " draws");
    return scriptedValues[nextScriptedValue++];
}

// Each cue's name in the output, in the order of SoundCue.
constexpr const char *cueNames[SoundCueCount] = {"bite", "crash", "death",
                                                 "eat",  "dive",  "extra life"};
// Elements left without an initializer are null, so this rejects a cueNames shorter than
// SoundCueCount at compile time.
static_assert(std::all_of(std::begin(cueNames), std::end(cueNames),
                          [](const char *name) { return name != nullptr; }),
              "cueNames needs a name for every SoundCue");

static const char *cueName(SoundCue cue)
{
    // A cue outside the table prints as "unknown" instead of indexing past cueNames.
    return cue >= 0 && cue < SoundCueCount ? cueNames[cue] : "unknown";
}

// This is the sound sink's callback. With --every K, the cues of all K ticks pile up and appear
// together in the next printed line.
static void collectCue(SoundCue cue) { cuesSinceLine.push_back(cueName(cue)); }

// The state right after start-up, without the window, textures or sound.
static void startUp(const SimOptions &options)
{
    // The sink and the random source are installed before any tick can play a cue or draw a
    // number. The record path is passed on even when empty.
    world = worldAtProgramStart();
    soundSink = SoundSink{collectCue};
    if (!options.randomPath.empty()) {
        readRandomValues(options.randomPath);
        randomSource = scriptedRandom;
    } else {
        seedRandomGenerator(options.seed);
        randomSource = nextRandom;
    }
    recordGamesAlsoTo(options.recordPath);
}

// The format attribute lets the compiler check each call's arguments against its format string.
static void appendText(std::string &out, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

static void appendText(std::string &out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    // The first pass, with a null buffer, only measures the length. The second pass needs its own
    // va_copy because the first consumed args.
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const size_t start = out.size();
        // The extra byte holds vsnprintf's terminator, which the second resize trims off. For
        // example, "\"tick\":%ld," with 12 measures 10, writes into 11, and keeps 10.
        out.resize(start + static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[start], static_cast<size_t>(length) + 1, format, again);
        out.resize(start + static_cast<size_t>(length));
    }
    va_end(again);
}

// How one JSON field is read from memory and written.
enum FieldType { FieldFloat, FieldInt32, FieldUint32, FieldBool, FieldText, FieldPictures };

// Record fields use offset with a null address, and process-wide ones use address with offset 0.
// appendField chooses between them by whether it is given a record.
struct Field {
    const char *name;
    FieldType type;
    size_t offset;       // of a record's field: from the start of the record
    const void *address; // of a process-wide variable
};

// Each field named once, as the JSON calls it. (The formatter would break the macros apart.)
// clang-format off
#define ACTOR_FIELD(name, type) {#name, type, offsetof(Actor, name), nullptr}
#define EFFECT_FIELD(name, type) {#name, type, offsetof(Effect, name), nullptr}
// The # makes each JSON key the member's own name, and the address points into the single global
// world or scoreBook.
#define WORLD_FIELD(part, name, type) {#name, type, 0, &world.part.name}
#define BOOK_FIELD(name, type) {#name, type, 0, &scoreBook.name}
// clang-format on

// In the order the lines have always had, which the golden traces rely on.
static const Field actorFields[] = {
    ACTOR_FIELD(kind, FieldInt32),
    ACTOR_FIELD(x, FieldFloat),
    ACTOR_FIELD(y, FieldFloat),
    ACTOR_FIELD(width, FieldFloat),
    ACTOR_FIELD(height, FieldFloat),
    ACTOR_FIELD(vx, FieldFloat),
    ACTOR_FIELD(layer, FieldInt32),
    ACTOR_FIELD(drawWidth, FieldFloat),
    ACTOR_FIELD(drawHeight, FieldFloat),
    ACTOR_FIELD(grounded, FieldBool),
    {"frames", FieldPictures, 0, nullptr},
    ACTOR_FIELD(frameCount, FieldInt32),
    ACTOR_FIELD(animStep, FieldInt32),
    ACTOR_FIELD(stepDuration, FieldFloat),
    ACTOR_FIELD(stepTimer, FieldFloat),
    ACTOR_FIELD(animLength, FieldInt32),
};

static const Field effectFields[] = {
    EFFECT_FIELD(x, FieldFloat),          EFFECT_FIELD(y, FieldFloat),
    EFFECT_FIELD(age, FieldFloat),        EFFECT_FIELD(lifetime, FieldFloat),
    EFFECT_FIELD(startScale, FieldFloat), EFFECT_FIELD(endScale, FieldFloat),
    EFFECT_FIELD(kind, FieldInt32),       EFFECT_FIELD(points, FieldInt32),
};

static const Field worldFields[] = {
    WORLD_FIELD(run, gameState, FieldInt32),
    WORLD_FIELD(run, paused, FieldBool),
    WORLD_FIELD(game, score, FieldUint32),
    WORLD_FIELD(game, scoreText, FieldText),
    WORLD_FIELD(game, lives, FieldInt32),
    WORLD_FIELD(game, playerAlive, FieldBool),
    WORLD_FIELD(game, comboPoints, FieldInt32),
    WORLD_FIELD(game, comboTimer, FieldFloat),
    WORLD_FIELD(game, comboWindow, FieldFloat),
    WORLD_FIELD(game, extraLifeTimer, FieldFloat),
    WORLD_FIELD(game, invulnerableTimer, FieldFloat),
    WORLD_FIELD(game, diving, FieldBool),
    WORLD_FIELD(game, diveTimer, FieldFloat),
    WORLD_FIELD(game, secondTimer, FieldFloat),
    WORLD_FIELD(game, secondsPlayed, FieldUint32),
    WORLD_FIELD(game, gameOverTimer, FieldFloat),
    WORLD_FIELD(game, gameOverHandled, FieldBool),
    WORLD_FIELD(run, waterPhaseU, FieldFloat),
    WORLD_FIELD(run, waterPhaseV, FieldFloat),
    BOOK_FIELD(newEntryIndex, FieldInt32),
    BOOK_FIELD(nameLength, FieldInt32),
};

// An actor's pictures by name; one of no set has no variant either.
static void appendPictures(std::string &out, const Actor &actor)
{
    // A set outside the named range, on either side, is reported as "none" with variant -1.
    const bool none = actor.frameSet <= PicturesNone || actor.frameSet >= PictureSetCount;
    appendText(out, "\"frames\":\"%s\",\"variant\":%d",
               none ? "none" : pictureSetNames[actor.frameSet],
               none ? -1 : static_cast<int>(actor.frameVariant));
}

static void appendField(std::string &out, const Field &field, const uint8_t *record)
{
    // Callers must pair the tables correctly: worldFields with a null record, actorFields and
    // effectFields with one.
    const uint8_t *at =
        record ? record + field.offset : static_cast<const uint8_t *>(field.address);
    switch (field.type) {
    case FieldFloat:
        // Nine significant digits are enough to write any float so that it reads back to the same
        // value.
        appendText(out, "\"%s\":%.9g", field.name,
                   static_cast<double>(*reinterpret_cast<const float *>(at)));
        break;
    case FieldInt32:
        appendText(out, "\"%s\":%d", field.name, *reinterpret_cast<const int32_t *>(at));
        break;
    case FieldUint32:
        appendText(out, "\"%s\":%u", field.name, *reinterpret_cast<const uint32_t *>(at));
        break;
    case FieldBool:
        appendText(out, "\"%s\":%s", field.name,
                   *reinterpret_cast<const bool *>(at) ? "true" : "false");
        break;
    case FieldText:
        // A text field is a NUL-terminated char array at the variable's address, written between
        // quotes as it stands.
        appendText(out, "\"%s\":\"%s\"", field.name, reinterpret_cast<const char *>(at));
        break;
    // This case ignores offset and reads the whole Actor, so it only works in actorFields with a
    // record. It writes two keys, "frames" and "variant".
    case FieldPictures: appendPictures(out, *reinterpret_cast<const Actor *>(record)); break;
    }
}

// N is deduced from the array, so the tables need no separate count.
template <size_t N>
static void appendFields(std::string &out, const Field (&fields)[N], const void *record)
{
    for (size_t i = 0; i < N; ++i) {
        if (i > 0)
            out += ',';
        appendField(out, fields[i], static_cast<const uint8_t *>(record));
    }
}

static void appendActor(std::string &out, const Actor &actor)
{
    appendFields(out, actorFields, &actor);
}

// The active slots of a pool, each with its slot number first.
template <typename Record, size_t Slots, size_t N>
static void appendPool(std::string &out, const char *name, const Record (&pool)[Slots],
                       const Field (&fields)[N])
{
    // Inactive slots are skipped, so gaps stay visible through the numbers. With slots 0 and 3
    // active, the result is [{"slot":0,...},{"slot":3,...}].
    appendText(out, "\"%s\":[", name);
    bool first = true;
    for (size_t slot = 0; slot < Slots; ++slot) {
        if (!pool[slot].active)
            continue;
        out += first ? "{" : ",{";
        first = false;
        appendText(out, "\"slot\":%zu,", slot);
        appendFields(out, fields, &pool[slot]);
        out += '}';
    }
    out += ']';
}

// Names hold lower-case letters and 0xFF for a space; anything else can only come from a
// hand-made file and shows as '?', which keeps the line valid JSON.
static void appendHighScores(std::string &out)
{
    // Each row is written as [score,"name"], with a blank name as "".
    out += "\"highScores\":[";
    for (int row = 0; row < HighScoreRows; ++row) {
        const HighScoreEntry &entry = scoreBook.highScores.rows[row];
        appendText(out, "%s[%u,\"%s\"]", row ? "," : "", static_cast<unsigned>(entry.score),
                   nameAsText(entry, ' ').c_str());
    }
    out += ']';
}

static void appendCues(std::string &out)
{
    out += "\"cues\":[";
    for (size_t i = 0; i < cuesSinceLine.size(); ++i)
        appendText(out, "%s\"%s\"", i ? "," : "", cuesSinceLine[i]);
    out += ']';
    // Clearing here makes each cue appear in exactly one line.
    cuesSinceLine.clear();
}

static void printLine(long tick)
{
    // Keys come in a fixed order: tick, world fields, cues, player, objects, effects, highScores.
    // The line is built whole and written with one fwrite.
    std::string out = "{";
    appendText(out, "\"tick\":%ld,", tick);
    appendFields(out, worldFields, nullptr);
    out += ',';
    appendCues(out);
    out += ",\"player\":{";
    appendActor(out, world.game.player);
    out += "},";
    appendPool(out, "objects", world.run.riverObjects, actorFields);
    out += ',';
    appendPool(out, "effects", world.run.effects, effectFields);
    out += ',';
    appendHighScores(out);
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// As in the main loop, the world stands still while a game is paused; the slot of the tick
// passes all the same.
static void runTick()
{
    // A paused tick still counts toward --ticks and --every, and it still takes its scripted keys.
    if (!gameFrozen())
        simulationTick();
}

int main(int argc, char **argv)
{
    const SimOptions options = parseOptions(argc, argv);
    if (options.showHelp) {
        std::fputs(Usage, stdout);
        return finishStandardOutput(ToolName, 0);
    }
    // The script is read before startUp, so a bad script ends the run before any random file is
    // read or recording is set up.
    const std::vector<ScriptedKey> events = readScript(options.scriptPath);
    startUp(options);
    // With no ticks there is nothing to finish recording, so only the start-up state is printed,
    // as tick 0.
    if (options.ticks == 0) {
        printLine(0);
        return finishStandardOutput(ToolName, 0);
    }
    size_t nextEvent = 0;
    for (long tick = 1; tick <= options.ticks; ++tick) {
        // Every event due by this tick is sent in script order, including ticks of 0 or less
        // before the first step. Only a leading run is taken, so an event listed after a
        // later-ticked one waits for it.
        for (; nextEvent < events.size() && events[nextEvent].tick <= tick; ++nextEvent)
            sendScriptedKey(events[nextEvent]);
        // Quit is checked after the keys but before the step, so the last line shows tick-1, the
        // last state that was simulated.
        if (world.run.quitRequested) {
            printLine(tick - 1);
            finishRecording(ReplayEndClosed);
            finishReplayFileWork(RowFilesWaitMs);
            return finishStandardOutput(ToolName, 0);
        }
        runTick();
        // The final tick is always printed. For example, --ticks 10 --every 4 prints ticks 4, 8
        // and 10.
        if (tick % options.every == 0 || tick == options.ticks)
            printLine(tick);
    }
    finishRecording(ReplayEndClosed); // a game still running when the ticks run out
    // This is the same closing order as on quit: the recording ends first, then the run waits up
    // to RowFilesWaitMs for the replay files.
    finishReplayFileWork(RowFilesWaitMs);
    return finishStandardOutput(ToolName, 0);
}
