// The PNG reader's failure handling, row order, warnings and size limits.
#include "png/png_local.h"
#include "png/png_testing.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <limits>

// Every defined reader mode. The damage and size tests run each bad input through all of them, so
// a refusal must hold whichever output layout is asked for.
constexpr int32_t AllModes[] = {PngModeAsStored, PngModeOneChannel, PngModeRgb, PngModeRgba,
                                PngModeOneChannelRaw};

static std::string basicFile(const std::string &name) { return pngSuiteBasicDir() + "/" + name; }

// Hands the reader only the first length bytes of the file, so the truncation tests can feed every
// prefix without copying. The length is narrowed to 32 bits, which the small sample files used
// here fit.
static PngResult readMemoryInto(PngImage &image, const Bytes &png, size_t length, int32_t mode)
{
    return readPngMemory(image, png.data(), uint32_t(length), mode);
}

// ---- damaged input -------------------------------------------------------------------------

// libpng only warns about these: the picture itself is intact.
const char *const CrasherThatLoads = "empty_ancillary_chunks.png";

// Each instance gets the full path of one file in the crashers folder.
class CrasherFile : public testing::TestWithParam<std::string> {};

TEST_P(CrasherFile, FailsCleanlyInEveryMode)
{
    // The one crasher expected to load is recognised by its file name alone, so where the folder
    // lies does not matter.
    bool loads = std::filesystem::path(GetParam()).filename() == CrasherThatLoads;
    for (int32_t mode : AllModes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        // occupiedImage starts the record holding a block. A failed read must therefore free it
        // and leave the record empty, which isEmpty checks.
        PngImage image = occupiedImage();
        PngResult result = readPngFile(image, GetParam().c_str(), mode);
        if (loads) {
            // Even the crasher that loads must report libpng's complaint through the
            // PngResultWarned bit, and still come out one pixel wide.
            EXPECT_TRUE(result & PngResultWarned);
            EXPECT_EQ(image.width, 1);
            releasePngImage(image);
        } else {
            // Every other crasher must give a zero result in every mode.
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(isEmpty(image));
        }
    }
}

// Names each instance after the file's stem. For example, a path ending in
// empty_ancillary_chunks.png gives the instance name empty_ancillary_chunks.
static std::string fileStem(const testing::TestParamInfo<std::string> &info)
{
    return std::filesystem::path(info.param).stem().string();
}

INSTANTIATE_TEST_SUITE_P(Libpng, CrasherFile, testing::ValuesIn(pngFilesIn(pngSuiteCrashersDir())),
                         fileStem);

// The undamaged starting points that the damage tests cut and corrupt. Each is read from the basic
// suite folder.
const char *const DamagedSamples[] = {"basn0g01.png", "basn2c08.png",  "basn3p04.png",
                                      "basn6a08.png", "ibasn0g08.png", "ibasn6a08.png"};

TEST(PngReaderDamage, EveryTruncatedMemoryStreamFails)
{
    for (const char *name : DamagedSamples) {
        Bytes png = readBytes(basicFile(name));
        // Covers every prefix from zero bytes up to a file missing only its last byte. Cuts
        // therefore land inside the signature and inside each chunk's length, type, data and CRC.
        for (size_t length = 0; length < png.size(); ++length) {
            PngImage image = occupiedImage();
            // ASSERT rather than EXPECT ends the test at the first prefix that decodes, instead of
            // reporting each of the thousands of later ones.
            ASSERT_EQ(readMemoryInto(image, png, length, PngModeRgba), 0) << name << " " << length;
            ASSERT_TRUE(isEmpty(image)) << name << " " << length;
        }
    }
}

TEST(PngReaderDamage, TruncatedFilesFail)
{
    TempDir dir;
    for (const char *name : DamagedSamples) {
        Bytes png = readBytes(basicFile(name));
        // The cuts are the empty file, a cut inside the 8-byte signature, two cuts in mid-file,
        // and a file short only its final byte.
        for (size_t length :
             {size_t(0), size_t(7), png.size() / 3, png.size() / 2, png.size() - 1}) {
            // Every cut overwrites the same file, so the loop leaves a single file in the
            // temporary folder.
            writeBytes(dir.file("cut.png"), Bytes(png.begin(), png.begin() + long(length)));
            PngImage image = occupiedImage();
            EXPECT_EQ(readPngFile(image, dir.file("cut.png").c_str(), PngModeAsStored), 0)
                << name << " " << length;
            EXPECT_TRUE(isEmpty(image)) << name << " " << length;
        }
    }
}

