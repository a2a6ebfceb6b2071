// Audio engine: OpenAL on the default device, the cues decoded whole at start-up with vorbisfile,
// the music streamed through a few queued buffers, and a ring of cue sources. No OpenAL header
// here. The rules reach it only through the game's sound sink, which initAudio fills.
#pragma once

#include <cstdint>

#include "game/game.h"
#include "store/store.h"

constexpr int CueSourceCount = 20; // a cue is cut short only by the twentieth cue after it

// The engine's state, one record for its whole run: the buffers, the music source and the ring
// of cue sources.
struct AudioEngine {
    bool running; // from initAudio to shutdownAudio; without it (--nosound) nothing calls OpenAL
    uint32_t cueBuffers[SoundCueCount]; // in the order of SoundCue
    uint32_t musicSource;               // streamed: buffers queued by music.cpp
    bool musicPlaying;
    uint32_t cueSources[CueSourceCount];
    int32_t nextCueSource;
    bool deviceHeld; // the mixer paused with the game, where OpenAL Soft can pause it
};
extern AudioEngine audio;

// Each cue's row of the data list, in the order of SoundCue; the music's row.
extern const DataFileId cueFiles[SoundCueCount];
extern const DataFileId musicFile;

// The default device and a context on it, made current; false, with nothing left open, where
// there is none. Closing takes down the current context and its device.
bool openAudioDevice();
void closeAudioDevice();
void initAudio();
uint32_t loadOggBuffer(const char *path);
void playCue(uint32_t buffer, float gain);
// A cue the shell plays for what it sees a tick did, where the rules play none; silent without
// the engine (--nosound).
void playShellCue(SoundCue cue);
// The music is silent exactly while the game is frozen by the pause; the main loop says which in
// every pass, and while the music plays this also keeps its stream fed.
void holdMusic(bool held);
// The music whose files came after start-up (the browser fetches them after the first picture),
// started from its first note, silent while the pause holds it: true once its stream runs. False
// without audio or for a track that cannot be decoded.
bool startLateMusic();
void shutdownAudio();

// ---- music.cpp: the music, streamed ------------------------------------------------------------
// The loop must feed the stream at least every (MusicStreamBuffers - 1) chunks, 1.5 s: its
// longest stall counts as 0.2 s.

// Under the cues: OpenAL Soft plays a mono cue 4.7 dB down in each of two speakers, so at a
// quarter the music's middling moments lie some 11 dB under a cue's loudest.
constexpr float MusicGain = 0.25f;
constexpr int MusicStreamBuffers = 4;
constexpr int MusicChunkFrames = 22050; // sample frames per buffer: half a second at 44.1 kHz
constexpr int MusicBuffersAtStart = 2;  // decoded before the music starts: all it waits for
// The music's comment naming the sample frame its loop starts at: the opening before it plays
// once, and the end leads back there (a track without it loops whole).
constexpr const char *MusicLoopStartTag = "LOOPSTART";

// Opens the track (from the bytes the data check read, else the file) and queues its first
// buffers on the music source; false, and silence, for a track that cannot be decoded.
bool startMusic(const char *path);
// Refills the buffers the source has played, and restarts a source that ran dry.
void feedMusic();
int musicBuffersQueued();
void stopMusicStream();

// ---- volume.cpp: the player's sound level over music and cues together -------------------------
// The level is the listener's gain, which multiplies every source's own gain: the music keeps
// its place under the cues at every level.

// The M key: mutes or unmutes, remembers it and applies it.
void toggleMute();
// The - and + keys: moves the volume by that many tenths within 0 to 10, and on a change
// remembers it and applies it. The mute is a separate choice: the level changes under it.
void stepVolume(int32_t tenths);
