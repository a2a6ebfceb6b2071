// zathrowe-scripted: the real game, window and all, playing a known game for the end-to-end
// tests: a fixed random seed, keys fed in from a script at exact tick numbers, optionally a
// faster clock, and a log of the game's states. The same seed and script give the same game as
// zathrowe-sim does, tick for tick, however fast or loaded the machine is.
//
// Environment:
//   ZATHROWE_TEST_SEED    seed of the game's generator from the first tick on (default 1)
//   ZATHROWE_TEST_SCRIPT  key script in zathrowe-sim's format: "TICK down KEY", "TICK up KEY",
//                         "TICK quit"; the events of tick T reach the game just before tick T.
//                         A paused game runs no ticks, so only a key sent to the window can end
//                         a pause the script began.
//   ZATHROWE_TEST_SPEED   whole factor by which the game's clock outruns the real one (1..20)
//   ZATHROWE_TEST_LOG     file that gets a line "TICK STATE SCORE ROW" for every change of state,
//                         with the tick it happened on, once a frame on the screen shows it
//   ZATHROWE_TEST_CUES    file that gets a line "TICK CUE" (the cue's number) for every sound cue
//   ZATHROWE_TEST_ACTIONS file that gets the names of the actions the player can bind, one a
//                         line in the order of their rows, which is the controls screen's order
//   ZATHROWE_TEST_FRAMES  file that holds the number of frames drawn so far, rewritten with each
// The command line goes to the game unchanged.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "game/game.h"

constexpr int UsageExit = 2;
// Times the real speed; beyond this nearly every pass of the loop is cut to its longest frame.
constexpr long FastestClockFactor = 20;
constexpr uint32_t FastForwardFrameMs = 100; // real time between the frames drawn in fast-forward

static std::vector<ScriptedKey> script;
static size_t nextScripted = 0;
static long ticksStarted = 0;
static uint32_t seed = 1;
static long clockFactor = 1;
static uint32_t (*realClockMs)() = nullptr;
static void (*realTick)() = nullptr;
static void (*realPresentFrame)() = nullptr;
static FILE *stateLog = nullptr;
static FILE *frameCount = nullptr;
static long framesDrawn = 0;
static GameState loggedState = StateTitle;
static std::string unshownChanges; // log lines waiting for a frame that shows their state
static bool framePresented = false;
static uint32_t lastFrameMs = 0;

[[noreturn]] static void fail(const std::string &message)
{
    std::fprintf(stderr, "zathrowe-scripted: %s\n", message.c_str());
    std::exit(UsageExit);
}

static long numberFromEnvironment(const char *variable, long low, long high, long fallback)
{
    const char *text = std::getenv(variable);
    if (!text || text[0] == '\0')
        return fallback;
    long value = 0;
    if (!parseWholeNumber(text, low, high, value))
        fail(std::string(variable) + " is not a whole number from " + std::to_string(low) + " to " +
             std::to_string(high) + ": " + text);
    return value;
}

static void readScript(const char *path)
{
    std::ifstream in(path);
    if (!in)
        fail(std::string("cannot read ") + path);
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    if (!parseKeyScript(text.str(), script, error))
        fail(std::string(path) + ":" + error);
}

static const char *stateName(GameState state)
{
    switch (state) {
    case StateTitle: return "title";
    case StatePlaying: return "playing";
    case StateScoreList: return "scoreList";
    case StateNameEntry: return "nameEntry";
    case StateControls: return "controls";
    }
    return "unknown";
}

// Held back until a frame shows the new state, so that a test which has read the line finds
// the screen showing it too.
static void noteStateChange()
{
    if (world.run.gameState == loggedState)
        return;
    loggedState = world.run.gameState;
    unshownChanges += std::to_string(ticksStarted) + " " + stateName(world.run.gameState) + " " +
                      std::to_string(world.game.score) + " " +
                      std::to_string(scoreBook.newEntryIndex) + "\n";
}

static void writeShownChanges()
{
    if (!stateLog || unshownChanges.empty())
        return;
    std::fputs(unshownChanges.c_str(), stateLog);
    std::fflush(stateLog);
    unshownChanges.clear();
}

// The main loop polls once per pass and may then run several ticks, so events handed out by a
// polling hook would land on whichever tick their pass happened to start with. They are handed
// to the game right before their own tick instead, as zathrowe-sim hands them.
static void deliverScriptedEvents()
{
    for (; nextScripted < script.size() && script[nextScripted].tick <= ticksStarted;
         ++nextScripted)
        sendScriptedKey(script[nextScripted]);
}

static FILE *cueLog = nullptr;
static void (*realPlayCue)(SoundCue cue) = nullptr;