// A half-open span of file offsets: begin is included, end is not.
struct ByteRange {
    size_t begin;
    size_t end;
};

// The signature and every critical chunk with its length, type and CRC.
static std::vector<ByteRange> criticalRanges(const Bytes &png)
{
    // The 8-byte signature is always part of the damaged ranges, since a flipped bit there must
    // also be refused.
    std::vector<ByteRange> ranges = {{0, 8}};
    size_t offset = 8;
    for (const PngChunk &chunk : splitChunks(png)) {
        // A chunk takes 4 length bytes, 4 type bytes, its data and a 4-byte CRC, hence the 12. For
        // example, a 13-byte IHDR starting at offset 8 spans 8 to 33.
        size_t end = offset + 12 + chunk.data.size();
        // An upper-case first letter of the type marks a critical chunk in PNG, as in IHDR or
        // IDAT. Ancillary chunks are left out, because the reader is not required to refuse damage
        // in them.
        if (std::isupper(static_cast<unsigned char>(chunk.type[0])))
            ranges.push_back({offset, end});
        offset = end;
    }
    return ranges;
}

// A flipped bit in a critical chunk breaks its CRC at least, so it must be refused.
TEST(PngReaderDamage, FlippedBitsInCriticalChunksFail)
{
    for (const char *name : DamagedSamples) {
        Bytes png = readBytes(basicFile(name));
        for (ByteRange range : criticalRanges(png)) {
            for (size_t offset = range.begin; offset < range.end; ++offset) {
                Bytes damaged = png;
                // The flipped bit position follows the offset modulo 8. Across a range every bit
                // position gets tried at some byte, while each damaged copy is still read only
                // once.
                damaged[offset] ^= uint8_t(1 << (offset % 8));
                PngImage image = occupiedImage();
                EXPECT_EQ(readMemoryInto(image, damaged, damaged.size(), PngModeRgba), 0)
                    << name << " " << offset;
                EXPECT_TRUE(isEmpty(image)) << name << " " << offset;
            }
        }
    }
}

// ---- memory streams ------------------------------------------------------------------------

TEST(PngReaderMemory, OnlyTheWholeStreamDecodes)
{
    Bytes png = readBytes(basicFile("basn2c08.png"));
    struct Case {
        size_t length;
        bool decodes;
    } cases[] = {{png.size() - 1, false}, {png.size(), true}};
    // One byte short must fail and leave no block; the whole stream must decode. releasePngImage
    // is called on both outcomes, including the failed read's empty record.
    for (const Case &c : cases) {
        PngImage image{};
        EXPECT_EQ(readMemoryInto(image, png, c.length, PngModeRgb) != 0, c.decodes) << c.length;
        EXPECT_EQ(image.pixels != nullptr, c.decodes) << c.length;
        releasePngImage(image);
    }
}

// The stream's bounds test must hold even where position + length would wrap around.
TEST(PngReaderMemory, ReadCallbackRefusesEveryReadPastTheEnd)
{
    // A bare libpng read struct with the codec's own handlers. It exists only so pngMemoryRead can
    // be handed a struct carrying the source that png_set_read_fn attaches.
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorHandler, pngWarningHandler);
    ASSERT_NE(png, nullptr);
    uint8_t data[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Limits near the 32-bit and size_t maxima, where position plus length overflows if added
    // naively.
    constexpr uint32_t BigSize = std::numeric_limits<uint32_t>::max();
    constexpr size_t HugeLength = std::numeric_limits<size_t>::max() - 2;
    // Allowed cases end at or before size, including a zero-length read exactly at the end.
    // Refused ones overshoot by one byte or by a sum that wraps. For example, 10 plus HugeLength
    // wraps in size_t to 7, and BigSize - 4 plus 16 wraps in 32 bits to 11.
    struct Case {
        uint32_t size;
        uint32_t position;
        size_t length;
        bool allowed;
    } cases[] = {
        {16, 0, 16, true},
        {16, 10, 6, true},
        {16, 16, 0, true},
        {16, 10, 7, false},
        {16, 16, 1, false},
        {16, 10, HugeLength, false},
        {BigSize, BigSize - 4, 16, false},
        {BigSize, BigSize - 16, 32, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + " + " + std::to_string(c.length));
        // In the BigSize cases the source claims far more than the 16 bytes it points to. Those
        // cases are all expected refusals, so a correct bounds test reads none of the array.
        PngMemorySource source{data, c.size, c.position};
        png_set_read_fn(png, &source, pngMemoryRead);
        uint8_t out[16] = {};
        // An allowed read must advance position by exactly length and copy the matching bytes.
        if (c.allowed) {
            pngMemoryRead(png, out, c.length);
            EXPECT_EQ(source.position, c.position + c.length);
            EXPECT_EQ(std::memcmp(out, data + c.position, c.length), 0);
        } else {
            // A refused read must throw PngFailure and leave position where it was, so no partial
            // read counts.
            EXPECT_THROW(pngMemoryRead(png, out, c.length), PngFailure);
            EXPECT_EQ(source.position, c.position);
        }
    }
    png_destroy_read_struct(&png, nullptr, nullptr);
}

