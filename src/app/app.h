// Application shell: start-up and its order of loading, the window, the fixed-step main loop,
// the translation of SDL events into the game's commands, the error dialog and the frame-rate
// diagnostics. The top layer: nothing else includes this header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/game.h"
#include "render/render.h"
#include "store/store.h"

union SDL_Event;
struct SDL_Surface;
struct _SDL_Joystick; // NOLINT(bugprone-reserved-identifier): SDL 1.2's name of SDL_Joystick

// ---- options.cpp: the command line ------------------------------------------------------------

// How the screen starts: as last chosen, or as the command line says.
enum ScreenChoice { ScreenRemembered, ScreenWindow, ScreenFullscreen };

struct GameOptions {
    std::string dataDir;    // --data-dir; empty: look in the usual places
    std::string scoresFile; // --scores; empty: the usual place
    bool noSound = false;   // --nosound: no audio device is opened
    ScreenChoice screen = ScreenRemembered;
    bool noInterpolation = false; // --no-interpolation: one frame per pass that ran ticks
    bool showFps = false;         // --fps: the frame rate on standard output once a second
    bool showHelp = false;
    bool showVersion = false;
    std::string replayFile;  // --replay: watch this replay in the window
    std::string verifyFile;  // --verify-replay: check this replay with no window and exit
    std::string recordFile;  // --record: also write each game's replay here
    bool recordOver = false; // --record-over: that file is replaced whatever it holds
    std::string server;      // --server: the world's score table for this run, over the settings'
};

constexpr int UsageExitStatus = 2; // a bad command line

// False with a message for an unknown option or a missing value.
bool parseGameOptions(int argc, char **argv, GameOptions &options, std::string &error);
const char *usageText();

// ---- locations.cpp: where the data and the scores are ----------------------------------------

constexpr const char *DataNotFoundMessage = "Game data not found";
constexpr const char *DataCorruptedMessage = "Game data corrupted";

// Points the data folder at the first that exists of: the option's folder, else $ZATHROWE_DATA,
// else the installed layout's beside the program and ./data of the working folder; false with
// the message (which lists every folder tried, and says why the installed one was not, when the
// program's own folder could not be worked out) when none does.
bool findDataFolder(const GameOptions &options, std::string &report);
// Points the high-score file where the options and the environment say; with no usable home
// the table stays in memory and the player is told once why.
void chooseScoreFile(const GameOptions &options);

// ---- events.cpp: SDL events into the game's commands --------------------------------------

// Keys, the close button, the window's size and focus, and the first gamepad.
void handleEvent(const SDL_Event &event);
int32_t gameKeyOf(int32_t sdlSymbol); // the game's key code for an SDL 1.2 key symbol

// ---- screens.cpp: the screens, one module each, and the one that is shown -------------------

// The shell's screens. Each is a module of its own (what it does on arrival and on each action)
// and a drawing in the renderer; a row of `screenRows` ties the two to the rules' state.
enum ScreenId : int32_t {
    ScreenTitle = 0,
    ScreenPlay,
    ScreenScoreList,
    ScreenNameEntry,
    ScreenControls,
    ScreenReplay,
    ScreenWorld, // the world's table: the shell's own page of the score list
    ScreenCount
};
constexpr uint32_t onScreen(ScreenId screen) { return 1u << screen; }
constexpr GameState NoGameState = static_cast<GameState>(-1);

// Where an input comes from: the pad enters a name and moves through it in its own way.
enum InputSource : int32_t { FromKeyboard, FromPad };

struct ScreenInfo {
    const char *name;
    // The rules' state it shows: the screen comes up whenever the rules enter that state.
    // NoGameState: a screen the shell calls up itself and leaves itself (the replay).
    GameState state;
    void (*enter)(); // on arrival; may be nullptr
    // Its own answer to an action, before the action's row: true when it took it.
    bool (*act)(ControlAction action, InputSource source);
    // A key or a button it takes before any binding (a name's letters, a key being captured);
    // `down` is false for a release. True when it took it. May be nullptr.
    bool (*takeKey)(int32_t sdlSymbol, bool down);
    bool (*takeButton)(int32_t button);
    void (*draw)(const World &current); // its display over the river
};

