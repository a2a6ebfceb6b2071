// Headless runner of the game's rules: drives whole games from a key script with no window,
// no sound and no textures, and prints the world after every K-th tick as one JSON line.
#include <SDL/SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "audio/audio.h"
#include "game/game.h"
#include "render/render.h"
#include "store/store.h"

constexpr int UsageExit = 2;
constexpr const char *Usage =
    "usage: zathrowe-sim --ticks N [--every K] [--seed S | --random FILE] [--script FILE]\n";

struct SimOptions {
    long ticks = -1;
    long every = 1;
    bool seeded = false;
    uint32_t seed = 1;
    std::string randomPath;
    std::string scriptPath;
};

enum ScriptAction { ActionDown, ActionUp, ActionQuit };

struct ScriptEvent {
    long tick;
    ScriptAction action;
    SDLKey sym;
    SDLMod extraMod; // modifiers held only for this key, as with Alt+F4
};

struct NamedKey {
    const char *name;
    SDLKey sym;
    SDLMod extraMod;
};

const NamedKey namedKeys[] = {
    {"up", SDLK_UP, KMOD_NONE},         {"down", SDLK_DOWN, KMOD_NONE},
    {"left", SDLK_LEFT, KMOD_NONE},     {"right", SDLK_RIGHT, KMOD_NONE},
    {"rctrl", SDLK_RCTRL, KMOD_NONE},   {"return", SDLK_RETURN, KMOD_NONE},
    {"escape", SDLK_ESCAPE, KMOD_NONE}, {"pause", SDLK_PAUSE, KMOD_NONE},
    {"space", SDLK_SPACE, KMOD_NONE},   {"backspace", SDLK_BACKSPACE, KMOD_NONE},
    {"f4", SDLK_F4, KMOD_NONE},         {"f4+lalt", SDLK_F4, KMOD_LALT},
    {"f4+ralt", SDLK_F4, KMOD_RALT},
};

struct FrameSetName {
    const TextureName *first;
    int count;
    const char *name;
};

// The frame sets are distinct arrays even when every texture name is 0, so the address tells
// which one an actor shows.
const FrameSetName frameSetNames[] = {
    {crocoFrames, 5, "croco"},     {crocoRedFrames, 5, "crocoRed"}, {piranhaFrames, 3, "piranha"},
    {stoneFrames, 3, "stone"},     {trunkFrames, 3, "trunk"},
};

static std::vector<int32_t> scriptedValues;
static size_t nextScriptedValue = 0;
static std::vector<const char *> cuesSinceLine;

[[noreturn]] static void fail(const std::string &message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "zathrowe-sim: %s\n", message.c_str());
    std::exit(UsageExit);
}

static bool parseLong(const std::string &text, long low, long high, long &value)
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
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc)
            fail("missing value after " + flag + "\n" + Usage);
        const std::string value = argv[++i];
        long number = 0;
        if (flag == "--ticks" && parseLong(value, 0, 2000000000L, number))
            options.ticks = number;
        else if (flag == "--every" && parseLong(value, 1, 2000000000L, number))
            options.every = number;
        else if (flag == "--seed" && parseLong(value, 0, 4294967295L, number)) {
            options.seeded = true;
            options.seed = static_cast<uint32_t>(number);
        } else if (flag == "--random")
            options.randomPath = value;
        else if (flag == "--script")
            options.scriptPath = value;
        else
            fail("bad option " + flag + " " + value + "\n" + Usage);
    }
    if (options.ticks < 0)
        fail(std::string("--ticks is required\n") + Usage);
    if (options.seeded && !options.randomPath.empty())
        fail("--seed and --random exclude each other");
    return options;
}

static bool keyByName(const std::string &name, SDLKey &sym, SDLMod &extraMod)
{
    for (const NamedKey &key : namedKeys) {
        if (name == key.name) {
            sym = key.sym;
            extraMod = key.extraMod;
            return true;
        }
    }
    extraMod = KMOD_NONE;
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
        sym = static_cast<SDLKey>(SDLK_a + (name[0] - 'a'));
        return true;
    }
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
        sym = static_cast<SDLKey>(SDLK_0 + (name[0] - '0'));
        return true;
    }
    return false;
}

static bool parseScriptLine(const std::string &line, ScriptEvent &event)
{
    std::istringstream words(line);
    std::string tickText, action, key, extra;
    words >> tickText >> action;
    if (!parseLong(tickText, 1, 2000000000L, event.tick))
        return false;
    event.sym = SDLK_UNKNOWN;
    event.extraMod = KMOD_NONE;
    if (action == "quit") {
        event.action = ActionQuit;
        return !(words >> extra);
    }
    if (action != "down" && action != "up")
        return false;
    event.action = action == "down" ? ActionDown : ActionUp;
    if (!(words >> key) || (words >> extra))
        return false;
    return keyByName(key, event.sym, event.extraMod);
}

