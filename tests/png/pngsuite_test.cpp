// Every basic PngSuite picture in every reader mode, checked against libpng's simplified decoder.
#include "png/png_testing.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

// Every defined reader mode; each PngSuite file is read in all of them.
constexpr int32_t AllModes[] = {PngModeAsStored, PngModeOneChannel, PngModeRgb, PngModeRgba,
                                PngModeOneChannelRaw};

// What a read in one mode must give: failure, or the channel count and whether the converted bit
// is set.
struct Outcome {
    bool fails;
    int32_t channels;
    bool converted;
};

// A failing read has no channel count, so the other fields are never looked at.
constexpr Outcome Failure{true, 0, false};

// Grey files with transparency fail in RGBA mode and in the default modes, which are as-stored and
// one-channel. RGB and raw one-channel still read them. For example, such a file in RGB mode gives
// 3 channels marked as converted.
static Outcome greyOutcome(const PngHeader &header, int32_t mode)
{
    switch (mode) {
    case PngModeRgb: return {false, 3, true};
    case PngModeOneChannelRaw: return {false, 1, false};
    case PngModeRgba: return header.hasTransparency ? Failure : Outcome{false, 4, true};
    default: return header.hasTransparency ? Failure : Outcome{false, 1, false};
    }
}

// RGB, RGBA and palette files share their outcomes apart from the stored channel count and
// whether taking the raw channel is a conversion.
static Outcome colourOutcome(const PngHeader &header, int32_t mode)
{
    bool palette = header.colourType == PNG_COLOR_TYPE_PALETTE;
    // A transparency chunk on an RGB or palette file counts as alpha, so as-stored gives 4
    // channels rather than 3.
    bool alpha = header.colourType == PNG_COLOR_TYPE_RGB_ALPHA || header.hasTransparency;
    switch (mode) {
    case PngModeAsStored: return {false, alpha ? 4 : 3, false};
    case PngModeOneChannel: return {false, 1, true};
    // Raw one-channel of a palette file keeps the stored index and is not a conversion. For RGB
    // and RGBA it takes the first sample, which is a conversion.
    case PngModeOneChannelRaw: return {false, 1, !palette};
    case PngModeRgb: return {false, 3, false};
    default: return {false, 4, false};
    }
}

