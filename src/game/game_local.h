// What only the rules' own files share: the steps of the tick that the tick composes, and the
// hand-offs between them.
#pragma once

#include "game/game.h"

// ---- tick.cpp --------------------------------------------------------------------------------

void updateActor(Actor &actor);

// ---- flow.cpp --------------------------------------------------------------------------------

void startDive();
// The end of a finished game: its score goes into the table and the screen follows from it.
void handOverFinalScore(uint32_t finalScore);

// ---- collide.cpp -----------------------------------------------------------------------------

struct Contact {
    bool hit;
    float x;
    float y;
};

// The river objects the bed holds and those that run aground on them, by slot. Listed afresh
// within every tick and needed only there, so they live outside the world and a copy of the
// world does not carry them.
struct GroundingLists {
    int32_t groundedIndices[RiverObjectSlots];
    int32_t groundedCount;
    int32_t floatingIndices[RiverObjectSlots];
    int32_t floatingCount;
};

bool intervalOverlap(float a, float b, float c, float d);
Contact boxContact(const Actor &first, const Actor &second);
void collidePlayer();
GroundingLists listGroundedAndFloating();
void groundFloatingObjects();

// ---- spawn.cpp -------------------------------------------------------------------------------

void spawnRiverObjects();
void placeRiverObject(const Actor &candidate);

// ---- gameover.cpp ----------------------------------------------------------------------------

void checkDeath();
void advanceGameOverClock();

// ---- sound.cpp -------------------------------------------------------------------------------

void playSound(SoundCue cue);

// ---- replayformat.cpp --------------------------------------------------------------------------

uint8_t heldArrowBits(const RunState &run);
void holdArrowsOf(uint8_t bits, RunState &run);