// Events of one tick keep their file order; ticks may appear in any order in the file.
static std::vector<ScriptEvent> readScript(const std::string &path)
{
    std::vector<ScriptEvent> events;
    if (path.empty())
        return events;
    std::istringstream lines(readFileOrFail(path));
    std::string line;
    long number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        ScriptEvent event;
        if (!parseScriptLine(line, event))
            fail(path + ":" + std::to_string(number) + ": bad line: " + line);
        events.push_back(event);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent &a, const ScriptEvent &b) { return a.tick < b.tick; });
    return events;
}

static void readRandomValues(const std::string &path)
{
    std::istringstream words(readFileOrFail(path));
    std::string word;
    long value = 0;
    while (words >> word) {
        if (!parseLong(word, 0, RandomMax, value))
            fail(path + ": not a value from 0 to 32767: " + word);
        scriptedValues.push_back(static_cast<int32_t>(value));
    }
}

static int32_t scriptedRandom()
{
    if (nextScriptedValue >= scriptedValues.size())
        fail("the random values ran out after " + std::to_string(scriptedValues.size()) + " draws");
    return scriptedValues[nextScriptedValue++];
}

static const char *cueName(SoundCue cue)
{
    switch (cue) {
    case CueBite: return "bite";
    case CueCrash: return "crash";
    case CueDeath: return "death";
    case CueEat: return "eat";
    case CueDive: return "dive";
    }
    return "unknown";
}

static void collectCue(SoundCue cue) { cuesSinceLine.push_back(cueName(cue)); }

// The state right after start-up, without the window, textures or sound.
static void startUp(const SimOptions &options)
{
    createWorldPools();
    setupPlayer();
    cueObserver = collectCue;
    if (!options.randomPath.empty()) {
        readRandomValues(options.randomPath);
        randomSource = scriptedRandom;
    } else {
        seedRandomGenerator(options.seed);
        randomSource = nextRandom;
    }
}

static SDLMod heldModifiers = KMOD_NONE;

// Right Ctrl is the one modifier the keys can hold; SDL reports it in the key's own events.
static void trackModifiers(const ScriptEvent &event)
{
    if (event.sym != SDLK_RCTRL)
        return;
    if (event.action == ActionDown)
        heldModifiers = static_cast<SDLMod>(heldModifiers | KMOD_RCTRL);
    else
        heldModifiers = static_cast<SDLMod>(heldModifiers & ~KMOD_RCTRL);
}

static void sendEvent(const ScriptEvent &scripted)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    if (scripted.action == ActionQuit) {
        event.type = SDL_QUIT;
        handleEvent(event);
        return;
    }
    trackModifiers(scripted);
    const bool down = scripted.action == ActionDown;
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = scripted.sym;
    event.key.keysym.mod = static_cast<SDLMod>(heldModifiers | scripted.extraMod);
    handleEvent(event);
}

static void appendText(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));

static void appendText(std::string &out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        const size_t start = out.size();
        out.resize(start + static_cast<size_t>(length) + 1);
        std::vsnprintf(&out[start], static_cast<size_t>(length) + 1, format, again);
        out.resize(start + static_cast<size_t>(length));
    }
    va_end(again);
}

static void appendFloat(std::string &out, const char *name, float value)
{
    appendText(out, "\"%s\":%.9g", name, static_cast<double>(value));
}

static void appendInt(std::string &out, const char *name, long long value)
{
    appendText(out, "\"%s\":%lld", name, value);
}

static void appendBool(std::string &out, const char *name, bool value)
{
    appendText(out, "\"%s\":%s", name, value ? "true" : "false");
}

static void appendFrames(std::string &out, const TextureName *frameSet)
{
    for (const FrameSetName &set : frameSetNames) {
        for (int variant = 0; variant < set.count; ++variant) {
            if (frameSet == set.first + variant) {
                appendText(out, "\"frames\":\"%s\",\"variant\":%d", set.name, variant);
                return;
            }
        }
    }
    out += "\"frames\":\"none\",\"variant\":-1";
}

static void appendActor(std::string &out, const Actor &actor)
{
    appendInt(out, "kind", actor.kind);
    out += ',';
    appendFloat(out, "x", actor.x);
    out += ',';
    appendFloat(out, "y", actor.y);
    out += ',';
    appendFloat(out, "width", actor.width);
    out += ',';
    appendFloat(out, "height", actor.height);
    out += ',';
    appendFloat(out, "vx", actor.vx);
    out += ',';
    appendInt(out, "layer", actor.layer);
    out += ',';
    appendFloat(out, "drawWidth", actor.drawWidth);
    out += ',';
    appendFloat(out, "drawHeight", actor.drawHeight);
    out += ',';
    appendBool(out, "grounded", actor.grounded);
    out += ',';
    appendFrames(out, actor.frameSet);
    out += ',';
    appendInt(out, "frameCount", actor.frameCount);
    out += ',';
    appendInt(out, "animStep", actor.animStep);
    out += ',';
    appendFloat(out, "stepDuration", actor.stepDuration);
    out += ',';
    appendFloat(out, "stepTimer", actor.stepTimer);
    out += ',';
    appendInt(out, "animLength", actor.animLength);
}