// The screens in force: the game's own table, or a test's copy with rows of its own.
struct ScreenTable {
    const ScreenInfo *rows;
    int32_t count;
};
// Each module gives its own row; the table is the one place that lists them.
extern const ScreenInfo titleScreen;     // titlescreen.cpp
extern const ScreenInfo playScreen;      // playscreen.cpp
extern const ScreenInfo scoreListScreen; // scorelistscreen.cpp
extern const ScreenInfo nameEntryScreen; // nameentryscreen.cpp
extern const ScreenInfo controlsScreen;  // controlscreen.cpp
extern const ScreenInfo replayScreen;    // playback.cpp
extern const ScreenInfo worldScreen;     // worldscreen.cpp
extern const ScreenInfo screenRows[ScreenCount];

struct ScreenFlow {
    ScreenTable table{screenRows, ScreenCount};
    ScreenId current = ScreenTitle;
    ScreenId previous = ScreenTitle; // the one shown before the current came up
};

const ScreenInfo &currentScreen();
// Shows the screen: the rules' state follows it, and its arrival runs.
void switchScreen(ScreenId screen);
// The first screen of the rules' state; the title for a state no screen shows.
ScreenId screenOfState(GameState state);
// After the rules moved on (a key, a tick): the screen of their state comes up, unless the shell
// shows one of its own. The main loop alone calls it, after each event and after the ticks, so
// that the screen is decided in one place and the next event and the frame find it decided.
void followRules();
// The frame: the paused word alone, or the river and the current screen's display over it.
// `shown` is what moves (the current world, or one blended between two ticks), `current` the
// tick the screen's display shows. Drawing reads them and changes nothing.
void drawFrameOf(const World &shown, const World &current);
void drawFrame(); // the current world, unblended

// ---- actions.cpp: the actions the player can bind, one row each ---------------------------

enum BuiltInAction : int32_t {
    ActionUp = 0,
    ActionDown,
    ActionLeft,
    ActionRight,
    ActionDive,
    ActionPause,
    ActionStart, // start a game, and confirm a name
    ActionBack,
    ActionFullscreen,
    ActionMute,
    ActionVolumeDown,
    ActionVolumeUp,
    ActionControls, // the controls screen, from the title
    ActionScores,   // the score table, from the title
    ActionWorld,    // the world's table, from the title and the score list
    ActionCount
};
extern const ControlActionInfo actionRows[ActionCount];
void useGameActions(); // the game's rows in force, as the program starts with them

// ---- controls.cpp: keys and pad buttons into the actions the player bound them to ----------

// SDL 1.2's key of that name ("right ctrl", "x"), found by walking SDL's key range; SDLK_UNKNOWN
// (0) for a name SDL gives no key. Letters are named by the player's own layout: sdl12-compat
// gives the key labelled A the symbol of an a on a French keyboard as on an English one.
int32_t sdlKeyNamed(const std::string &name);
std::string sdlKeyName(int32_t sdlSymbol); // "" for a symbol out of SDL's range
// After loadSettings: a chosen key SDL has no name for puts its action back to its default keys,
// with one line on standard error.
void checkControlNames();

// The actions a key or a pad button answers to, in the order they are offered to a screen.
std::vector<ControlAction> actionsOfKey(int32_t sdlSymbol);
std::vector<ControlAction> actionsOfPadButton(int32_t button);
// What an action does on the current screen: the screen's own answer, else the row's where the
// row acts there. True when something took it.
bool runActionOnScreen(ControlAction action, InputSource source);
// A key by the bindings in force, on every screen: the keys an action no longer answers to do
// nothing. Left Alt+F4 always quits.
void pressBoundKey(int32_t sdlSymbol, uint32_t modifiers);
void releaseBoundKey(int32_t sdlSymbol);
// Whether the key went down before the current screen came up and has not come up since: a key
// held from play, or repeated by the platform, is no key pressed on this screen.
bool keyHeldFromAnotherScreen(int32_t sdlSymbol);
void pressBoundButton(int32_t button);
void releaseBoundButton(int32_t button);
// An action a held direction starts or ends, as the pad's d-pad and stick send them.
void pressDirection(ControlAction direction);
void releaseDirection(ControlAction direction);