// ---- results and layout --------------------------------------------------------------------

TEST(PngReaderFiles, MissingFileEmptiesTheRecord)
{
    // The path names a file that was never created inside the fresh temporary folder.
    TempDir dir;
    PngImage image = occupiedImage();
    EXPECT_EQ(readPngFile(image, dir.file("absent.png").c_str(), PngModeRgba), 0);
    EXPECT_TRUE(isEmpty(image));
}

TEST(PngReaderFiles, UnknownModesFail)
{
    // Values that name no reader mode, including -1 and the largest int32. Each must fail and
    // empty the record even though the file itself is valid.
    for (int32_t mode : {2, 5, 6, 7, 8, 10, -1, std::numeric_limits<int32_t>::max()}) {
        PngImage image = occupiedImage();
        EXPECT_EQ(readPngFile(image, basicFile("basn6a08.png").c_str(), mode), 0) << mode;
        EXPECT_TRUE(isEmpty(image)) << mode;
    }
}

TEST(PngReaderFiles, DuplicateGammaChunkWarnsButLoads)
{
    // The copy is inserted before the original gAMA, giving two adjacent gAMA chunks. joinChunks
    // gives both fresh CRCs, so only the duplication is wrong.
    std::vector<PngChunk> chunks = splitChunks(readBytes(basicFile("basn2c08.png")));
    auto gamma = std::find_if(chunks.begin(), chunks.end(),
                              [](const PngChunk &chunk) { return chunk.type == "gAMA"; });
    ASSERT_NE(gamma, chunks.end());
    chunks.insert(gamma, *gamma);
    Bytes png = joinChunks(chunks);

    PngImage image{};
    // A duplicate ancillary chunk costs only a warning: the result is the OK bit plus the warning
    // bit. No converted bit appears, since RGB mode matches this file's stored colour type.
    EXPECT_EQ(readMemoryInto(image, png, png.size(), PngModeRgb), PngResultOk | PngResultWarned);
    EXPECT_EQ(image.channels, 3);
    EXPECT_NE(image.pixels, nullptr);
    releasePngImage(image);
}

TEST(PngReaderFiles, BottomRowComesFirst)
{
    // The top row is four red pixels and the bottom row four blue, 16 bytes each in RGBA.
    Bytes red = {255, 0, 0, 255};
    Bytes blue = {0, 0, 255, 255};
    Bytes rows;
    for (const Bytes *colour : {&red, &red, &red, &red, &blue, &blue, &blue, &blue})
        rows.insert(rows.end(), colour->begin(), colour->end());
    Bytes png = encodeWithLibpng(4, 2, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, rows);

    PngImage image{};
    ASSERT_EQ(readMemoryInto(image, png, png.size(), PngModeRgba), PngResultOk);
    // The reader's block holds the bottom row first. Its first 16 bytes must be the blue row and
    // its last 16 the red.
    Bytes block(image.pixels, image.pixels + 32);
    EXPECT_EQ(Bytes(block.begin(), block.begin() + 16), Bytes(rows.begin() + 16, rows.end()));
    EXPECT_EQ(Bytes(block.begin() + 16, block.end()), Bytes(rows.begin(), rows.begin() + 16));
    releasePngImage(image);
}

// Every first channel differs from every other, so a sample taken from the wrong place shows.
static Bytes numberedPixels(size_t pixelCount, size_t pixelBytes)
{
    // Channel c of pixel p is p + 1 + 90c, wrapping modulo 256. For example, pixel 0 gives 1, 91,
    // 181 and pixel 4 gives 5, 95, 185. First channels stay distinct for up to 255 pixels; here
    // there are at most 81.
    Bytes samples;
    for (size_t pixel = 0; pixel < pixelCount; ++pixel)
        for (size_t channel = 0; channel < pixelBytes; ++channel)
            samples.push_back(uint8_t(pixel + 1 + 90 * channel));
    return samples;
}