static void appendObjects(std::string &out)
{
    out += "\"objects\":[";
    bool first = true;
    for (int slot = 0; slot < RiverObjectSlots; ++slot) {
        if (!riverObjects[slot].active)
            continue;
        out += first ? "{" : ",{";
        first = false;
        appendInt(out, "slot", slot);
        out += ',';
        appendActor(out, riverObjects[slot]);
        out += '}';
    }
    out += ']';
}

static void appendEffects(std::string &out)
{
    out += "\"effects\":[";
    bool first = true;
    for (int slot = 0; slot < EffectSlots; ++slot) {
        const Effect &effect = effects[slot];
        if (!effect.active)
            continue;
        out += first ? "{" : ",{";
        first = false;
        appendInt(out, "slot", slot);
        out += ',';
        appendFloat(out, "x", effect.x);
        out += ',';
        appendFloat(out, "y", effect.y);
        out += ',';
        appendFloat(out, "age", effect.age);
        out += ',';
        appendFloat(out, "lifetime", effect.lifetime);
        out += ',';
        appendFloat(out, "startScale", effect.startScale);
        out += ',';
        appendFloat(out, "endScale", effect.endScale);
        out += ',';
        appendInt(out, "kind", effect.kind);
        out += ',';
        appendInt(out, "points", effect.points);
        out += '}';
    }
    out += ']';
}

// Names hold lower-case letters and 0xFF for a space; anything else can only come from a
// hand-made file and shows as '?', which keeps the line valid JSON.
static void appendHighScores(std::string &out)
{
    out += "\"highScores\":[";
    for (int row = 0; row < HighScoreRows; ++row) {
        const HighScoreEntry &entry = highScores.rows[row];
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
    cuesSinceLine.clear();
}

static void printLine(long tick)
{
    std::string out = "{";
    appendInt(out, "tick", tick);
    out += ',';
    appendInt(out, "gameState", gameState);
    out += ',';
    appendBool(out, "paused", paused);
    out += ',';
    appendInt(out, "score", score);
    out += ',';
    appendText(out, "\"scoreText\":\"%s\",", scoreText);
    appendInt(out, "lives", lives);
    out += ',';
    appendBool(out, "playerAlive", playerAlive);
    out += ',';
    appendInt(out, "comboPoints", comboPoints);
    out += ',';
    appendFloat(out, "comboTimer", comboTimer);
    out += ',';
    appendFloat(out, "comboWindow", comboWindow);
    out += ',';
    appendFloat(out, "extraLifeTimer", extraLifeTimer);
    out += ',';
    appendFloat(out, "invulnerableTimer", invulnerableTimer);
    out += ',';
    appendBool(out, "diving", diving);
    out += ',';
    appendFloat(out, "diveTimer", diveTimer);
    out += ',';
    appendFloat(out, "secondTimer", secondTimer);
    out += ',';
    appendInt(out, "secondsPlayed", secondsPlayed);
    out += ',';
    appendFloat(out, "gameOverTimer", gameOverTimer);
    out += ',';
    appendBool(out, "gameOverHandled", gameOverHandled);
    out += ',';
    appendFloat(out, "waterPhaseU", waterPhaseU);
    out += ',';
    appendFloat(out, "waterPhaseV", waterPhaseV);
    out += ',';
    appendInt(out, "newEntryIndex", newEntryIndex);
    out += ',';
    appendInt(out, "nameLength", nameLength);
    out += ',';
    appendCues(out);
    out += ",\"player\":{";
    appendActor(out, player);
    out += "},";
    appendObjects(out);
    out += ',';
    appendEffects(out);
    out += ',';
    appendHighScores(out);
    out += "}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// As in the main loop, the world stands still while a game is paused; the slot of the tick
// passes all the same.
static void runTick()
{
    if (!gameFrozen())
        simulationTick();
}

int main(int argc, char **argv)
{
    const SimOptions options = parseOptions(argc, argv);
    const std::vector<ScriptEvent> events = readScript(options.scriptPath);
    startUp(options);
    if (options.ticks == 0) {
        printLine(0);
        return 0;
    }
    size_t nextEvent = 0;
    for (long tick = 1; tick <= options.ticks; ++tick) {
        for (; nextEvent < events.size() && events[nextEvent].tick <= tick; ++nextEvent)
            sendEvent(events[nextEvent]);
        if (quitRequested) {
            printLine(tick - 1);
            return 0;
        }
        runTick();
        if (tick % options.every == 0 || tick == options.ticks)
            printLine(tick);
    }
    return 0;
}
