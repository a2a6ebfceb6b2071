// Cost of one simulation tick with a full river (50 objects) and all 10 effects showing.
#include <benchmark/benchmark.h>

#include "app/app.h"
#include "game/game.h"
#include "render/render.h"

constexpr int32_t QuietDraw = 29999; // randomBelow(10000) = 9999: nothing spawns

static int32_t quietRandom() { return QuietDraw; }

// Fifty standing objects in ten lanes below the crocodile: 20 stones and 20 trunks make 400
// grounding pairs to test every tick, and ten effects never expire.
static void fillWorld()
{
    createWorldPools();
    resetGameVariables();
    setupPlayer();
    for (int slot = 0; slot < RiverObjectSlots; ++slot) {
        Actor &actor = riverObjects[slot];
        clearActor(actor);
        const int lane = slot % 10;
        actor.x = -9.0f + 1.8f * static_cast<float>(slot / 10);
        actor.y = -7.0f + 1.3f * static_cast<float>(lane);
        actor.active = true;
        actor.frameCount = 1;
        actor.vx = 0.0f;
        if (lane < 4) {
            actor.kind = KindStone;
            actor.width = actor.height = 1.2f;
            actor.grounded = true;
            actor.frameSet = stoneFrames;
        } else if (lane < 8) {
            actor.kind = KindTrunk;
            actor.width = 4.0f;
            actor.height = 0.8f;
            actor.frameSet = trunkFrames;
        } else {
            actor.kind = KindPiranha;
            actor.width = 0.7f;
            actor.height = 0.3f;
            actor.frameSet = piranhaFrames;
            actor.frameCount = 3;
            actor.stepDuration = 0.2f;
            actor.animSequence = piranhaSequence;
            actor.animLength = 4;
        }
    }
    for (int i = 0; i < EffectSlots; ++i)
        spawnEffect(0.0f, 0.0f, 1e9f, 0.4f, 1.5f, EffectHit, 0);
    gameState = StatePlaying;
    player.y = 7.5f; // above the top lane: every contact is tested, none hits
    randomSource = quietRandom;
}

static void BM_SimulationTickFullWorld(benchmark::State &state)
{
    fillWorld();
    for (auto _ : state) {
        simulationTick();
        benchmark::ClobberMemory();
    }
    state.counters["objects"] = RiverObjectSlots;
    state.counters["effects"] = EffectSlots;
}
BENCHMARK(BM_SimulationTickFullWorld);

BENCHMARK_MAIN();
