// The replay screen: the main loop's ticks play a recorded game at the chosen speed, with the
// game's music and cues, and the player's keys steer only the playback.
#include <cstdio>

#include <SDL/SDL.h>

#include "app/app.h"
#include "render/render.h"

static void sayRefused(const std::string &path, const std::string &why)
{
    std::fprintf(stderr, "zathrowe: %s: %s\n", path.c_str(), why.c_str());
}

// Runs as the loop's tick: as many replay ticks as the speed owes, a quarter tick at a time.
static void playbackTick()
{
    Playback &playback = shell.playback;
    playback.owedQuarters += PlaybackSpeedQuarters[playback.speed];
    while (playback.active && playback.owedQuarters >= PlaybackSpeedQuarters[PlaybackNormalSpeed]) {
        playback.owedQuarters -= PlaybackSpeedQuarters[PlaybackNormalSpeed];
        const ReplayStep step = stepReplayRun(playback.run);
        if (step == ReplayDesync)
            sayRefused(playback.path, playback.run.problem);
        if (step != ReplayRunning)
            endPlayback();
    }
}

bool startPlayback(const std::string &path)
{
    Replay replay;
    std::string why;
    if (!loadReplayFile(path, replay, why)) {
        sayRefused(path, why);
        return false;
    }
    startPlaybackOf(std::move(replay), path);
    return true;
}

void startPlaybackOf(Replay replay, const std::string &label, ScreenId backTo)
{
    Playback &playback = shell.playback;
    ReplayRun run;
    run.replay = std::move(replay);
    // The world the viewer returns to must not still owe a dying game's hand-off, nor hold its
    // recording open under the replay's world.
    settleDyingGame();
    playback.run = std::move(run);
    playback.path = label;
    playback.backTo = backTo;
    playback.before = world;
    playback.speed = PlaybackNormalSpeed;
    playback.owedQuarters = 0;
    playback.gameTick = loopHooks.runTick;
    loopHooks.runTick = playbackTick;
    playback.active = true;
    switchScreen(ScreenReplay);
    startReplayRun(playback.run);
}

void endPlayback()
{
    Playback &playback = shell.playback;
    if (!playback.active)
        return;
    const ReplayRun &run = playback.run;
    if (run.ticksRun >= run.replay.tickCount && run.problem.empty())
        std::printf("zathrowe: %s: watched to its end: score %u in %u ticks\n",
                    playback.path.c_str(), static_cast<unsigned>(world.game.score),
                    static_cast<unsigned>(run.ticksRun));
    std::fflush(stdout);
    playback.active = false;
    loopHooks.runTick = playback.gameTick;
    const bool quitting = world.run.quitRequested;
    world = playback.before; // back where the player was, the table untouched
    world.run.quitRequested = world.run.quitRequested || quitting;
    switchScreen(playback.backTo != ScreenCount ? playback.backTo
                                                : screenOfState(world.run.gameState));
}

bool startRowPlaybackKey(int32_t sdlSymbol)
{
    if (world.run.gameState != StateScoreList || sdlSymbol < SDLK_1 ||
        sdlSymbol >= SDLK_1 + HighScoreRows)
        return false;
    const int32_t row = sdlSymbol - SDLK_1;
    const std::string path = knownRowReplayPath(row);
    if (path.empty()) {
        std::fprintf(stderr, "zathrowe: row %d has no replay\n", static_cast<int>(row + 1));
        noteNoReplay(row);
    } else
        startPlayback(path);
    return true;
}

static void changeSpeed(int32_t step)
{
    const int32_t speed = shell.playback.speed + step;
    if (speed >= 0 && speed < PlaybackSpeedCount)
        shell.playback.speed = speed;
    notePlaybackSpeed(); // at either end too: the player sees the speed did not change
}

// Pause (or dive) holds the replay, right and left change its speed, back ends it. No other
// action reaches the replayed game; the shell's own (fullscreen, the sound) act by their rows.
static bool actOnReplay(ControlAction action, InputSource)
{
    switch (action) {
    case ActionBack: endPlayback(); return true;
    case ActionPause:
    case ActionDive: world.run.paused = !world.run.paused; return true; // holds loop and music
    case ActionRight: changeSpeed(+1); return true;
    case ActionLeft: changeSpeed(-1); return true;
    default: return false;
    }
}

// The watched game's own screen, marked as a replay.
static void drawReplay(const World &current)
{
    shell.screens.table.rows[screenOfState(current.run.gameState)].draw(current);
    drawReplayMark();
}

const ScreenInfo replayScreen = {
    .name = "replay",
    .state = NoGameState,
    .enter = nullptr,
    .act = actOnReplay,
    .takeKey = nullptr,
    .takeButton = nullptr,
    .draw = drawReplay,
};