// ---- controlscreen.cpp: the controls screen -------------------------------------------------

// Where the player stands on the controls screen.
struct ControlsCursor {
    int32_t row = 0;             // an action, or the action count for the reset line
    bool capturing = false;      // waiting for the new key or button of the row's action
    uint32_t markedRows = 0u;    // bit per action: changed by the last choice (a swap marks more)
    int32_t pendingModifier = 0; // a modifier key pressed alone: captured if let go alone
    std::string refusal;         // why the last choice was refused, shown until the next
    std::vector<TakenKey> taken; // keys and buttons taken from another action while it is open
};

void openControlsScreen(); // the controls action's handler, from the title
// The title's key panel as the bindings in force make it.
TitleView titleScreenView();
// What the screen shows: a line per action of the table in force, the cursor, the hint.
ControlsView controlsScreenView();

// ---- mainloop.cpp: the loop that turns real time into 0.02 s ticks ----------------------

constexpr double SecondsPerMs = 0.001; // the loop's clock counts milliseconds

// The window's caption; the build gives the version.
constexpr const char *WindowCaption = ZATHROWE_WINDOW_CAPTION;

constexpr float LongestFrameSeconds = 0.2f; // a longer stall is simulated as this much
constexpr uint32_t PassSleepMs = 5; // rest at the end of a pass that has no frame to wait for
// Without a display that paces the swaps, frames between ticks come at most this often.
constexpr float PacedFramesPerSecond = 60.0f;
// While nothing moves (paused, or iconified and paused) the loop waits for an event at most this
// long, so that the settings the player changed still get saved once they settle.
constexpr uint32_t RestingWaitMs = 500;

// The loop's clock: real time not yet simulated, and when the last pass measured it.
struct LoopState {
    float stepAccumulator = 0.0f;
    bool firstFrame = true;
    double lastFrameTime = 0.0;
    // The world before the last tick: frames between ticks are drawn between it and `world`.
    World previous{};
    bool previousKept = false;  // false until a tick ran, and after a jump outside the ticks
    bool redrawWanted = false;  // the picture may have changed without a tick: one frame
    bool frozenShown = false;   // the paused picture is on the screen
    double lastDrawnTime = 0.0; // seconds, the loop's clock when the last frame was drawn
    double nextFrameTime = 0.0; // seconds: when the next frame paced by the clock is due
    bool drawnOnce = false;
};

// What the loop does to the outside world. The game runs on the SDL defaults; tests put a fake
// clock and queue here to check the timing rules without a window.
struct LoopHooks {
    int (*pollEvent)(SDL_Event *event); // 1 and an event, or 0 when the queue is empty
    uint32_t (*readClockMs)();          // a millisecond clock
    void (*runTick)();                  // one simulation step
    void (*presentFrame)();             // clear, draw and swap one frame
    void (*sleepMs)(uint32_t ms);
    void (*holdMusic)(bool held); // every pass: silent exactly while frozen
    // Waits up to the timeout for an event: 1 and the event, or 0 when none came.
    int (*waitEvent)(SDL_Event *event, uint32_t timeoutMs);
    void (*playCue)(SoundCue cue); // the shell's own cues, for what it saw a tick do
};
extern LoopHooks loopHooks;

float frameSeconds();
// Runs the loop as the platform runs it; returns 0 after a quit command where it returns.
int runMainLoop();
// One pass of the loop: the events, the due ticks, a frame if one is due, the rest. False once
// the player has quit, after the settings were saved.
bool runLoopPass();
// Clears, draws the world as frameBlend() says and swaps.
void presentFrame();
// What the loop does with one event: handles it, and the screen follows the rules (a key may have
// started a game), so that each event is taken by the screen of the state it meets.
void takeEvent(const SDL_Event &event);

