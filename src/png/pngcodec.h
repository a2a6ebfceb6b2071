// PNG image codec on libpng: decodes into bottom-up pixel blocks in the layout a texture
// needs, and encodes such blocks back into PNG files or byte vectors.
#pragma once

#include <cstdint>
#include <vector>

struct PngImage {
    int32_t width;
    int32_t height;
    int32_t channels; // bytes per pixel: 1, 3 or 4
    uint8_t *pixels;  // rows bottom-up, released with delete[] by whoever holds the record
};

enum PngReadMode : int32_t {
    PngModeAsStored = 0,
    PngModeOneChannel = 1,
    PngModeRgb = 3,
    PngModeRgba = 4,
    PngModeOneChannelRaw = 9,
};

// A read or write returns 0 on failure, else a set of these bits.
typedef int32_t PngResult;
constexpr PngResult PngResultOk = 1;
constexpr PngResult PngResultConverted = 2;
constexpr PngResult PngResultWarned = 4;

void releasePngImage(PngImage &image); // frees the block and empties the record

// ---- pngread.cpp ----------------------------------------------------------------------------

// A picture whose decoding would hold more than 256 MiB at once is refused like a damaged one.
PngResult readPngFile(PngImage &image, const char *path, int32_t mode);
PngResult readPngMemory(PngImage &image, const uint8_t *data, uint32_t size, int32_t mode);

// ---- pngwrite.cpp ---------------------------------------------------------------------------

PngResult writePngFile(const PngImage &image, const char *path);
PngResult writePngVector(const PngImage &image, std::vector<uint8_t> &out);
