// The seam between the rules and the audio engine: the cues go through it.
#include "game/game_local.h"

SoundSink soundSink = {nullptr};

void playSound(SoundCue cue)
{
    if (soundSink.playCue)
        soundSink.playCue(cue);
}