// ---- frames.cpp: when a frame is drawn, and what between two ticks it shows -----------------

// Frames are blended between ticks unless --no-interpolation or the settings say otherwise.
bool interpolating();
// How far past the previous tick the frame drawn now is, 0 to 1: the time not yet simulated
// over a tick. 1 (the current world as it is) when frames are not blended, while frozen, and
// until a tick has given a previous world.
float frameBlend();
// Whether this pass draws: `advanced` says it ran ticks, `now` is the loop's clock in seconds.
bool frameDue(bool advanced, double now);
// Notes a frame drawn at `now`, for the pacing and for --fps.
void noteFrameDrawn(double now);
// Nothing moves and nothing needs drawing: the loop waits in the event queue.
bool loopResting();
// How long the pass ends asleep when it does not rest, in milliseconds.
uint32_t passSleepMs(double now);
// An event after which the picture may differ though no tick ran: an expose, a resize, the
// window shown again, a key (F11, a resume).
bool eventChangesPicture(const SDL_Event &event);

// ---- screen.cpp: window or fullscreen, and the 4:3 picture inside either ------------------

constexpr int StartWindowWidth = 800;  // pixels
constexpr int StartWindowHeight = 600; // pixels
// Below this the smallest lettering (the title's key caps, the controls screen's rows) runs its
// letters together: a window made smaller is given back this size.
constexpr int MinWindowWidth = 480;  // pixels
constexpr int MinWindowHeight = 360; // pixels
constexpr int DesktopDepth = 0;      // bits per pixel: whatever the desktop uses

// A rectangle of the window in pixels, from its bottom left corner as OpenGL counts.
struct ScreenRect {
    int x;
    int y;
    int width;
    int height;
};

// The screen as it is now, whatever the settings remember.
struct ScreenState {
    SDL_Surface *videoSurface = nullptr;
    bool fullscreenShown = false;
    // Fullscreen covers the desktop at its own resolution: a smaller mode would be stretched by
    // SDL and drawn blurred. SDL tells the desktop's size only before the first window opens.
    int desktopWidth = 0;
    int desktopHeight = 0;
    // The window comes back at the size the player last gave it.
    int windowWidth = StartWindowWidth;
    int windowHeight = StartWindowHeight;
    bool resizePending = false; // a size the player gave the window that no mode is set for yet
    bool swapSynced = false;    // each swap waits for the display's refresh
    bool iconified = false;     // nothing of the window is shown: ticks run, nothing is drawn
};

// The largest 4:3 rectangle centred in a window of the given size: where the world is drawn.
ScreenRect pictureRect(int width, int height);
// The command line's choice, else the one remembered from the last run.
bool startsFullscreen(ScreenChoice choice, bool rememberedFullscreen);
// The first window: fullscreen over the whole desktop, or a window of the start size.
void openScreen(bool fullscreen);
// F11: from the window to fullscreen and back, remembered for the next run.
void toggleFullscreen();
// The player resized the window; ignored in fullscreen. Noted only: the main loop applies the
// last size noted once it has drained the queue (applyPendingResize).
void resizeWindow(int width, int height);
void applyPendingResize();

// ---- gamepad.cpp: the first gamepad, through SDL 1.2's joystick interface -----------------
// The button numbers are those SDL gives an XInput-style pad (the Xbox 360 pad and the many
// that copy its layout) through the Linux joystick driver: A, B, X, Y, LB, RB, Back, Start,
// Guide, the two stick clicks. The d-pad is hat 0, the left stick axes 0 (x) and 1 (y).

