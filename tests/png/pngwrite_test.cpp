// The PNG writer: round trips through the reader, row order, targets and refused records.
#include "png/png_testing.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>

// The fixed 8-byte signature that opens every PNG file.
const Bytes PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A block with no two neighbouring bytes alike, so swapped rows or channels cannot go unseen.
static Bytes patternedBlock(size_t bytes)
{
    Bytes block(bytes);
    // A fixed seed gives the same block on every run. Each byte comes from bits 16 to 23 of the
    // generator's state, since the low bits of such a generator repeat quickly.
    uint32_t state = 12345;
    for (uint8_t &value : block) {
        state = state * 1103515245u + 12345u;
        value = uint8_t(state >> 16);
    }
    return block;
}

// image.pixels points into bytes. A copy's record would still point into the original's vector, so
// an OwnedImage is returned and kept, never copied.
struct OwnedImage {
    Bytes bytes;
    PngImage image;
};

static OwnedImage patternedImage(int32_t width, int32_t height, int32_t channels)
{
    OwnedImage owned;
    owned.bytes = patternedBlock(size_t(width) * size_t(height) * size_t(channels));
    owned.image = PngImage{width, height, channels, owned.bytes.data()};
    return owned;
}

static Bytes blockOf(const PngImage &image)
{
    return Bytes(image.pixels, image.pixels + size_t(image.width) * size_t(image.height) *
                                                  size_t(image.channels));
}

// The channel counts the writer accepts; two, zero and five are among those it must refuse.
const int32_t WritableChannels[] = {1, 3, 4};

TEST(PngWriter, VectorRoundTripKeepsTheBlock)
{
    for (int32_t channels : WritableChannels) {
        OwnedImage source = patternedImage(7, 5, channels);
        Bytes png;
        // Reading back as stored must give the same channel count and the identical block.
        ASSERT_EQ(writePngVector(source.image, png), PngResultOk) << channels;
        PngImage back{};
        ASSERT_EQ(readPngMemory(back, png.data(), uint32_t(png.size()), PngModeAsStored),
                  PngResultOk)
            << channels;
        EXPECT_EQ(back.width, 7);
        EXPECT_EQ(back.height, 5);
        EXPECT_EQ(back.channels, channels);
        EXPECT_EQ(blockOf(back), source.bytes) << channels;
        releasePngImage(back);
    }
}

TEST(PngWriter, FileRoundTripKeepsTheBlock)
{
    TempDir dir;
    for (int32_t channels : WritableChannels) {
        OwnedImage source = patternedImage(3, 9, channels);
        std::string path = dir.file("out" + std::to_string(channels) + ".png");
        ASSERT_EQ(writePngFile(source.image, path.c_str()), PngResultOk) << channels;
        PngImage back{};
        ASSERT_EQ(readPngFile(back, path.c_str(), PngModeAsStored), PngResultOk) << channels;
        EXPECT_EQ(blockOf(back), source.bytes) << channels;
        releasePngImage(back);
    }
}

// The block's last row is the top of the picture, which PNG stores first.
TEST(PngWriter, WritesTheTopRowFirst)
{
    OwnedImage source = patternedImage(4, 3, 4);
    Bytes png;
    ASSERT_EQ(writePngVector(source.image, png), PngResultOk);
    // libpng decodes top-down, 16 bytes a row for 4 pixels of 4 channels.
    Bytes topDown = referenceDecode(png, PNG_FORMAT_RGBA);
    ASSERT_EQ(topDown.size(), source.bytes.size());
    size_t stride = 16;
    // Decoded row r must equal source row 2 - r, the block being bottom row first.
    for (size_t row = 0; row < 3; ++row)
        EXPECT_EQ(
            Bytes(topDown.begin() + long(row * stride), topDown.begin() + long((row + 1) * stride)),
            Bytes(source.bytes.begin() + long((2 - row) * stride),
                  source.bytes.begin() + long((3 - row) * stride)))
            << "row " << row;
}

TEST(PngWriter, PngSuitePicturesSurviveReadWriteRead)
{
    TempDir dir;
    struct Case {
        const char *name;
        int32_t mode;
    } cases[] = {{"basn6a08.png", PngModeRgba},
                 {"basn3p04.png", PngModeRgba},
                 {"basn2c08.png", PngModeRgb},
                 {"basn0g04.png", PngModeOneChannel},
                 {"ibasn0g08.png", PngModeAsStored}};
    for (const Case &c : cases) {
        PngImage first{};
        ASSERT_NE(readPngFile(first, (pngSuiteBasicDir() + "/" + c.name).c_str(), c.mode), 0)
            << c.name;
        ASSERT_EQ(writePngFile(first, dir.file("copy.png").c_str()), PngResultOk) << c.name;
        PngImage second{};
        ASSERT_NE(readPngFile(second, dir.file("copy.png").c_str(), c.mode), 0) << c.name;
        EXPECT_EQ(second.channels, first.channels) << c.name;
        EXPECT_EQ(blockOf(second), blockOf(first)) << c.name;
        releasePngImage(first);
        releasePngImage(second);
    }
}

TEST(PngWriter, VectorContentsAreReplaced)
{
    OwnedImage source = patternedImage(5, 5, 3);
    Bytes fresh;
    ASSERT_EQ(writePngVector(source.image, fresh), PngResultOk);
    // The stale 0xAB contents must be replaced, not appended to or patched in place: the result
    // must equal a write into an empty vector.
    Bytes reused(5000, 0xAB);
    ASSERT_EQ(writePngVector(source.image, reused), PngResultOk);
    EXPECT_EQ(Bytes(reused.begin(), reused.begin() + 8), PngSignature);
    EXPECT_EQ(reused, fresh);
}

// Each record is refused before the header goes out, so the target holds nothing.
TEST(PngWriter, UnwritableRecordsLeaveTheTargetEmpty)
{
    TempDir dir;
    Bytes pixels = patternedBlock(4 * 4 * 4);
    struct Case {
        const char *what;
        PngImage image;
    } cases[] = {
        {"two channels", {4, 4, 2, pixels.data()}},  {"no channels", {4, 4, 0, pixels.data()}},
        {"five channels", {2, 2, 5, pixels.data()}}, {"zero width", {0, 4, 4, pixels.data()}},
        {"zero height", {4, 0, 4, pixels.data()}},   {"negative height", {4, -2, 4, pixels.data()}},
        {"no pixels", {4, 4, 4, nullptr}},
    };
    for (const Case &c : cases) {
        std::string path = dir.file("refused.png");
        // The file is created but refused before any byte is written, so it exists and has size 0.
        EXPECT_EQ(writePngFile(c.image, path.c_str()), 0) << c.what;
        EXPECT_TRUE(std::filesystem::exists(path)) << c.what;
        EXPECT_EQ(std::filesystem::file_size(path), 0u) << c.what;
        // A pre-filled vector must come back empty.
        Bytes out(100, 1);
        EXPECT_EQ(writePngVector(c.image, out), 0) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(PngWriter, UnopenablePathFails)
{
    TempDir dir;
    OwnedImage source = patternedImage(2, 2, 4);
    // The folder does not exist, so the file cannot be opened.
    EXPECT_EQ(writePngFile(source.image, dir.file("no/such/folder.png").c_str()), 0);
}

// The whole file fits the stream's buffer, so only the close can notice the full disk.
TEST(PngWriter, DiskFullAtCloseIsAFailure)
{
    // On Linux, every write to /dev/full fails as if the disk were full.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full on this system";
    OwnedImage source = patternedImage(2, 2, 4);
    EXPECT_EQ(writePngFile(source.image, "/dev/full"), 0);
}
