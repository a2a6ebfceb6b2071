// What only the audio engine's own files share: the ring of cue sources.
#pragma once

#include "audio/audio.h"

constexpr int CueSourceCount = 20;

extern uint32_t cueSources[CueSourceCount];
extern int32_t nextCueSource;
