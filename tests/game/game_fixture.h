// Shared set-up of the rules tests: a fresh world in a temporary folder, a scripted random
// source that counts its draws, and the cues the rules played.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/game_local.h"
#include "support/test_support.h"

// A generator value for which randomBelow(10000) gives 9999: no spawn chance is that high.
constexpr int32_t QuietDraw = 29999;

// Values handed to randomBelow in order. Once they run out every draw is QuietDraw and is
// counted as an overdraw, so a test can tell one draw too many from the right count.
struct ScriptedDraws {
    std::vector<int32_t> values;
    size_t next;
    int overdraws;
};
extern ScriptedDraws scriptedDraws;
void scriptDraws(const std::vector<int32_t> &values);
int32_t scriptedRandom();
size_t drawsTaken(); // scripted values used plus overdraws

extern std::vector<SoundCue> heardCues;

// Actors as the spawner would make them, at a chosen place.
Actor stoneAt(float x, float y);
Actor trunkAt(float x, float y);
Actor piranhaAt(float x, float y, float vx);
int putInSlot(int slot, const Actor &actor); // returns the slot

// A game in progress, nothing in the river, a generator that never spawns and a working
// folder of its own for the high-score file.
struct GameTest : ::testing::Test {
    TempDir folder;
    ScopedWorkingDir inFolder{folder.path};
    void SetUp() override;
    void TearDown() override;
    void runTicks(int count);
};
