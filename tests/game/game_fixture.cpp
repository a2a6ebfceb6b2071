// Shared set-up of the rules tests.
#include "game/game_fixture.h"

#include <cstring>

ScriptedDraws scriptedDraws;
std::vector<SoundCue> heardCues;

void scriptDraws(const std::vector<int32_t> &values) { scriptedDraws = {values, 0, 0}; }

int32_t scriptedRandom()
{
    if (scriptedDraws.next < scriptedDraws.values.size())
        return scriptedDraws.values[scriptedDraws.next++];
    ++scriptedDraws.overdraws;
    return QuietDraw;
}

size_t drawsTaken() { return scriptedDraws.next + static_cast<size_t>(scriptedDraws.overdraws); }

static void hearCue(SoundCue cue) { heardCues.push_back(cue); }

Actor stoneAt(float x, float y)
{
    Actor actor;
    clearActor(actor);
    actor.width = 1.2f;
    actor.height = 1.2f;
    actor.x = x;
    actor.y = y;
    actor.layer = 2;
    actor.drawWidth = 1.6f;
    actor.drawHeight = 1.6f;
    actor.vx = -3.0f;
    actor.kind = KindStone;
    actor.active = true;
    actor.grounded = true;
    actor.frameSet = stoneFrames;
    actor.frameCount = 1;
    return actor;
}

Actor trunkAt(float x, float y)
{
    Actor actor = stoneAt(x, y);
    actor.width = 4.0f;
    actor.height = 0.8f;
    actor.layer = 3;
    actor.drawWidth = 5.2f;
    actor.vx = -5.0f;
    actor.kind = KindTrunk;
    actor.grounded = false;
    actor.frameSet = trunkFrames;
    return actor;
}

Actor piranhaAt(float x, float y, float vx)
{
    Actor actor;
    clearActor(actor);
    actor.width = 0.7f;
    actor.height = 0.3f;
    actor.x = x;
    actor.y = y;
    actor.layer = 1;
    actor.drawWidth = 0.9f;
    actor.drawHeight = 0.6f;
    actor.vx = vx;
    actor.kind = KindPiranha;
    actor.active = true;
    actor.frameSet = piranhaFrames;
    actor.frameCount = 3;
    actor.stepDuration = 0.2f;
    actor.animSequence = piranhaSequence;
    actor.animLength = 4;
    return actor;
}

int putInSlot(int slot, const Actor &actor)
{
    riverObjects[slot] = actor;
    return slot;
}

void GameTest::SetUp()
{
    createWorldPools();
    resetGameVariables();
    std::memset(&highScores, 0, sizeof highScores);
    setupPlayer();
    gameState = StatePlaying;
    paused = false;
    upHeld = downHeld = leftHeld = rightHeld = false;
    scriptDraws({});
    randomSource = scriptedRandom;
    heardCues.clear();
    cueObserver = hearCue;
}

void GameTest::TearDown()
{
    randomSource = nextRandom;
    cueObserver = nullptr;
    gameState = StateTitle;
}

void GameTest::runTicks(int count)
{
    for (int i = 0; i < count; ++i)
        simulationTick();
}
