// Shared set-up of the rules tests.
#include "game/game_fixture.h"

#include <cstring>

ScriptedDraws scriptedDraws;
std::vector<SoundCue> heardCues;

// Restarts the script: the given values from the first one, and the overdraw count back at zero.
void scriptDraws(const std::vector<int32_t> &values) { scriptedDraws = {values, 0, 0}; }

int32_t scriptedRandom()
{
    if (scriptedDraws.next < scriptedDraws.values.size())
        return scriptedDraws.values[scriptedDraws.next++];
    ++scriptedDraws.overdraws;
    // Past the end of the script, each call counts one overdraw and gives the value that spawns
    // nothing.
    return QuietDraw;
}

// Both kinds of draw together: three scripted values used and two overdraws give 5.
size_t drawsTaken() { return scriptedDraws.next + static_cast<size_t>(scriptedDraws.overdraws); }

static void hearCue(SoundCue cue) { heardCues.push_back(cue); }

// As the spawner makes them (first picture variant), at a chosen place.
static Actor kindAt(ActorKind kind, float x, float y)
{
    Actor actor = actorOfKind(kind);
    actor.x = x;
    actor.y = y;
    return actor;
}

Actor stoneAt(float x, float y) { return kindAt(KindStone, x, y); }

Actor trunkAt(float x, float y) { return kindAt(KindTrunk, x, y); }

Actor piranhaAt(float x, float y, float vx)
{
    Actor actor = kindAt(KindPiranha, x, y);
    actor.vx = vx;
    actor.stepDuration = 0.2f;
    return actor;
}

int putInSlot(int slot, const Actor &actor)
{
    // Overwrites whatever the slot held, active or not.
    world.run.riverObjects[slot] = actor;
    return slot;
}

void GameTest::SetUp()
{
    world = worldAtProgramStart();
    std::memset(&scoreBook.highScores, 0, sizeof scoreBook.highScores);
    world.run.gameState = StatePlaying;
    // An empty script comes first, so every draw from here on is an overdraw returning QuietDraw
    // until a test scripts its own.
    scriptDraws({});
    randomSource = scriptedRandom;
    heardCues.clear();
    soundSink = SoundSink{hearCue};
}

void GameTest::TearDown()
{
    // Puts back the built-in generator and a sink with no function, undoing what SetUp swapped in.
    randomSource = nextRandom;
    soundSink = SoundSink{nullptr};
    world.run.gameState = StateTitle;
}

void GameTest::runTicks(int count)
{
    for (int i = 0; i < count; ++i)
        simulationTick();
}
