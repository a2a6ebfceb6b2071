// The browser platform (Emscripten): SDL 1.2's API in JavaScript on a canvas, one pass of the loop
// per frame of the browser, no threads, the page's own words for errors, and the desktop's key
// names mapped onto the browser SDL's own key codes.
// Emscripten's sys/random.h uses size_t without including what declares it.
#include <cstddef>

#include <emscripten.h>
#include <emscripten/fetch.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <SDL/SDL.h>

#include "app/app.h"
#include "app/platform.h"
#include "audio/audio.h"
#include "store/store.h"

extern "C" {
void zathroweShowError(const char *caption, const char *text);
void zathroweGameClosed();
void zathroweFirstFrame();
int zathroweBackingWidth();
int zathroweBackingHeight();
}

// A known game, as the desktop's tests play one with zathrowe-scripted: the generator seeded and
// the world as at the start of the program at its first tick, the script's keys handed to the
// game right before their own ticks, so that it plays as zathrowe-sim plays it, however the
// browser paces its frames; the game's clock runs clockFactor times the real one until it ends.
struct KnownGame {
    bool playing = false;
    uint32_t seed = 0;
    std::vector<ScriptedKey> script;
    size_t nextKey = 0;
    long ticksRun = 0;
    uint32_t clockFactor = 1;
    uint32_t (*realClockMs)() = nullptr;
    uint32_t lastRealMs = 0; // the real clock when the game's was last read
    uint32_t clockMs = 0;    // the game's clock then
};

// What the browser platform keeps for the whole run.
struct WebPlatform {
    bool (*loopPass)() = nullptr;    // the shell's pass, run once per frame of the browser
    void (*countedTick)() = nullptr; // the loop's tick, counted on its way
    uint32_t ticksRun = 0;           // since the start, for the page
    uint32_t framesShown = 0;        // likewise
    uint8_t dpadHeld = 0;            // the hat the d-pad's buttons make
    KnownGame known;                 // a game the browser tests play
};
// The browser's platform part is one per page and no other file may see it (its differences stay
// behind platform.h), so it is this file's own record rather than a field of the shell.
static WebPlatform web;

// ---- start-up and the error words --------------------------------------------------------------

// Emscripten's C library starts with a umask that takes every permission away, where a desktop's
// shell gives 022: a file made as fopen makes one (the high-score table) would get none, and the
// game could not read its own table back. Set before main(), so that no file is made before it.
__attribute__((constructor)) static void maskAsADesktopDoes() { umask(S_IWGRP | S_IWOTH); }

// The browser's SDL looks at the pads only when SDL_Init itself was asked for them: its
// SDL_InitSubSystem, which the gamepad code calls later, does nothing.
bool platformStartVideo() { return SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) == 0; }

void showErrorBox(const char *caption, const char *text)
{
    std::fprintf(stderr, "%s\n", text);
    zathroweShowError(caption, text);
}

bool platformFetchesMusicLate() { return true; }

void platformPrepareSound() {} // the browser's sound has no mixer of the game's to size

// ---- the window --------------------------------------------------------------------------------

// The page places the picture, the largest 4:3 the browser's window holds with bars beside it,
// in fullscreen too (which the page asks the browser for, as only a key's own handler may), and
// the canvas's backing store is that picture's size in device pixels: drawn at the size shown,
// never stretched. Whatever size the shell asks for, the page's is the one there is.
SDL_Surface *platformSetVideoMode(int, int, int bitsPerPixel, uint32_t flags, bool,
                                  bool &swapSynced)
{
    swapSynced = true; // the browser draws each frame at its own refresh
    return SDL_SetVideoMode(zathroweBackingWidth(), zathroweBackingHeight(), bitsPerPixel,
                            flags & ~static_cast<uint32_t>(SDL_FULLSCREEN | SDL_RESIZABLE));
}

void platformPresent()
{
    SDL_GL_SwapBuffers();
    if (web.framesShown++ == 0)
        zathroweFirstFrame(); // the page notes when the first picture came
}

// ---- events and waiting ------------------------------------------------------------------------

// The browser's pad, in the standard layout, numbered as the desktop's driver numbers an XInput
// pad: the shoulder triggers and the d-pad are no buttons there.
constexpr int StandardBack = 8, StandardStart = 9, StandardLeftStick = 10, StandardRightStick = 11,
              StandardDpadUp = 12, StandardDpadDown = 13, StandardDpadLeft = 14,
              StandardDpadRight = 15, StandardGuide = 16;
