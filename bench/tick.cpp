// Cost of one simulation tick with a full river (50 objects) and all 10 effects showing, alone
// and with the copy of the world the main loop keeps for blending.
#include <benchmark/benchmark.h>

#include "game/game.h"

constexpr int32_t QuietDraw = 29999; // randomBelow(10000) = 9999: nothing spawns

static int32_t quietRandom() { return QuietDraw; }

// Fifty standing objects in ten lanes below the crocodile: 20 stones and 20 trunks make 400
// grounding pairs to test every tick, and ten effects never expire.
static void fillWorld()
{
    world = worldAtProgramStart();
    for (int slot = 0; slot < RiverObjectSlots; ++slot) {
        const int lane = slot % 10;
        const ActorKind kind = lane < 4 ? KindStone : lane < 8 ? KindTrunk : KindPiranha;
        Actor &actor = world.run.riverObjects[slot];
        actor = actorOfKind(kind);
        actor.x = -9.0f + 1.8f * static_cast<float>(slot / 10);
        actor.y = -7.0f + 1.3f * static_cast<float>(lane);
        actor.vx = 0.0f; // standing still, so the lanes keep their pairs
        actor.stepDuration = kind == KindPiranha ? 0.2f : 0.0f;
    }
    for (int i = 0; i < EffectSlots; ++i)
        spawnEffect(0.0f, 0.0f, 1e9f, 0.4f, 1.5f, EffectHit, 0);
    world.run.gameState = StatePlaying;
    world.game.player.y = 7.5f; // above the top lane: every contact is tested, none hits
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

// The tick as the main loop runs it when frames are blended: the world of the tick before is
// kept by copying the whole record first.
static void BM_SimulationTickKeepingPrevious(benchmark::State &state)
{
    fillWorld();
    static World previous;
    for (auto _ : state) {
        previous = world;
        simulationTick();
        benchmark::ClobberMemory();
    }
    state.counters["worldBytes"] = sizeof(World);
}
BENCHMARK(BM_SimulationTickKeepingPrevious);

BENCHMARK_MAIN();