constexpr int PadDiveButton = 0;  // A: dives as Right Ctrl does
constexpr int PadBackButton = 6;  // Back (Select): Escape
constexpr int PadStartButton = 7; // Start: Enter on the title and score screens, Pause in play
constexpr int PadStickAxisX = 0;
constexpr int PadStickAxisY = 1;       // negative is up
constexpr int PadStickDeadZone = 8000; // of 32767: a worn stick at rest does not swim
// Those are the defaults of the action rows (actions.cpp), which the player may rebind. In name
// entry A also moves on to the next letter and Start confirms the name.
constexpr int PadControlsButton = 3; // Y: the controls screen, from the title
constexpr int PadScoresButton = 2;   // X: the score table, from the title
constexpr int PadWorldButton = 5;    // RB: the world's table, from the title and the score list

struct PadDirections {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};

// The pad as the shell last saw it. The d-pad and the stick each hold directions; the game hears
// the two together, as one keyboard, so that letting go of one while the other still points
// keeps the crocodile going.
struct GamepadState {
    bool joystickStarted = false;
    _SDL_Joystick *firstPad = nullptr;
    GameState stateSeen = StateTitle; // the rules' state at the last look, to see the title come
    PadDirections hatHeld;
    PadDirections stickHeld;
    PadDirections directionsSent;
};

// Starts SDL's joystick part and opens the first pad; without one (or without joystick
// support) the game plays from the keyboard alone.
void startGamepad();
// Once on every arrival at the title: the pads are listed again and the first opened, so that
// one plugged in (or in again) since is found.
void lookForGamepadOnTitle();
bool gamepadOpen();
// Closes the pad and stops SDL's joystick part; swimming it held is let go.
void stopGamepad();
void handleGamepadEvent(const SDL_Event &event);

// ---- startup.cpp: start-up order, the window, the exit handler ---------------------------

int gameMain(int argc, char **argv); // the whole program; main() returns its result
// The pools, the textures, the crocodile's first record and the sound, in this order.
void loadAssets();
void setupVideo(bool fullscreen, bool swapControl, int width, int height, int bitsPerPixel);
// setupVideo without leaving on failure: nullptr once the window is open, else what failed
// ("Video query failed", "Video mode set failed"), with SDL_GetError() saying why.
const char *tryVideoMode(bool fullscreen, bool swapControl, int width, int height,
                         int bitsPerPixel);
// The world's orthographic projection and the clear colour; needs a current OpenGL context.
void setupProjection();
void seedRandom();
void shutdownLibraries();

// ---- icon.cpp: the window's icon ------------------------------------------------------------

// The 48x48 desktop icon's PNG bytes, put into the program by the build (cmake/WindowIcon.cmake).
extern const uint8_t windowIconPng[];
extern const uint32_t windowIconPngSize;
// Gives the window the game's icon; SDL takes it only between SDL_Init and the window's opening.
void setWindowIcon();

// ---- diagnostics.cpp: frame-rate counter and debug console --------------------------------
// Aids for a developer chasing a slow frame or a lost message: --fps runs the frame-rate counter;
// nothing in the game opens the console.

typedef void (*FrameRateReporter)(float framesPerSecond, int32_t userValue);

void printFrameRate(float framesPerSecond, int32_t userValue);

struct FrameRateCounter {
    float fpsElapsed = 0.0f;
    uint32_t fpsFrames = 0;
    FrameRateReporter fpsReporter = printFrameRate;
    int32_t fpsReporterValue = 0;
};

void countFrame(float dt);
void setFrameRateReporter(FrameRateReporter reporter, int32_t userValue);
void openDebugConsole();

// ---- playback.cpp: watching a replay in the window -----------------------------------------

// The speeds a replay can be watched at, slowest first.
enum PlaybackSpeed : int32_t {
    PlaybackQuarterSpeed,
    PlaybackHalfSpeed,
    PlaybackNormalSpeed, // 1x
    PlaybackDoubleSpeed,
    PlaybackFourfoldSpeed,
    PlaybackSpeedCount
};
// Quarters of a tick per loop tick: from a quarter of the speed to four times it.
constexpr int32_t PlaybackSpeedQuarters[PlaybackSpeedCount] = {1, 2, 4, 8, 16};
static_assert(std::all_of(std::begin(PlaybackSpeedQuarters), std::end(PlaybackSpeedQuarters),
                          [](int32_t quarters) { return quarters > 0; }),
              "PlaybackSpeedQuarters needs a speed for every PlaybackSpeed");

