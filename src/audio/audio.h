// Audio engine: OpenAL through ALUT, every sound decoded whole at start-up with vorbisfile,
// one looping music source and a ring of cue sources. No OpenAL header here. The rules reach
// it only through the game's sound sink, which initAudio fills.
#pragma once

#include <cstdint>

#include "game/game.h"

extern uint32_t biteBuffer, crashBuffer, deathBuffer, eatBuffer, diveBuffer;
extern uint32_t musicSource;
extern uint32_t musicBuffer;
extern bool musicPlaying;

void initAudio();
uint32_t loadOggBuffer(const char *path);
void setupSource(uint32_t source, uint32_t buffer, float gain, bool looping);
void playCue(uint32_t buffer, float gain);
void playBiteCue();
void playCrashCue();
void playDeathCue();
void playEatCue();
void playDiveCue();
void pauseMusic();
void resumeMusic();
void shutdownAudio();