static void logCue(SoundCue cue)
{
    std::fprintf(cueLog, "%ld %d\n", ticksStarted, static_cast<int>(cue));
    std::fflush(cueLog);
    if (realPlayCue)
        realPlayCue(cue);
}

// The audio engine fills the sink while the game starts, before the first tick.
static void listenToCues()
{
    const char *path = std::getenv("ZATHROWE_TEST_CUES");
    if (!path || path[0] == '\0')
        return;
    cueLog = std::fopen(path, "w");
    if (!cueLog)
        fail(std::string("cannot write ") + path + ": " + std::strerror(errno));
    realPlayCue = soundSink.playCue;
    soundSink.playCue = logCue;
}

// Seeded at the first tick, not before gameMain: start-up seeds the generator from the clock,
// and whatever it draws before the first tick is no part of the game zathrowe-sim replays.
static void scriptedTick()
{
    ++ticksStarted;
    if (ticksStarted == 1) {
        seedRandomGenerator(seed);
        randomSource = nextRandom;
        listenToCues();
    }
    deliverScriptedEvents();
    // As in zathrowe-sim: a pause or a quit that arrives with the tick takes that tick's place.
    if (!gameFrozen() && !world.run.quitRequested)
        realTick();
    noteStateChange();
}

static void countFrameDrawn()
{
    ++framesDrawn;
    if (!frameCount)
        return;
    std::rewind(frameCount);
    std::fprintf(frameCount, "%ld\n", framesDrawn);
    std::fflush(frameCount);
}

// Nobody can follow a game played several times too fast, and drawing every one of its frames
// in software would take most of the time: in fast-forward a frame is drawn at most every
// FastForwardFrameMs of real time, and at once when the state has changed.
static void scriptedPresentFrame()
{
    const uint32_t now = realClockMs();
    const bool due = clockFactor == 1 || !framePresented || !unshownChanges.empty() ||
                     now - lastFrameMs >= FastForwardFrameMs;
    if (!due)
        return;
    framePresented = true;
    lastFrameMs = now;
    realPresentFrame();
    writeShownChanges();
    countFrameDrawn();
}

// What happens is decided by the ticks and the script alone, so a clock that runs ahead only
// plays the same game sooner: whole games in seconds.
static uint32_t fastClockMs()
{
    static bool started = false;
    static uint32_t startMs = 0;
    const uint32_t now = realClockMs();
    if (!started) {
        started = true;
        startMs = now;
    }
    return startMs + (now - startMs) * static_cast<uint32_t>(clockFactor);
}

static void openStateLog(const char *path)
{
    stateLog = std::fopen(path, "w");
    if (!stateLog)
        fail(std::string("cannot write ") + path + ": " + std::strerror(errno));
    std::fprintf(stateLog, "0 %s 0 %d\n", stateName(world.run.gameState),
                 static_cast<int>(scoreBook.newEntryIndex));
    std::fflush(stateLog);
}

static void writeActionNames(const char *path)
{
    FILE *names = std::fopen(path, "w");
    if (!names)
        fail(std::string("cannot write ") + path + ": " + std::strerror(errno));
    for (const ControlActionInfo &row : actionRows)
        std::fprintf(names, "%s\n", row.name);
    std::fclose(names);
}

int main(int argc, char **argv)
{
    seed = static_cast<uint32_t>(numberFromEnvironment("ZATHROWE_TEST_SEED", 0, 4294967295L, 1));
    clockFactor = numberFromEnvironment("ZATHROWE_TEST_SPEED", 1, FastestClockFactor, 1);
    const char *scriptPath = std::getenv("ZATHROWE_TEST_SCRIPT");
    if (scriptPath && scriptPath[0] != '\0')
        readScript(scriptPath);
    const char *logPath = std::getenv("ZATHROWE_TEST_LOG");
    if (logPath && logPath[0] != '\0')
        openStateLog(logPath);
    const char *actionsPath = std::getenv("ZATHROWE_TEST_ACTIONS");
    if (actionsPath && actionsPath[0] != '\0')
        writeActionNames(actionsPath);
    const char *framesPath = std::getenv("ZATHROWE_TEST_FRAMES");
    if (framesPath && framesPath[0] != '\0' && !(frameCount = std::fopen(framesPath, "w")))
        fail(std::string("cannot write ") + framesPath + ": " + std::strerror(errno));
    realTick = loopHooks.runTick;
    loopHooks.runTick = scriptedTick;
    realClockMs = loopHooks.readClockMs;
    if (clockFactor > 1)
        loopHooks.readClockMs = fastClockMs;
    realPresentFrame = loopHooks.presentFrame;
    loopHooks.presentFrame = scriptedPresentFrame;
    return gameMain(argc, argv);
}
