// Helpers of the PNG codec tests: PngSuite paths, PNG chunks, and libpng's own coders as referees.
#pragma once

#include "png/pngcodec.h"

#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<uint8_t> Bytes;

std::string pngSuiteBasicDir();
std::string pngSuiteCrashersDir();
std::vector<std::string> pngFilesIn(const std::string &dir); // sorted full paths
Bytes readBytes(const std::string &path);
void writeBytes(const std::string &path, const Bytes &bytes);

struct PngChunk {
    std::string type;
    Bytes data;
};

// The chunks after the signature, in file order; CRCs are not checked.
std::vector<PngChunk> splitChunks(const Bytes &png);
// A signature and the chunks, each with a freshly computed CRC.
Bytes joinChunks(const std::vector<PngChunk> &chunks);

struct PngHeader {
    uint32_t width;
    uint32_t height;
    int bitDepth;
    int colourType;
    bool interlaced;
    bool hasTransparency;
    Bytes palette; // PLTE contents, 3 bytes a colour
};
PngHeader headerOf(const Bytes &png);

// Decoded by libpng's simplified API, top-down, in one of its PNG_FORMAT_* layouts. Colour-space
// chunks are dropped first so that no gamma correction separates its samples from the stored ones.
// Empty when libpng refuses the file.
Bytes referenceDecode(const Bytes &png, uint32_t format);

// Encoded by libpng's own writer from top-down rows of 8-bit samples, interlaced or not
// (PNG_INTERLACE_ADAM7 or PNG_INTERLACE_NONE).
Bytes encodeWithLibpng(uint32_t width, uint32_t height, int colourType, int interlaceType,
                       const Bytes &topDownRows);
// Every pixel the same 8-bit sample set, written a row at a time so that even a picture of
// hundreds of megabytes never needs its block in memory.
Bytes encodeUniformWithLibpng(uint32_t width, uint32_t height, int colourType, const Bytes &pixel);

// The same file with its header claiming another size; the pixel data stays as it was.
Bytes withClaimedSize(const Bytes &png, uint32_t width, uint32_t height);

// A record that owns a block, so a read that forgets to release it shows up as a leak.
PngImage occupiedImage();
bool isEmpty(const PngImage &image);