constexpr int NoButton = -1;

static int desktopButtonOf(int standard)
{
    switch (standard) {
    case StandardBack: return PadBackButton;
    case StandardStart: return PadStartButton;
    case StandardGuide: return 8;
    case StandardLeftStick: return 9;
    case StandardRightStick: return 10;
    default: return standard < 6 ? standard : NoButton; // A, B, X, Y and the two bumpers
    }
}

static uint8_t hatBitOf(int standard)
{
    switch (standard) {
    case StandardDpadUp: return SDL_HAT_UP;
    case StandardDpadDown: return SDL_HAT_DOWN;
    case StandardDpadLeft: return SDL_HAT_LEFT;
    case StandardDpadRight: return SDL_HAT_RIGHT;
    default: return 0;
    }
}

// The d-pad becomes hat 0 and the buttons get the desktop's numbers; false for a button the
// desktop has not.
static bool translatePadButton(SDL_Event &event)
{
    const int standard = event.jbutton.button;
    const bool down = event.type == SDL_JOYBUTTONDOWN;
    if (const uint8_t bit = hatBitOf(standard)) {
        web.dpadHeld = down ? (web.dpadHeld | bit) : (web.dpadHeld & ~bit);
        const uint8_t which = event.jbutton.which;
        event.type = SDL_JOYHATMOTION;
        event.jhat.which = which;
        event.jhat.hat = 0;
        event.jhat.value = web.dpadHeld;
        return true;
    }
    const int button = desktopButtonOf(standard);
    if (button == NoButton)
        return false;
    event.jbutton.button = static_cast<uint8_t>(button);
    return true;
}

// A hidden tab is the desktop's iconified window: the game pauses and draws nothing.
static bool translateWindowEvent(SDL_Event &event)
{
    const uint8_t what = event.window.event;
    if (what != SDL_WINDOWEVENT_HIDDEN && what != SDL_WINDOWEVENT_SHOWN)
        return false;
    event.type = SDL_ACTIVEEVENT;
    event.active.gain = what == SDL_WINDOWEVENT_SHOWN ? 1 : 0;
    event.active.state = SDL_APPACTIVE;
    return true;
}

// Chromium's codes for the keys of - = and ; which the browser's SDL passes on untranslated.
struct BrowserKey {
    int32_t code;
    int32_t symbol;
};
static const BrowserKey untranslatedKeys[] = {{189, '-'}, {187, '='}, {186, ';'}};

static void translateKey(SDL_Event &event)
{
    for (const BrowserKey &key : untranslatedKeys) {
        if (event.key.keysym.sym == key.code)
            event.key.keysym.sym = static_cast<SDL_Keycode>(key.symbol);
    }
}

// Events in the desktop's terms; those it has no counterpart for are dropped.
static bool translated(SDL_Event &event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: return translateWindowEvent(event);
    case SDL_KEYDOWN:
    case SDL_KEYUP: translateKey(event); return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: return translatePadButton(event);
    default: return true;
    }
}

int platformPollEvent(SDL_Event *event)
{
    while (SDL_PollEvent(event)) {
        if (translated(*event))
            return 1;
    }
    return 0;
}

// The browser calls the loop once a frame; between frames it sleeps by itself.
int platformWaitEvent(SDL_Event *event, uint32_t) { return platformPollEvent(event); }

void platformSleepMs(uint32_t) {}

// ---- the loop ----------------------------------------------------------------------------------

static void tickKnownGame()
{
    KnownGame &known = web.known;
    if (++known.ticksRun == 1) {
        world = worldAtProgramStart();
        seedRandomGenerator(known.seed);
        randomSource = nextRandom;
    }
    for (;
         known.nextKey < known.script.size() && known.script[known.nextKey].tick <= known.ticksRun;
         ++known.nextKey)
        sendScriptedKey(known.script[known.nextKey]);
    // As zathrowe-sim: a pause or a quit that arrives with the tick takes that tick's place.
    if (!gameFrozen() && !world.run.quitRequested)
        web.countedTick();
    // Over: the player (the test) takes it from here, at the real pace.
    if (world.run.gameState == StateNameEntry || world.run.gameState == StateScoreList)
        known.playing = false;
}

