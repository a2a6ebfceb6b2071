// What the screens show besides the world: a short note after a key that changes nothing else
// on screen, and which rows of the score table have a replay behind them.
#include <cstdio>
#include <string>

#include <SDL/SDL.h>

#include "app/app.h"
#include "store/store.h"

static void showNote(const std::string &text, float barShare, float seconds = NoteSeconds)
{
    ExtrasState &extras = shell.extras;
    extras.note.text = text;
    extras.note.barShare = barShare;
    extras.note.seconds = seconds;
    extras.noteShownAt = loopHooks.readClockMs() * SecondsPerMs;
}

void noteWorld(const std::string &text, float seconds) { showNote(text, -1.0f, seconds); }

void noteSoundLevel()
{
    if (settings.muted)
        showNote("muted", -1.0f);
    else
        showNote("sound",
                 static_cast<float>(settings.volumeTenths) / static_cast<float>(MaxVolumeTenths));
}

void noteScreenMode() { showNote(shell.screen.fullscreenShown ? "fullscreen" : "window", -1.0f); }

// "speed 0.25x" to "speed 4x": quarters of a tick per loop tick, 1x at the normal speed.
void notePlaybackSpeed()
{
    const double times = static_cast<double>(PlaybackSpeedQuarters[shell.playback.speed]) /
                         PlaybackSpeedQuarters[PlaybackNormalSpeed];
    char text[32];
    std::snprintf(text, sizeof text, "speed %gx", times);
    showNote(text, -1.0f);
}

void noteNoReplay(int32_t row)
{
    showNote("row " + std::to_string(row + 1) + " has no replay", -1.0f);
}

// The replay folder is read once each time the table comes up, never on every frame, and beside
// the game: a locked or crowded folder must not hold up the list, which shows at once and gets
// its marks when they are known.
void checkRowReplays()
{
    ExtrasState &extras = shell.extras;
    extras.rowsWithReplay = 0;
    extras.rowReplaysKnown = false;
    extras.rowReplayPaths.clear();
    extras.rowReplaysTicket = askRowReplays();
    takeRowReplays();
}

bool takeRowReplays()
{
    ExtrasState &extras = shell.extras;
    if (extras.rowReplaysKnown || extras.rowReplaysTicket == 0 ||
        !rowReplaysAnswered(extras.rowReplaysTicket, extras.rowReplayPaths))
        return false;
    extras.rowReplaysKnown = true;
    extras.rowsWithReplay = 0;
    for (size_t row = 0; row < extras.rowReplayPaths.size(); ++row)
        if (!extras.rowReplayPaths[row].empty())
            extras.rowsWithReplay |= 1u << row;
    return true;
}

std::string knownRowReplayPath(int32_t row)
{
    const ExtrasState &extras = shell.extras;
    if (!extras.rowReplaysKnown)
        return rowReplayPath(row); // asked for before the answer came: waited for
    return static_cast<size_t>(row) < extras.rowReplayPaths.size() ? extras.rowReplayPaths[row]
                                                                   : "";
}

uint32_t rowsWithReplay() { return shell.extras.rowsWithReplay; }

// From a game (or its name entry) the score is the one just made; from the title it is only what
// the last game left behind. Back from a replay the list is as it was before the replay.
void noteWhereTheListCameFrom()
{
    const ScreenId from = shell.screens.previous;
    if (from != ScreenReplay)
        shell.extras.lastScoreOnList = from == ScreenPlay || from == ScreenNameEntry;
}

bool lastScoreOnList() { return shell.extras.lastScoreOnList; }

ScreenNote noteShown(double now)
{
    ScreenNote note = shell.extras.note;
    note.shownSeconds = static_cast<float>(now - shell.extras.noteShownAt);
    return note;
}
