// The seam between the rules and the audio engine: cues and the held music go through it.
#include "game/game.h"

SoundSink soundSink = {nullptr, nullptr};

void playSound(SoundCue cue)
{
    if (soundSink.playCue)
        soundSink.playCue(cue);
}

void holdMusic(bool held)
{
    if (soundSink.holdMusic)
        soundSink.holdMusic(held);
}
