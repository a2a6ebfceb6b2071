// Stand-in until the audio engine lands: silence.
#include "audio/audio.h"

CueObserver cueObserver = nullptr;
bool musicPlaying = true;

static void announce(SoundCue cue)
{
    if (cueObserver)
        cueObserver(cue);
}

void initAudio() {}
void playBiteCue() { announce(CueBite); }
void playCrashCue() { announce(CueCrash); }
void playDeathCue() { announce(CueDeath); }
void playEatCue() { announce(CueEat); }
void playDiveCue() { announce(CueDive); }
void pauseMusic() { musicPlaying = false; }
void resumeMusic() { musicPlaying = true; }
void shutdownAudio() {}