static Outcome expectedOutcome(const PngHeader &header, int32_t mode)
{
    // 16-bit files fail in every mode, before colour type is considered.
    if (header.bitDepth == 16)
        return Failure;
    if (header.colourType == PNG_COLOR_TYPE_GRAY)
        return greyOutcome(header, mode);
    if (header.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        return mode == PngModeRgb ? Outcome{false, 3, true} : Failure;
    return colourOutcome(header, mode);
}

// The reference decodes top-down; the codec delivers bottom-up.
static Bytes flipRows(const Bytes &pixels, size_t height)
{
    // The stride is the block size divided by height, so height must be nonzero and the block a
    // whole number of rows.
    size_t stride = pixels.size() / height;
    Bytes flipped;
    for (size_t row = height; row-- > 0;)
        flipped.insert(flipped.end(), pixels.begin() + long(row * stride),
                       pixels.begin() + long((row + 1) * stride));
    return flipped;
}

// Keeps the first keep bytes of every stride-byte group. For example, stride 4 with keep 3 turns
// RGBA into RGB.
static Bytes firstChannels(const Bytes &pixels, size_t stride, size_t keep)
{
    Bytes out;
    for (size_t k = 0; k < pixels.size(); k += stride)
        out.insert(out.end(), pixels.begin() + long(k), pixels.begin() + long(k + keep));
    return out;
}

// Maps an 8-bit grey back to its stored level at bitDepth by truncating division. At depth 2,
// levels is 3, so 85 becomes 1 and 255 becomes 3.
static Bytes unscaledGrey(const Bytes &grey, int bitDepth)
{
    int levels = (1 << bitDepth) - 1;
    Bytes out;
    for (uint8_t value : grey)
        out.push_back(uint8_t(value * levels / 255));
    return out;
}

// Top-down samples the codec should deliver, from libpng's RGBA and grey decodings.
static Bytes expectedSamples(const PngHeader &header, int32_t mode, int32_t channels,
                             const Bytes &png)
{
    bool grey = header.colourType == PNG_COLOR_TYPE_GRAY;
    if (channels == 4)
        return referenceDecode(png, PNG_FORMAT_RGBA);
    if (channels == 3)
        return firstChannels(referenceDecode(png, PNG_FORMAT_RGBA), 4, 3);
    if (!grey)
        return firstChannels(referenceDecode(png, PNG_FORMAT_RGBA), 4, 1);
    // With alpha in the output libpng keeps the grey of transparent pixels instead of
    // blending it with black.
    Bytes levels = firstChannels(referenceDecode(png, PNG_FORMAT_GA), 2, 1);
    // Raw mode must give the stored grey level, not the level scaled up to 8 bits.
    return mode == PngModeOneChannelRaw ? unscaledGrey(levels, header.bitDepth) : levels;
}

// Palette indices cannot be predicted from colours, but each must name the decoded colour.
static void expectIndicesNameColours(const PngHeader &header, const PngImage &image,
                                     const Bytes &png)
{
    // Flipped to bottom-up to line up with the codec's block, then compared pixel by pixel.
    Bytes colours =
        flipRows(firstChannels(referenceDecode(png, PNG_FORMAT_RGBA), 4, 3), header.height);
    size_t pixelCount = size_t(image.width) * size_t(image.height);
    ASSERT_EQ(colours.size(), pixelCount * 3);
    for (size_t k = 0; k < pixelCount; ++k) {
        size_t index = image.pixels[k];
        // The index must fall inside the palette before its three bytes are taken.
        ASSERT_LT(index * 3 + 2, header.palette.size()) << "pixel " << k;
        Bytes named(header.palette.begin() + long(index * 3),
                    header.palette.begin() + long(index * 3 + 3));
        ASSERT_EQ(named, Bytes(colours.begin() + long(k * 3), colours.begin() + long(k * 3 + 3)))
            << "pixel " << k;
    }
}

class PngSuiteFile : public testing::TestWithParam<std::string> {};

TEST_P(PngSuiteFile, EveryModeYieldsTheTabledLayout)
{
    Bytes png = readBytes(GetParam());
    PngHeader header = headerOf(png);
    for (int32_t mode : AllModes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        Outcome expected = expectedOutcome(header, mode);
        PngImage image = occupiedImage();
        PngResult result = readPngFile(image, GetParam().c_str(), mode);
        if (expected.fails) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(isEmpty(image));
            continue;
        }
        // The converted bit must be set exactly when the table says so, beside the OK bit.
        EXPECT_EQ(result, expected.converted ? PngResultOk | PngResultConverted : PngResultOk);
        EXPECT_EQ(image.width, int32_t(header.width));
        EXPECT_EQ(image.height, int32_t(header.height));
        EXPECT_EQ(image.channels, expected.channels);
        releasePngImage(image);
    }
}

TEST_P(PngSuiteFile, PixelsMatchLibpngsOwnDecoding)
{
    Bytes png = readBytes(GetParam());
    PngHeader header = headerOf(png);
    for (int32_t mode : AllModes) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        PngImage image{};
        // Reads from memory, while the layout test reads from file, so both entry points meet
        // libpng's decoding.
        if (!readPngMemory(image, png.data(), uint32_t(png.size()), mode))
            continue; // which reads fail is the other test's business
        size_t blockBytes = size_t(image.width) * size_t(image.height) * size_t(image.channels);
        // Raw palette reads give indices, which are checked through the colours they name.
        if (mode == PngModeOneChannelRaw && header.colourType == PNG_COLOR_TYPE_PALETTE) {
            expectIndicesNameColours(header, image, png);
        } else {
            Bytes expected =
                flipRows(expectedSamples(header, mode, image.channels, png), header.height);
            ASSERT_EQ(expected.size(), blockBytes);
            EXPECT_EQ(Bytes(image.pixels, image.pixels + blockBytes), expected);
        }
        releasePngImage(image);
    }
}

static std::string fileStem(const testing::TestParamInfo<std::string> &info)
{
    return std::filesystem::path(info.param).stem().string();
}

INSTANTIATE_TEST_SUITE_P(Basic, PngSuiteFile, testing::ValuesIn(pngFilesIn(pngSuiteBasicDir())),
                         fileStem);