static void countTick()
{
    ++web.ticksRun;
    if (web.known.playing)
        tickKnownGame();
    else
        web.countedTick();
}

// Never goes back: sped up while a known game plays, at the real pace otherwise.
static uint32_t knownGameClockMs()
{
    KnownGame &known = web.known;
    const uint32_t now = known.realClockMs();
    known.clockMs += (now - known.lastRealMs) * (known.playing ? known.clockFactor : 1);
    known.lastRealMs = now;
    return known.clockMs;
}

static void runOnePass()
{
    if (web.loopPass())
        return;
    emscripten_cancel_main_loop();
    // The page's runtime never exits, so the desktop's end of the run (atexit) never comes here:
    // the requests still out are let go now, with nobody left to take their answers.
    platformStopRequests();
    zathroweGameClosed();
}

int platformRunLoop(bool (*pass)())
{
    web.loopPass = pass;
    web.countedTick = loopHooks.runTick; // a replay watched later keeps the count going
    loopHooks.runTick = countTick;
    emscripten_set_main_loop(runOnePass, 0, 1);
    return 0;
}

// ---- work run beside the game: there are no threads, so it runs at once -----------------------

void platformStartBeside(void (*job)()) { job(); }
void platformFinishBeside() {}
void platformRunDetached(std::function<void()> job) { job(); }

// ---- requests to a server ---------------------------------------------------------------------
// Emscripten's fetch (an XMLHttpRequest the browser runs beside the page): its callbacks come from
// the browser's own event loop between two frames, and only put the answer in the queue that the
// game's pass takes from. Nothing here ever waits: no synchronous request, no ASYNCIFY.
// The fetch in this Emscripten cannot call an XMLHttpRequest off once sent (closing a fetch still
// in flight frees its record under the request's feet), so a request whose answer has already
// been given (past its limit) or that is no longer wanted (the run ended) is left to finish, and
// its record is closed when its last callback comes, with nothing more handed to the game.

struct WebRequest {
    size_t answerLimitBytes = 0;
    std::string body;        // the bytes sent, kept as long as the fetch may read them
    std::string contentType; // likewise, for its header
    bool answered = false;   // the game has had its one answer (or will have none)
};

struct WebRequests {
    uint32_t lastNumber = 0;
    bool stopped = false;                       // the run ended: no more requests go out
    std::map<uint32_t, WebRequest> outstanding; // by number, until the fetch's last callback
    std::deque<NetAnswer> answers;              // waiting to be taken by the game's pass
};
// Like `web`, the browser's own, behind platform.h.
static WebRequests requests;

// The fetch carries the request's number as its user data: the record itself may be gone when a
// late callback comes.
static uint32_t numberOf(const emscripten_fetch_t *fetch)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fetch->userData));
}

static void answerUnreachable(uint32_t number, const std::string &why)
{
    NetAnswer answer;
    answer.request = number;
    answer.outcome = NetUnreachable;
    answer.why = why;
    requests.answers.push_back(std::move(answer));
}

// An HTTP status is a three-digit number; the browser gives 0 (or nothing) when no answer came:
// no connection, a broken one, the time run out.
constexpr unsigned short LowestStatus = 100, HighestStatus = 599;

// The fetch's last callback, whatever its outcome (a status outside 2xx comes here too).
static void fetchEnded(emscripten_fetch_t *fetch)
{
    const uint32_t number = numberOf(fetch);
    const auto found = requests.outstanding.find(number);
    if (found != requests.outstanding.end() && !found->second.answered) {
        const unsigned short status = fetch->status;
        const uint64_t length = fetch->numBytes;
        if (status < LowestStatus || status > HighestStatus || fetch->readyState != 4) {
            answerUnreachable(number, status == 0
                                          ? "no answer (no connection, or the time ran out)"
                                          : "no answer (" + std::string(fetch->statusText) + ")");
        } else if (length > found->second.answerLimitBytes) {
            answerUnreachable(number, "the answer is longer than " +
                                          std::to_string(found->second.answerLimitBytes) +
                                          " bytes");
        } else {
            NetAnswer answer;
            answer.request = number;
            answer.outcome = NetAnswered;
            answer.status = status;
            answer.body.assign(fetch->data ? fetch->data : "", static_cast<size_t>(length));
            requests.answers.push_back(std::move(answer));
        }
    }
    if (found != requests.outstanding.end())
        requests.outstanding.erase(found);
    emscripten_fetch_close(fetch);
}

