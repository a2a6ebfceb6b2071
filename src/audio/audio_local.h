// What only the audio engine's own files share: the sources' set-up, the cues one by one, the
// music's pause, and the listener's level.
#pragma once

#include "audio/audio.h"

// ---- audio.cpp -------------------------------------------------------------------------------

void setupSource(uint32_t source, uint32_t buffer, float gain, bool looping);
void playBiteCue();
void playCrashCue();
void playDeathCue();
void playEatCue();
void playDiveCue();
// Called on every frame; each changes OpenAL's state only when the music's state changes.
void pauseMusic();
void resumeMusic();

// ---- volume.cpp ------------------------------------------------------------------------------

// The listener's gain the settings ask for: the volume in tenths, nothing while muted.
float listenerGainOf(const Settings &chosen);
// Gives the listener the gain of the settings; touches no OpenAL while no audio runs.
void applySoundLevel();
