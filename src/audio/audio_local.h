// What only the audio engine's own files share: the sources' set-up, the cues one by one, the
// music's pause, the listener's level, and opening an Ogg Vorbis file from the bytes the data
// check read, or from the disk when it holds none.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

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

// ---- vorbis: the files behind the buffers and the stream -------------------------------------

// How ov_read hands out samples, and what OpenAL takes.
constexpr int SampleBytes = 2;  // 16-bit words
constexpr int LittleEndian = 0; // ov_read's big-endian flag
constexpr int SignedSamples = 1;
constexpr int MaxChannels = 2; // OpenAL's plain formats go no further

// A file in memory, read by vorbisfile through callbacks. It must stay in place while open.
struct MemoryFile {
    std::vector<uint8_t> bytes;
    size_t position;
};

// Opens the file from the checked bytes, which move into `memory`, else from the disk; false
// (and nothing to clear) when it is not Ogg Vorbis or cannot be read.
bool openVorbis(const char *path, MemoryFile &memory, OggVorbis_File &file);