struct Playback {
    bool active = false;
    std::string path;
    ReplayRun run;
    World before; // where the player was: Escape or the replay's end goes back there
    int32_t speed = PlaybackNormalSpeed;
    int32_t owedQuarters = 0;      // of a tick, at slow speeds
    void (*gameTick)() = nullptr;  // the loop's own tick, back once the replay ends
    ScreenId backTo = ScreenCount; // where the end goes; ScreenCount: the rules' state's screen
};

// Loads and starts the replay: the loop's ticks play it, the keys steer the playback. False,
// with one line on standard error saying why, for a file that cannot be played.
bool startPlayback(const std::string &path);
// The same for a replay already read and checked; `label` names it in what is said, and its end
// goes back to `backTo` (ScreenCount: the screen of the rules' state, as for a file).
void startPlaybackOf(Replay replay, const std::string &label, ScreenId backTo = ScreenCount);
// Keys 1 to 8 on the score list: the row's replay; true when the key was taken.
bool startRowPlaybackKey(int32_t sdlSymbol);
void endPlayback();

// ---- controls.cpp: the lookup from keys to actions --------------------------------------------

// Built once whenever the bindings or the table of actions change, never per key.
struct KeyLookup {
    uint32_t generation = 0;
    const ControlActionInfo *rows = nullptr;
    int32_t count = -1;
    std::unordered_map<int32_t, std::vector<ControlAction>> byKey;
    std::unordered_map<int32_t, std::vector<ControlAction>> byPadButton;
};

// The keys down now, each with the screen it went down on; a key let go is dropped.
struct HeldKeys {
    std::unordered_map<int32_t, ScreenId> downOn;
};

// ---- extras.cpp: what the screens show besides the world -----------------------------------

// The last note a key gave, and which rows of the score table have a replay, kept between frames
// so that the files are looked at only when the table comes up.
struct ExtrasState {
    ScreenNote note;
    double noteShownAt = 0.0; // seconds, the loop's clock
    bool tableChecked = false;
    uint32_t rowsWithReplay = 0;
    // The question asked beside the game when the table came up, and its answer once in.
    uint32_t rowReplaysTicket = 0;
    bool rowReplaysKnown = false;
    std::vector<std::string> rowReplayPaths;
    bool lastScoreOnList = false; // the list came up at a game's end, so its score belongs there
};

// The notes after the keys that show nothing else: the sound level (with a bar, or "muted"),
// window or fullscreen, a replay's speed.
void noteSoundLevel();
void noteScreenMode();
void notePlaybackSpeed();
void noteNoReplay(int32_t row); // 0 for the first row
// What the world's table said: a rank, a refusal; up for `seconds`.
void noteWorld(const std::string &text, float seconds);
// The note as it stands at `now` (the loop's clock, seconds).
ScreenNote noteShown(double now);
// Bit r for row r with a replay; the folder is read on the score list's arrival only.
void checkRowReplays();
// In the loop's pass: takes in the answer once it is there; true when the marks changed.
bool takeRowReplays();
// A row's replay as the answer gave it, or looked up now when it has not come yet.
std::string knownRowReplayPath(int32_t row);
// On the score list's arrival: whether the score shown under it is the game just ended.
void noteWhereTheListCameFrom();
bool lastScoreOnList();
uint32_t rowsWithReplay();

// ---- online.cpp: the world's score table: a game shared, its rank, the world page ----------

constexpr int32_t WorldRows = HighScoreRows;      // the world page's best, as many as the list
constexpr uint32_t FirstRetryMs = 2000;           // the wait after a send that must be retried
constexpr uint32_t LongestRetryMs = 64000;        // the waits double up to this
constexpr size_t MaxTableAnswerBytes = 64u << 10; // a JSON answer of the API is far smaller
constexpr size_t WorldIdHexDigits = 64;           // a row's id: the hash of its replay
constexpr float WorldNoteSeconds = 4.0f;

