// Playing a replay back: the world put where the recorded game started, its keys fed in at their
// ticks, and the world checked against the recorded check values as it goes.
#include <cstdio>
#include <cstring>

#include "game/game_local.h"

static void appendU32(std::string &out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFFu));
}

static void appendFloat(std::string &out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(out, bits);
}

// Field by field, never the records' raw bytes: padding would make the value depend on the
// compiler rather than the rules.
static uint32_t positionsOfWorld()
{
    std::string bytes;
    appendFloat(bytes, world.game.player.x);
    appendFloat(bytes, world.game.player.y);
    for (int32_t slot = 0; slot < RiverObjectSlots; ++slot) {
        const Actor &actor = world.run.riverObjects[slot];
        if (!actor.active)
            continue;
        appendU32(bytes, static_cast<uint32_t>(slot) | static_cast<uint32_t>(actor.kind) << 8);
        appendFloat(bytes, actor.x);
        appendFloat(bytes, actor.y);
    }
    buildCrcTable(crcTable);
    return crcOfBuffer(crcTable, bytes.data(), bytes.size());
}

ReplayCheck checkOfWorld(uint32_t tick)
{
    return {tick, world.run.randomState, world.game.score, world.game.lives, positionsOfWorld()};
}

static std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

std::string differencesOf(const ReplayCheck &recorded, const ReplayCheck &now)
{
    std::string out;
    auto add = [&out](const std::string &what) { out += (out.empty() ? "" : ", ") + what; };
    if (now.score != recorded.score)
        add("score " + std::to_string(now.score) + ", recorded " + std::to_string(recorded.score));
    if (now.lives != recorded.lives)
        add("lives " + std::to_string(now.lives) + ", recorded " + std::to_string(recorded.lives));
    if (now.randomState != recorded.randomState)
        add("generator " + hex(now.randomState) + ", recorded " + hex(recorded.randomState));
    if (now.positions != recorded.positions)
        add("positions differ");
    return out;
}

void startReplayRun(ReplayRun &run)
{
    const Replay &replay = run.replay;
    world.run.replaying = true; // before the new game, which would start a recording
    randomSource = nextRandom;  // what every replay was recorded with
    startNewGame();
    world.run.randomState = replay.startRandomState;
    holdArrowsOf(replay.startHeldArrows, world.run);
    world.run.waterPhaseU = replay.startWaterU;
    world.run.waterPhaseV = replay.startWaterV;
    run.ticksRun = 0;
    run.nextEvent = 0;
    run.nextCheck = 0;
    run.problem.clear();
}

static bool desync(ReplayRun &run, const std::string &what)
{
    run.problem = "desync at tick " + std::to_string(run.ticksRun) + ": " + what;
    return false;
}

// A recording ends where its game leaves play: Escape from a live game or after the hand-off,
// Escape on the title (which quits), the hand-off itself. A file with ticks after that was made
// by no recorder, and playing it on would take the watcher to other screens, or out.
static bool leftPlayTooEarly(ReplayRun &run, const char *how)
{
    run.problem = "damaged: the game " + std::string(how) + " at tick " +
                  std::to_string(run.ticksRun) + ", yet the replay goes on to tick " +
                  std::to_string(run.replay.tickCount);
    return true;
}

// Escape stays within the recorded game only in its dying seconds, when it leads to the title
// and the hand-off still follows there.
static bool escapeEndsRecording()
{
    return world.run.gameState != StatePlaying || world.game.playerAlive ||
           world.game.gameOverHandled;
}

// Feeds the keys that arrived before the next tick; false, with the problem, for one that would
// have ended the recording.
static bool feedEventsOfTick(ReplayRun &run)
{
    const std::vector<ReplayEvent> &events = run.replay.events;
    while (run.nextEvent < events.size() && events[run.nextEvent].tick == run.ticksRun) {
        const ReplayEvent &event = events[run.nextEvent++];
        if (event.press && event.key == KeyEscape && escapeEndsRecording())
            return !leftPlayTooEarly(run, "was left with Escape");
        if (event.press)
            pressKey(event.key, 0);
        else
            releaseKey(event.key);
    }
    return true;
}

static bool worldAsRecorded(ReplayRun &run)
{
    const std::vector<ReplayCheck> &checks = run.replay.checks;
    while (run.nextCheck < checks.size() && checks[run.nextCheck].tick == run.ticksRun) {
        const std::string differences =
            differencesOf(checks[run.nextCheck++], checkOfWorld(run.ticksRun));
        if (!differences.empty())
            return desync(run, differences);
    }
    if (run.ticksRun != run.replay.tickCount)
        return true;
    if (world.game.score != run.replay.finalScore)
        return desync(run, "final score " + std::to_string(world.game.score) + ", recorded " +
                               std::to_string(run.replay.finalScore));
    // A game over ends at its hand-off, or sooner in its dying seconds when a new game or a
    // replay began there and took the score over at once.
    if (run.replay.end == ReplayEndGameOver && !world.game.gameOverHandled &&
        world.game.playerAlive)
        return desync(run, "the game is not over, as recorded");
    return true;
}

ReplayStep stepReplayRun(ReplayRun &run)
{
    if (run.ticksRun >= run.replay.tickCount)
        return ReplayFinished;
    if (!feedEventsOfTick(run))
        return ReplayDesync;
    const bool handedOver = world.game.gameOverHandled;
    simulationTick();
    ++run.ticksRun;
    if (!worldAsRecorded(run))
        return ReplayDesync;
    if (!handedOver && world.game.gameOverHandled && run.ticksRun < run.replay.tickCount &&
        leftPlayTooEarly(run, "was over"))
        return ReplayDesync;
    return run.ticksRun >= run.replay.tickCount ? ReplayFinished : ReplayRunning;
}

static ReplayVerdict verifyDecodedReplay(ReplayRun &run)
{
    const World before = world;
    const RandomSource sourceBefore = randomSource;
    world = worldAtProgramStart();
    startReplayRun(run);
    ReplayStep step = ReplayRunning;
    while (step == ReplayRunning)
        step = stepReplayRun(run);
    ReplayVerdict verdict;
    verdict.score = world.game.score;
    verdict.ticks = run.ticksRun;
    verdict.handedOver = world.game.gameOverHandled;
    world = before;
    randomSource = sourceBefore;
    if (step == ReplayDesync) {
        verdict.outcome = ReplayDisproved;
        verdict.line = run.problem;
        return verdict;
    }
    verdict.outcome = ReplayProved;
    verdict.line = "score " + std::to_string(run.replay.finalScore) + " in " +
                   std::to_string(run.replay.tickCount) + " ticks, as recorded";
    return verdict;
}

bool verifyReplay(const std::string &path, std::string &line)
{
    ReplayRun run;
    if (!loadReplayFile(path, run.replay, line))
        return false;
    const ReplayVerdict verdict = verifyDecodedReplay(run);
    line = verdict.line;
    return verdict.outcome == ReplayProved;
}

ReplayVerdict verifyReplayBytes(const std::string &bytes)
{
    ReplayRun run;
    ReplayVerdict verdict;
    if (!decodeReplay(bytes, run.replay, verdict.line))
        return verdict;
    return verifyDecodedReplay(run);
}