// Bytes as they come: an answer that grows past its limit is given up at once, not at its end.
static void fetchProgressed(emscripten_fetch_t *fetch)
{
    const auto found = requests.outstanding.find(numberOf(fetch));
    if (found == requests.outstanding.end() || found->second.answered)
        return;
    if (fetch->dataOffset + fetch->numBytes > found->second.answerLimitBytes) {
        found->second.answered = true;
        answerUnreachable(found->first, "the answer is longer than " +
                                            std::to_string(found->second.answerLimitBytes) +
                                            " bytes");
    }
}

uint32_t platformStartRequest(const NetRequest &request)
{
    const uint32_t number = ++requests.lastNumber;
    if (requests.stopped) {
        answerUnreachable(number, "the game is closing");
        return number;
    }
    // In the table before the fetch starts: a request the browser refuses at once calls back
    // before emscripten_fetch returns.
    WebRequest &kept = requests.outstanding[number];
    kept.answerLimitBytes = request.answerLimitBytes;
    kept.body = request.body;
    kept.contentType = request.contentType;

    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::snprintf(attributes.requestMethod, sizeof attributes.requestMethod, "%s",
                  request.method == NetPost ? "POST" : "GET");
    // Into memory only, never the browser's database, and always from the network.
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    // The browser's request has one clock for all of it: the whole request's.
    attributes.timeoutMSecs = NetTotalTimeoutMs;
    attributes.userData = reinterpret_cast<void *>(static_cast<uintptr_t>(number));
    attributes.onsuccess = fetchEnded;
    attributes.onerror = fetchEnded;
    attributes.onprogress = fetchProgressed;
    const char *headers[] = {"Content-Type", kept.contentType.c_str(), nullptr};
    if (request.method == NetPost) {
        attributes.requestHeaders = headers;
        attributes.requestData = kept.body.data();
        attributes.requestDataSize = kept.body.size();
    }
    if (!emscripten_fetch(&attributes, request.url.c_str())) {
        requests.outstanding.erase(number);
        answerUnreachable(number, "the browser would not make the request");
    }
    return number;
}

bool platformTakeAnswer(NetAnswer &answer)
{
    if (requests.answers.empty())
        return false;
    answer = std::move(requests.answers.front());
    requests.answers.pop_front();
    return true;
}

void platformStopRequests()
{
    requests.stopped = true;
    for (auto &[number, request] : requests.outstanding)
        request.answered = true; // finishes on its own; nobody takes its answer
    requests.answers.clear();
}

// ---- key names ---------------------------------------------------------------------------------

struct NamedKey {
    const char *name; // as SDL 1.2 names it on the desktop
    int32_t symbol;   // the browser SDL's code
};

static const NamedKey namedKeys[] = {
    {"backspace", SDLK_BACKSPACE},
    {"tab", SDLK_TAB},
    {"return", SDLK_RETURN},
    {"pause", SDLK_PAUSE},
    {"escape", SDLK_ESCAPE},
    {"space", SDLK_SPACE},
    {"delete", SDLK_DELETE},
    {"[0]", SDLK_KP_0},
    {"[1]", SDLK_KP_1},
    {"[2]", SDLK_KP_2},
    {"[3]", SDLK_KP_3},
    {"[4]", SDLK_KP_4},
    {"[5]", SDLK_KP_5},
    {"[6]", SDLK_KP_6},
    {"[7]", SDLK_KP_7},
    {"[8]", SDLK_KP_8},
    {"[9]", SDLK_KP_9},
    {"[.]", SDLK_KP_PERIOD},
    {"[/]", SDLK_KP_DIVIDE},
    {"[*]", SDLK_KP_MULTIPLY},
    {"[-]", SDLK_KP_MINUS},
    {"[+]", SDLK_KP_PLUS},
    {"enter", SDLK_KP_ENTER},
    {"equals", SDLK_KP_EQUALS},
    {"up", SDLK_UP},
    {"down", SDLK_DOWN},
    {"right", SDLK_RIGHT},
    {"left", SDLK_LEFT},
    {"insert", SDLK_INSERT},
    {"home", SDLK_HOME},
    {"end", SDLK_END},
    {"page up", SDLK_PAGEUP},
    {"page down", SDLK_PAGEDOWN},
    {"f1", SDLK_F1},
    {"f2", SDLK_F2},
    {"f3", SDLK_F3},
    {"f4", SDLK_F4},
    {"f5", SDLK_F5},
    {"f6", SDLK_F6},
    {"f7", SDLK_F7},
    {"f8", SDLK_F8},
    {"f9", SDLK_F9},
    {"f10", SDLK_F10},
    {"f11", SDLK_F11},
    {"f12", SDLK_F12},
    {"caps lock", SDLK_CAPSLOCK},
    {"scroll lock", SDLK_SCROLLLOCK},
    {"right shift", SDLK_RSHIFT},
    {"left shift", SDLK_LSHIFT},
    {"right ctrl", SDLK_RCTRL},
    {"left ctrl", SDLK_LCTRL},
    {"right alt", SDLK_RALT},
    {"left alt", SDLK_LALT},
    {"left super", SDLK_LGUI},
    {"right super", SDLK_RGUI},
    {"menu", SDLK_MENU},
};