// A row of the world's table as an answer gave it, checked.
struct WorldRow {
    int64_t rank = 0; // 1 for the best
    std::string id;   // lower-case hex, WorldIdHexDigits of it
    std::string name; // letters and spaces, as the score table takes them
    uint32_t score = 0;
    uint32_t ticks = 0;
};

// The answers of the API, read with no trust: false for anything but what the API sends (not
// JSON, a field missing or of another type, a number out of range, an id that is no hash, a name
// the score table would not take, more rows than asked for).
// A taken game's row; `total` is -1 when the answer does not say how many rows there are.
bool parseTakenRow(const std::string &body, WorldRow &row, int64_t &total);
bool parseWorldTable(const std::string &body, std::vector<WorldRow> &rows, int64_t &total);

// What the answer to a shared game means for its file: taken (201, 200) leaves the outbox;
// refused (another 4xx) is kept aside and never sent again; anything else (429, 503, no
// connection, a server in trouble) is tried again later.
enum SendVerdict { SendTaken, SendRefused, SendLater };
SendVerdict verdictOfSend(bool answered, int status);
// The wait before the next try after `failures` (1 and up) in a row: doubling to a cap.
uint32_t retryWaitMs(uint32_t failures);

enum WorldPageState { WorldPageLoading, WorldPageShown, WorldPageUnreachable };

struct OutboxEntry {
    std::string name; // its file in the outbox folder
    std::string bytes;
};

struct OnlineState {
    bool outboxAsked = false;        // the folder's files were looked for, once a server was set
    bool outboxRead = false;         // and they came
    std::vector<OutboxEntry> outbox; // sent one at a time, the first first
    uint32_t sending = 0;            // the request sending the first; 0: none under way
    uint32_t failures = 0;           // sends in a row to be tried again
    uint32_t nextSendMs = 0;         // the loop's clock: no send before then
    bool asking = false;             // the question stands on the score list
    std::string askedBytes;          // the game it asks about
    std::string listLine;            // after the answer: the rank, under the list
    bool ownKnown = false;           // the player's best shared row, from the answers
    WorldRow ownBest;
    WorldPageState page = WorldPageLoading;
    uint32_t listRequest = 0;
    std::vector<WorldRow> best;
    int64_t total = 0;
    uint32_t replayRequest = 0; // a row's replay on its way
    int32_t replayRow = -1;
    bool unreachableSaid = false; // once a run on standard error
};

// The server in force: --server, else the settings'; empty: none, and nothing is ever sent.
const std::string &worldServer();
// On the score list's arrival after a row was named: shares the game, asks, or does nothing,
// as the settings say.
void offerGameToWorld();
// The line under the list: the question while it stands, then the rank the shared game earned;
// empty when there is neither.
std::string shareQuestion();
// Y and N, and the pad's start and back buttons, answer the question; true when taken.
bool answerShareKey(int32_t sdlSymbol);
bool answerShareButton(int32_t button);
// Every pass of the loop: takes in the platform's answers, sends what waits; never waits. True
// when the picture may have changed.
bool tendWorldTable(uint32_t nowMs);
void openWorldPage(); // the world action
// Keys 1 to 8 on the world page: the row's replay, fetched, checked and played.
bool startWorldRowPlayback(int32_t row);
WorldTableView worldTableView();

// ---- startup.cpp: the shell's state ------------------------------------------------------------

// Everything the shell keeps for the whole run, grouped by the file that owns it.
struct Shell {
    GameOptions options;
    LoopState loop;
    ScreenState screen;
    FrameRateCounter fps;
    Playback playback;
    ScreenFlow screens;
    ControlsCursor controls;
    KeyLookup keys;
    HeldKeys held;
    ExtrasState extras;
    GamepadState gamepad;
    OnlineState online;
};
extern Shell shell;
