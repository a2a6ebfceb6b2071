// Watching a replay in the window: the main loop's ticks play it at the chosen speed, with the
// game's music and cues, and the player's keys steer only the playback.
#include <cstdio>

#include <SDL/SDL.h>

#include "app/app.h"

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
    Playback &playback = shell.playback;
    ReplayRun run;
    std::string why;
    if (!loadReplayFile(path, run.replay, why)) {
        sayRefused(path, why);
        return false;
    }
    playback.run = std::move(run);
    playback.path = path;
    playback.before = world;
    playback.speed = PlaybackNormalSpeed;
    playback.owedQuarters = 0;
    playback.gameTick = loopHooks.runTick;
    loopHooks.runTick = playbackTick;
    playback.active = true;
    startReplayRun(playback.run);
    return true;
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
}

bool startRowPlaybackKey(int32_t sdlSymbol)
{
    if (world.run.gameState != StateScoreList || sdlSymbol < SDLK_1 ||
        sdlSymbol >= SDLK_1 + HighScoreRows)
        return false;
    const int32_t row = sdlSymbol - SDLK_1;
    const std::string path = rowReplayPath(row);
    if (path.empty())
        std::fprintf(stderr, "zathrowe: row %d has no replay\n", static_cast<int>(row + 1));
    else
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

void handlePlaybackKey(int32_t sdlSymbol)
{
    switch (sdlSymbol) {
    case SDLK_ESCAPE: endPlayback(); break;
    case SDLK_SPACE:
    case SDLK_p:
    case SDLK_PAUSE: world.run.paused = !world.run.paused; break; // holds the loop and the music
    case SDLK_RIGHT: changeSpeed(+1); break;
    case SDLK_LEFT: changeSpeed(-1); break;
    default: break;
    }
}