constexpr int32_t FirstPrintable = '!', LastPrintable = '~'; // named by their own character

const std::map<std::string, int32_t> &platformKeysByName()
{
    static const std::map<std::string, int32_t> table = [] {
        std::map<std::string, int32_t> names;
        for (const NamedKey &key : namedKeys)
            names.emplace(key.name, key.symbol);
        for (int32_t symbol = FirstPrintable; symbol <= LastPrintable; ++symbol)
            names.emplace(std::string(1, static_cast<char>(symbol)), symbol);
        return names;
    }();
    return table;
}

std::string platformKeyName(int32_t sdlSymbol)
{
    // Capitals arrive only with Shift held; the key is named by its lower case, as SDL 1.2 does.
    if (sdlSymbol >= 'A' && sdlSymbol <= 'Z')
        sdlSymbol += 'a' - 'A';
    for (const auto &[name, symbol] : platformKeysByName()) {
        if (symbol == sdlSymbol)
            return name;
    }
    return "";
}

// ---- what the browser's C library lacks ---------------------------------------------------------

// The store names its temporary files with getrandom's noise; Emscripten's C library declares it
// but has only getentropy, which draws from the browser's crypto.getRandomValues.
constexpr size_t MostEntropyBytes = 256; // getentropy's limit per call

extern "C" ssize_t getrandom(void *buffer, size_t length, unsigned)
{
    auto *bytes = static_cast<unsigned char *>(buffer);
    for (size_t done = 0; done < length; done += MostEntropyBytes) {
        const size_t part = length - done < MostEntropyBytes ? length - done : MostEntropyBytes;
        if (getentropy(bytes + done, part) != 0)
            return -1;
    }
    return static_cast<ssize_t>(length);
}

// ---- what the page calls -----------------------------------------------------------------------

