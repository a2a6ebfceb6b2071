// The PNG codec's inner parts, shared by its reader and writer and seen by the codec's own tests.
#pragma once

#include "png/pngcodec.h"

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Far above any picture the game loads, yet small enough that a forged header cannot make us ask
// for gigabytes before libpng notices the data is missing. It bounds the pixel blocks a read
// holds at once, the result and the full-colour row a one-channel read decodes into, so an
// 8192 x 8192 RGBA picture is the largest square one that still reads. libpng's own few rows of
// working space come on top.
constexpr uint64_t MaxPixelBlockBytes = uint64_t(256) << 20;

struct PngMemorySource {
    const uint8_t *data;
    uint32_t size;
    uint32_t position;
};

// Thrown by the libpng error callback; caught inside the codec.
struct PngFailure {
    int code = 1;
};

// ---- pngread.cpp ----------------------------------------------------------------------------

PngResult decodePng(PngImage &image, bool fromFile, const char *path, const uint8_t *data,
                    uint32_t size, int32_t mode);

void pngErrorHandler(png_structp png, png_const_charp message);
void pngWarningHandler(png_structp png, png_const_charp message);
void pngMemoryRead(png_structp png, png_bytep destination, size_t length);

// ---- pngwrite.cpp ---------------------------------------------------------------------------

PngResult encodePng(const PngImage &image, bool toFile, const char *path,
                    std::vector<uint8_t> *out);

void pngVectorWrite(png_structp png, png_bytep data, size_t length);
void pngNoFlush(png_structp png);
