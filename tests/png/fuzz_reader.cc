// libFuzzer target: arbitrary bytes through the PNG reader in every mode, then the writer.
// Whatever a read returns must be a complete record or an empty one, and a complete one must
// survive a write and a second read unchanged.
#include "png/pngcodec.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

constexpr int32_t FuzzedModes[] = {PngModeAsStored, PngModeOneChannel,    PngModeRgb,
                                   PngModeRgba,     PngModeOneChannelRaw, 2};

static size_t blockBytes(const PngImage &image)
{
    return size_t(image.width) * size_t(image.height) * size_t(image.channels);
}

static void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

static void checkEmpty(const PngImage &image)
{
    require(image.width == 0 && image.height == 0 && image.channels == 0 && !image.pixels);
}

// Reading the whole block back lets AddressSanitizer catch a block shorter than its record says.
static void checkRoundTrip(const PngImage &image)
{
    require(image.width > 0 && image.height > 0 && image.pixels);
    require(image.channels == 1 || image.channels == 3 || image.channels == 4);
    std::vector<uint8_t> png;
    require(writePngVector(image, png) != 0);
    PngImage again{};
    require(readPngMemory(again, png.data(), uint32_t(png.size()), PngModeAsStored) != 0);
    require(again.width == image.width && again.height == image.height &&
            again.channels == image.channels);
    require(std::memcmp(again.pixels, image.pixels, blockBytes(image)) == 0);
    releasePngImage(again);
}

constexpr size_t SignatureBytes = 8;
constexpr size_t ChunkFrameBytes = 12; // length, type and CRC around the data

static uint32_t bigEndianAt(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 |
           uint32_t(bytes[3]);
}

// Almost every mutation breaks a CRC, and libpng stops there; with the CRCs made right again the
// mutated contents reach the chunk parsers and the decoder.
static std::vector<uint8_t> withFixedCrcs(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> png(data, data + size);
    size_t offset = SignatureBytes;
    while (offset + ChunkFrameBytes <= png.size()) {
        uint32_t length = bigEndianAt(&png[offset]);
        if (length > png.size() - offset - ChunkFrameBytes)
            break;
        uint32_t crc = uint32_t(crc32(0, &png[offset + 4], length + 4));
        uint8_t *field = &png[offset + 8 + length];
        for (int i = 0; i < 4; ++i)
            field[i] = uint8_t(crc >> (24 - 8 * i));
        offset += ChunkFrameBytes + length;
    }
    return png;
}

static void readInEveryMode(const uint8_t *data, size_t size)
{
    for (int32_t mode : FuzzedModes) {
        PngImage image{};
        PngResult result = readPngMemory(image, data, uint32_t(size), mode);
        if (result == 0) {
            checkEmpty(image);
            continue;
        }
        require((result & PngResultOk) != 0);
        checkRoundTrip(image);
        releasePngImage(image);
        checkEmpty(image);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > UINT32_MAX)
        return 0;
    readInEveryMode(data, size);
    std::vector<uint8_t> fixed = withFixedCrcs(data, size);
    readInEveryMode(fixed.data(), fixed.size());
    return 0;
}