extern "C" {

// The last game's replay, for the page's download; "" while the table lives in memory only.
EMSCRIPTEN_KEEPALIVE const char *zathroweLastReplayPath()
{
    // The page reads the text after the call returns, so it must outlive the call.
    static std::string path;
    path = lastReplayPath();
    return path.c_str();
}

// A replay dropped on the page is watched as --replay watches one: 1 once it plays, 0 when it
// cannot be played (the reason on the console).
EMSCRIPTEN_KEEPALIVE int zathroweWatchReplay(const char *path)
{
    if (shell.playback.active)
        endPlayback();
    return startPlayback(path) ? 1 : 0;
}

// The data files the page fetches after the first picture, one path a line: the music's.
EMSCRIPTEN_KEEPALIVE const char *zathroweMusicFiles()
{
    static std::string paths;
    paths.clear();
    for (int i = 0; i < DataFileCount; ++i) {
        if (dataFileTable[i].role == DataRole::Music)
            paths += dataFilePathOf(static_cast<DataFileId>(i)) + "\n";
    }
    return paths.c_str();
}

// The page wrote the music's files where the game looks for data: they are checked as the rest
// was at start-up, and a damaged one stops the game with the same words. 1 once the music
// plays (or is held by the pause), 0 when it passed but gives no sound (no audio), -1 refused.
EMSCRIPTEN_KEEPALIVE int zathroweMusicArrived()
{
    if (!checkMusicFiles()) {
        const std::string text =
            std::string(DataCorruptedMessage) + "\n" + dataCheck.dataCheckFailure;
        emscripten_cancel_main_loop(); // as the desktop, which never starts on such data
        showErrorBox("Error", text.c_str());
        return -1;
    }
    const bool playing = startLateMusic();
    forgetCheckedDataBytes(); // what the music did not take
    return playing ? 1 : 0;
}

// The page sized the picture anew (a resized window, fullscreen, another device pixel ratio): a
// mode of the new size, and the picture drawn again even where nothing moves.
EMSCRIPTEN_KEEPALIVE void zathroweResize()
{
    const SDL_Surface *surface = shell.screen.videoSurface;
    if (!surface || (surface->w == zathroweBackingWidth() && surface->h == zathroweBackingHeight()))
        return;
    if (const char *failure = tryVideoMode(shell.screen.fullscreenShown, true, 0, 0, DesktopDepth))
        std::fprintf(stderr, "zathrowe: %s: %s\n", failure, SDL_GetError());
    SDL_Event expose{};
    expose.type = SDL_VIDEOEXPOSE;
    SDL_PushEvent(&expose);
}

// A touch on one of the page's on-screen buttons, named as the action's row is ("left", "dive"):
// the first key the action answers to now goes down or up, so that a touch goes where that key
// would, through the player's own bindings. 0 for an action with no key in force.
EMSCRIPTEN_KEEPALIVE int zathroweTouchAction(const char *name, int down)
{
    const ControlBindings &bindings = controlBindings();
    for (ControlAction action = 0; action < ActionCount; ++action) {
        if (std::string(actionInfo(action).name) != name)
            continue;
        for (const std::string &key : keysInForce(bindings, action)) {
            const int32_t symbol = sdlKeyNamed(key);
            if (symbol == SDLK_UNKNOWN)
                continue;
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = static_cast<SDL_Keycode>(symbol);
            SDL_PushEvent(&event);
            return 1;
        }
        return 0;
    }
    return 0;
}

// The browser tests' known game (tests/known_games): the seed, the key script in zathrowe-sim's
// form, and how many times faster than the real one the game's clock runs while it plays (1 to
// 20). Played from the next tick on, from the title; 0 with the reason on the console when the
// script cannot be read.
constexpr uint32_t FastestKnownGameClock = 20;

EMSCRIPTEN_KEEPALIVE int zathrowePlayKnownGame(uint32_t seed, const char *script,
                                               uint32_t clockFactor)
{
    KnownGame &known = web.known;
    std::string error;
    std::vector<ScriptedKey> keys;
    if (clockFactor < 1 || clockFactor > FastestKnownGameClock ||
        !parseKeyScript(script, keys, error)) {
        std::fprintf(stderr, "zathrowe: no known game: %s\n",
                     error.empty() ? "the clock's factor is out of range" : error.c_str());
        return 0;
    }
    if (!known.realClockMs) {
        known.realClockMs = loopHooks.readClockMs;
        known.lastRealMs = known.clockMs = known.realClockMs();
        loopHooks.readClockMs = knownGameClockMs;
    }
    known.seed = seed;
    known.script = std::move(keys);
    known.nextKey = 0;
    known.ticksRun = 0;
    known.clockFactor = clockFactor;
    known.playing = true;
    return 1;
}

// What the page (and the browser tests, which cannot see the canvas's world) may read of the
// game: "screen paused score x y ticks frames", the crocodile's place in world units, the ticks
// run and the frames shown since the start.
EMSCRIPTEN_KEEPALIVE const char *zathroweState()
{
    // The page reads the text after the call returns, so it must outlive the call.
    static char text[128];
    std::snprintf(text, sizeof text, "%d %d %u %.3f %.3f %u %u",
                  static_cast<int>(world.run.gameState), world.run.paused ? 1 : 0,
                  static_cast<unsigned>(world.game.score), static_cast<double>(world.game.player.x),
                  static_cast<double>(world.game.player.y), static_cast<unsigned>(web.ticksRun),
                  static_cast<unsigned>(web.framesShown));
    return text;
}
}
