// Heap use of the PNG reader: what it holds at once stays within its cap, and a picture past the
// cap is refused before any of its blocks exist.
#include "png/heap_count.h"
#include "png/png_local.h"
#include "png/png_testing.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

// The largest square RGBA picture the cap lets through: its block is the cap itself.
constexpr uint32_t LargestSidePixels = 8192;

// A refused read may still make a few small records, never anything near a pixel block.
constexpr size_t RefusedReadHeapBytes = size_t(1) << 20;

// Distinct samples, so that a read which keeps the wrong channel shows.
static const Bytes LargePixel = {200, 100, 50, 255};

static const Bytes &largestPicture()
{
    // Uniform rows deflate about a thousandfold, so the file stays near a quarter megabyte.
    static const Bytes png = encodeUniformWithLibpng(LargestSidePixels, LargestSidePixels,
                                                     PNG_COLOR_TYPE_RGB_ALPHA, LargePixel);
    return png;
}

static bool everyPixelIs(const PngImage &image, const Bytes &pixel)
{
    size_t pixelBytes = size_t(image.channels);
    if (pixel.size() != pixelBytes)
        return false;
    Bytes row;
    for (int32_t column = 0; column < image.width; ++column)
        row.insert(row.end(), pixel.begin(), pixel.end());
    for (int32_t line = 0; line < image.height; ++line)
        if (std::memcmp(image.pixels + size_t(line) * row.size(), row.data(), row.size()) != 0)
            return false;
    return true;
}

struct LargeReadCase {
    int32_t mode;
    Bytes pixel; // what every pixel of the result must hold
};

TEST(PngReaderHeap, LargestPictureReadsWithinTheCap)
{
    const Bytes &png = largestPicture();
    const LargeReadCase cases[] = {
        {PngModeOneChannel, {LargePixel[0]}},
        {PngModeOneChannelRaw, {LargePixel[0]}},
        {PngModeRgba, LargePixel},
    };
    for (const LargeReadCase &c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        PngImage image{};
        startHeapWatch();
        PngResult result = readPngMemory(image, png.data(), uint32_t(png.size()), c.mode);
        size_t peakBytes = heapPeakSinceWatchBytes();
        RecordProperty("peak_bytes_mode_" + std::to_string(c.mode), std::to_string(peakBytes));
        ASSERT_NE(result, 0);
        ASSERT_EQ(image.width, int32_t(LargestSidePixels));
        ASSERT_EQ(image.height, int32_t(LargestSidePixels));
        ASSERT_EQ(size_t(image.channels), c.pixel.size());
        size_t blockBytes = size_t(LargestSidePixels) * LargestSidePixels * c.pixel.size();
        // Seeing at least the result proves that the count watches the reader's blocks at all.
        EXPECT_GE(peakBytes, blockBytes);
        EXPECT_LE(peakBytes, MaxPixelBlockBytes);
        EXPECT_TRUE(everyPixelIs(image, c.pixel));
        releasePngImage(image);
    }
}

// Real small files whose headers claim sizes whose blocks together pass the cap in the listed
// modes. For colour at 16384 x 16384 the one-channel result alone is exactly the cap, so only
// counting the reader's full-colour row as well refuses it; at 8192 x 8193 the RGBA block passes
// the cap by one row.
TEST(PngReaderHeap, PicturesPastTheCapAreRefusedBeforeTheirBlocks)
{
    const std::vector<int32_t> EveryMode = {PngModeAsStored, PngModeOneChannel, PngModeRgb,
                                            PngModeRgba, PngModeOneChannelRaw};
    struct Case {
        const char *file;
        uint32_t width;
        uint32_t height;
        std::vector<int32_t> modes;
    } cases[] = {
        {"basn6a08.png", 16384, 16384, EveryMode},
        {"basn2c08.png", 16384, 16384, EveryMode},
        {"basn0g08.png", 16384, 16385, EveryMode},
        {"basn6a08.png", 8192, 8193, {PngModeAsStored, PngModeRgba}},
    };
    for (const Case &c : cases) {
        Bytes png =
            withClaimedSize(readBytes(pngSuiteBasicDir() + "/" + c.file), c.width, c.height);
        for (int32_t mode : c.modes) {
            SCOPED_TRACE(std::string(c.file) + " as " + std::to_string(c.width) + "x" +
                         std::to_string(c.height) + " in mode " + std::to_string(mode));
            PngImage image = occupiedImage();
            startHeapWatch();
            PngResult result = readPngMemory(image, png.data(), uint32_t(png.size()), mode);
            EXPECT_LE(heapPeakSinceWatchBytes(), RefusedReadHeapBytes);
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(isEmpty(image));
        }
    }
}
