// PNG image codec on libpng: decodes into bottom-up pixel blocks in the layout a texture
// needs, and encodes such blocks back into PNG files or byte vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct png_struct_def;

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

struct PngMemorySource {
    const uint8_t *data;
    uint32_t size;
    uint32_t position;
};

// Thrown by the libpng error callback; caught inside the codec.
struct PngFailure {
    int code = 1;
};

void releasePngImage(PngImage &image); // frees the block and empties the record

// ---- pngread.cpp ----------------------------------------------------------------------------

PngResult readPngFile(PngImage &image, const char *path, int32_t mode);
PngResult readPngMemory(PngImage &image, const uint8_t *data, uint32_t size, int32_t mode);
PngResult decodePng(PngImage &image, bool fromFile, const char *path, const uint8_t *data,
                    uint32_t size, int32_t mode);

void pngErrorHandler(png_struct_def *png, const char *message);
void pngWarningHandler(png_struct_def *png, const char *message);
void pngMemoryRead(png_struct_def *png, uint8_t *destination, size_t length);

// ---- pngwrite.cpp ---------------------------------------------------------------------------

PngResult writePngFile(const PngImage &image, const char *path);
PngResult writePngVector(const PngImage &image, std::vector<uint8_t> &out);
PngResult encodePng(const PngImage &image, bool toFile, const char *path,
                    std::vector<uint8_t> *out);

void pngVectorWrite(png_struct_def *png, uint8_t *data, size_t length);
void pngNoFlush(png_struct_def *png);
