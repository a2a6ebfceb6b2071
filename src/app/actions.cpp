// The actions the player can bind, each in one row: its name, its default keys and pad button,
// the screens where it acts and what it does there. Keys find their action by these rows alone.
#include "app/app.h"
#include "audio/audio.h"

// The keys that change nothing else on screen say what they did in a note.
static void switchFullscreen()
{
    toggleFullscreen();
    noteScreenMode();
}
static void switchMute()
{
    toggleMute();
    noteSoundLevel();
}
static void stepVolumeDown()
{
    stepVolume(-1);
    noteSoundLevel();
}
static void stepVolumeUp()
{
    stepVolume(+1);
    noteSoundLevel();
}
// The table on its own, from the title: a way the rules' flow offers, shown as its screen once
// the loop follows the rules.
static void showScoreTable() { openScoreList(); }

// Where the rules' own keys act: the river screens, and the screens whose modules answer them.
constexpr uint32_t RiverScreens =
    onScreen(ScreenTitle) | onScreen(ScreenPlay) | onScreen(ScreenScoreList);
constexpr uint32_t MenuScreens = onScreen(ScreenNameEntry) | onScreen(ScreenControls);
constexpr uint32_t EveryScreen = (1u << ScreenCount) - 1u;

// The keys the game has always had: nothing changes for a player who changes nothing. Start
// acts outside a game and pause only in one, so the pad's Start button serves both.
const ControlActionInfo actionRows[ActionCount] = {
    {.name = "up",
     .defaultKeys = {"up"},
     .defaultPadButton = NoPadButton,
     .screens = RiverScreens | MenuScreens,
     .gameKey = KeyUp,
     .held = true},
    {.name = "down",
     .defaultKeys = {"down"},
     .defaultPadButton = NoPadButton,
     .screens = RiverScreens | MenuScreens,
     .gameKey = KeyDown,
     .held = true},
    {.name = "left",
     .defaultKeys = {"left"},
     .defaultPadButton = NoPadButton,
     .screens = RiverScreens | MenuScreens | onScreen(ScreenReplay),
     .gameKey = KeyLeft,
     .held = true},
    {.name = "right",
     .defaultKeys = {"right"},
     .defaultPadButton = NoPadButton,
     .screens = RiverScreens | MenuScreens | onScreen(ScreenReplay),
     .gameKey = KeyRight,
     .held = true},
    {.name = "dive",
     .defaultKeys = {"right ctrl", "space"},
     .defaultPadButton = PadDiveButton,
     .screens = RiverScreens | MenuScreens | onScreen(ScreenReplay),
     .gameKey = KeyRightCtrl},
    {.name = "pause",
     .defaultKeys = {"pause", "p"},
     .defaultPadButton = PadStartButton,
     .screens = onScreen(ScreenPlay) | onScreen(ScreenReplay),
     .gameKey = KeyPause},
    {.name = "start",
     .defaultKeys = {"return"},
     .defaultPadButton = PadStartButton,
     .screens = onScreen(ScreenTitle) | onScreen(ScreenScoreList) | MenuScreens,
     .vital = true,
     .gameKey = KeyReturn},
    {.name = "back",
     .defaultKeys = {"escape"},
     .defaultPadButton = PadBackButton,
     .screens = EveryScreen,
     .vital = true,
     .gameKey = KeyEscape},
    {.name = "fullscreen",
     .defaultKeys = {"f11"},
     .defaultPadButton = NoPadButton,
     .screens = EveryScreen,
     .run = switchFullscreen},
    {.name = "mute",
     .defaultKeys = {"m"},
     .defaultPadButton = NoPadButton,
     .screens = EveryScreen,
     .run = switchMute},
    {.name = "volume down",
     .defaultKeys = {"-", "[-]"},
     .defaultPadButton = NoPadButton,
     .screens = EveryScreen,
     .run = stepVolumeDown},
    {.name = "volume up",
     .defaultKeys = {"+", "=", "[+]"},
     .defaultPadButton = NoPadButton,
     .screens = EveryScreen,
     .run = stepVolumeUp},
    {.name = "controls",
     .defaultKeys = {"c"},
     .defaultPadButton = PadControlsButton,
     .screens = onScreen(ScreenTitle),
     .vital = true,
     .run = openControlsScreen},
    {.name = "scores",
     .defaultKeys = {"s"},
     .defaultPadButton = PadScoresButton,
     .screens = onScreen(ScreenTitle),
     .run = showScoreTable},
    // The world page answers it too: the same key goes back.
    {.name = "world",
     .defaultKeys = {"w"},
     .defaultPadButton = PadWorldButton,
     .screens = onScreen(ScreenTitle) | onScreen(ScreenScoreList) | onScreen(ScreenWorld),
     .run = openWorldPage},
};
static_assert(sizeof actionRows / sizeof actionRows[0] == ActionCount, "one row per action");
static_assert(ActionCount <= MaxControlActions, "the file's bit sets hold every action");
static_assert(ScreenCount < 32, "a row's screens are bits of one word");

void useGameActions() { controlActionTable = ControlActionTable{actionRows, ActionCount}; }

// In force from the program's start, before the settings file is read, in the game and in every
// test program that links the shell.
[[maybe_unused]] static const bool gameActionsInForce = (useGameActions(), true);
