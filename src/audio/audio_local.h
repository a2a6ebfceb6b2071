// What only the audio engine's own files share: opening an Ogg Vorbis file from the bytes the
// data check read, or from the disk when it holds none.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/audio.h"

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
