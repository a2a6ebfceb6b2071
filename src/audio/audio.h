// Audio engine: OpenAL through ALUT, every sound decoded whole at start-up with vorbisfile,
// one looping music source and a ring of 20 cue sources. No OpenAL header here.
#pragma once

#include <cstdint>

enum SoundCue : int32_t {
    CueBite = 0,
    CueCrash = 1,
    CueDeath = 2,
    CueEat = 3,
    CueDive = 4,
};

constexpr int CueSourceCount = 20;

extern uint32_t cueSources[CueSourceCount];
extern int32_t nextCueSource;
extern uint32_t biteBuffer, crashBuffer, deathBuffer, eatBuffer, diveBuffer;
extern uint32_t musicSource;
extern uint32_t musicBuffer;
extern bool musicPlaying;

// Told of every cue the game plays, before it sounds; the headless runner and tests listen here.
typedef void (*CueObserver)(SoundCue cue);
extern CueObserver cueObserver;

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