static Bytes bottomUpFirstChannel(const Bytes &topDownRows, size_t width, size_t height,
                                  size_t pixelBytes)
{
    Bytes out;
    // row counts down from height - 1 to 0, so the output starts with the bottom row. The
    // post-decrement test stops after row 0 without the unsigned value wrapping.
    for (size_t row = height; row-- > 0;)
        for (size_t column = 0; column < width; ++column)
            out.push_back(topDownRows[(row * width + column) * pixelBytes]);
    return out;
}

// One-channel reads take each pixel from the interlace pass that carries it; pictures narrower or
// shorter than the 8 x 8 interlace tile leave some passes empty.
TEST(PngReaderFiles, InterlacedSmallPicturesKeepTheirFirstChannel)
{
    struct Layout {
        int colourType;
        size_t pixelBytes;
    } layouts[] = {{PNG_COLOR_TYPE_RGB, 3}, {PNG_COLOR_TYPE_RGB_ALPHA, 4}};
    for (const Layout &layout : layouts) {
        // Sizes from 1 x 1 to 9 x 9 cover pictures that leave some Adam7 passes empty, as well as
        // ones just past a single 8 x 8 tile.
        for (uint32_t width = 1; width <= 9; ++width) {
            for (uint32_t height = 1; height <= 9; ++height) {
                Bytes rows = numberedPixels(size_t(width) * height, layout.pixelBytes);
                Bytes png =
                    encodeWithLibpng(width, height, layout.colourType, PNG_INTERLACE_ADAM7, rows);
                ASSERT_TRUE(headerOf(png).interlaced);
                Bytes expected = bottomUpFirstChannel(rows, width, height, layout.pixelBytes);
                for (int32_t mode : {PngModeOneChannel, PngModeOneChannelRaw}) {
                    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " with " +
                                 std::to_string(layout.pixelBytes) + " bytes a pixel, mode " +
                                 std::to_string(mode));
                    PngImage image{};
                    // For RGB and RGBA input, both one-channel modes count as a conversion, so the
                    // result must be exactly OK plus the converted bit.
                    ASSERT_EQ(readMemoryInto(image, png, png.size(), mode),
                              PngResultOk | PngResultConverted);
                    ASSERT_EQ(image.channels, 1);
                    // In both modes the single channel must be each pixel's first stored sample,
                    // bottom row first.
                    EXPECT_EQ(Bytes(image.pixels, image.pixels + expected.size()), expected);
                    releasePngImage(image);
                }
            }
        }
    }
}

// libpng would inflate this text and warn about its broken stream; skipping it keeps the result
// clean and keeps libpng from sizing buffers by what such chunks claim.
TEST(PngReaderFiles, UnusedAncillaryChunksAreSkippedUnread)
{
    std::vector<PngChunk> chunks = splitChunks(readBytes(basicFile("basn2c08.png")));
    // A zTXt chunk holding the keyword Comment, its null separator, compression method 0 and four
    // bytes that do not form a valid compressed stream.
    Bytes brokenText = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0, 0xde, 0xad, 0xbe, 0xef};
    // Placed just before the last chunk, which is IEND.
    chunks.insert(chunks.end() - 1, PngChunk{"zTXt", brokenText});
    Bytes png = joinChunks(chunks);

    PngImage image{};
    // Exactly PngResultOk, with no warning bit, shows the broken chunk was never inflated.
    EXPECT_EQ(readMemoryInto(image, png, png.size(), PngModeRgb), PngResultOk);
    releasePngImage(image);
}

// ---- sizes ---------------------------------------------------------------------------------

// Products a 32-bit count gets wrong: exactly 2^32, just past it, and far past it.
TEST(PngReaderSizes, BlocksTooLargeToHoldFailBeforeAnyAllocation)
{
    struct Case {
        uint32_t width;
        uint32_t height;
    } cases[] = {{65536, 16384}, {65537, 16385}, {1000000, 1000000}, {1000000, 70}};
    for (const Case &c : cases) {
        // The header claims the new size while the pixel data stays the file's own, far too short
        // for it.
        Bytes png = withClaimedSize(readBytes(basicFile("basn6a08.png")), c.width, c.height);
        for (int32_t mode : AllModes) {
            PngImage image = occupiedImage();
            EXPECT_EQ(readMemoryInto(image, png, png.size(), mode), 0)
                << c.width << "x" << c.height << " mode " << mode;
            EXPECT_TRUE(isEmpty(image));
        }
    }
}
