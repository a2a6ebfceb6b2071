// The texture loaders against a real OpenGL context: pictures written to temporary files,
// loaded, and read back texel by texel.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "audio/audio.h"
#include "png/pngcodec.h"
#include "render/render_local.h"
#include "render/render_support.h"
#include "support/test_support.h"

namespace {

// One texture's level-0 image as read back from OpenGL: its size in texels and four bytes per
// texel, with no padding between rows.
struct TexelBlock {
    int width;
    int height;
    std::vector<uint8_t> rgba; // rows bottom-up, as the texture holds them
};

// Binds the texture, asks level 0 for its width and height, sizes the buffer to width × height × 4
// and has glGetTexImage convert whatever format was uploaded into RGBA bytes, so every loader's
// result can be checked the same way.
TexelBlock readTexture(TextureName name)
{
    TexelBlock block{0, 0, {}};
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &block.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &block.height);
    // The cast makes the product size_t rather than int; a 4 × 2 frame, for example, needs 4 × 2 ×
    // 4 = 32 bytes.
    block.rgba.resize(static_cast<size_t>(block.width) * block.height * 4);
    // With pack alignment 1 the rows land back to back, matching the width × height × 4 buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, block.rgba.data());
    // Puts the pack alignment back at OpenGL's initial 4 so that readbacks elsewhere see the
    // default.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Unbinding keeps later GL calls in the test from acting on this texture.
    glBindTexture(GL_TEXTURE_2D, 0);
    return block;
}

// Copies the four bytes of texel (x, y), with y counted from the bottom row; x and y must lie
// inside the block. In a 4-wide block, (3, 1) starts at byte (1 × 4 + 3) × 4 = 28.
std::vector<uint8_t> texel(const TexelBlock &block, int x, int y)
{
    const uint8_t *p = &block.rgba[(static_cast<size_t>(y) * block.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Writes a picture from a bottom-up block; the writer turns it top-down in the file.
void writePicture(const std::string &path, int width, int height, int channels,
                  const std::vector<uint8_t> &bottomUp)
{
    // The image holds a pointer to these bytes, so the local copy has to live until writePngFile
    // returns.
    std::vector<uint8_t> copy = bottomUp;
    PngImage image{width, height, channels, copy.data()};
    // A zero result counts as failure, and the failure message names the file.
    ASSERT_NE(writePngFile(image, path.c_str()), 0) << path;
}

// A sheet whose every row is one grey level telling the row's index from the bottom.
void writeRowCodedSheet(const std::string &path, int width, int height)
{
    // Row r, counted from the bottom, gets red 10 × r with green and blue at 0 and alpha at 255,
    // so a texel's red byte tells which sheet row it came from; since the bytes are uint8_t, this
    // holds only up to row 25 (250).
    std::vector<uint8_t> pixels;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            pixels.insert(pixels.end(), {uint8_t(10 * row), 0, 0, 255});
    writePicture(path, width, height, 4, pixels);
}

// Every test gets a fresh temporary folder and an open test window, whose OpenGL context both the
// loaders and readTexture need.
struct TextureTest : ::testing::Test {
    TempDir folder;
    void SetUp() override { openTestWindow(); }
};

TEST_F(TextureTest, TenFrameSheetStartsWithItsBottomStrip)
{
    // Ten frames of two rows: frame i must hold rows 2i and 2i + 1 counted from the bottom.
    std::string path = folder.file("digits.png");
    // A 4 × 20 sheet whose rows 0 to 19 carry red 0 to 190.
    writeRowCodedSheet(path, 4, 20);
    // Zero-filled, so a slot the loader leaves unset fails the nonzero check below.
    TextureName frames[10] = {};
    loadSheetRgba(frames, 10, path.c_str());
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(frames[i], 0u);
        TexelBlock block = readTexture(frames[i]);
        ASSERT_EQ(block.width, 4);
        ASSERT_EQ(block.height, 2);
        // Frame i's bottom row is sheet row 2i; frame 3, for example, must read red 60 at row 0
        // and 70 at row 1.
        EXPECT_EQ(texel(block, 0, 0)[0], 10 * (2 * i)) << "frame " << i;
        EXPECT_EQ(texel(block, 3, 1)[0], 10 * (2 * i + 1)) << "frame " << i;
    }
}

// A sheet height and a frame count; a height that is not a multiple of the count leaves rows over
// at the top.
struct SheetCut {
    int height;
    int count;
};

class SheetCutTest : public TextureTest, public ::testing::WithParamInterface<SheetCut> {};

TEST_P(SheetCutTest, FramesAreWholeStripsAndLeftoverTopRowsGoUnused)
{
    SheetCut cut = GetParam();
    std::string path = folder.file("sheet.png");
    writeRowCodedSheet(path, 8, cut.height);
    std::vector<TextureName> frames(cut.count, 0);
    loadSheetRgba(frames.data(), cut.count, path.c_str());
    // Integer division: 11 rows in 3 frames gives 3-row frames, so sheet rows 9 and 10 belong to
    // no frame.
    int frameHeight = cut.height / cut.count;
    for (int i = 0; i < cut.count; ++i) {
        TexelBlock block = readTexture(frames[i]);
        ASSERT_EQ(block.height, frameHeight);
        // Frame i's row r must be sheet row i × frameHeight + r; for {7, 2}, frame 1 row 2 is
        // sheet row 5, red 50.
        for (int row = 0; row < frameHeight; ++row)
            EXPECT_EQ(texel(block, 5, row)[0], 10 * (i * frameHeight + row))
                << "frame " << i << " row " << row;
    }
}

// 11/3 and 7/2 leave two rows and one row unused, 5/5 gives one-row frames, and 9/1 gives a single
// frame holding the whole sheet.
INSTANTIATE_TEST_SUITE_P(Heights, SheetCutTest,
                         ::testing::Values(SheetCut{11, 3}, SheetCut{7, 2}, SheetCut{5, 5},
                                           SheetCut{9, 1}));

TEST_F(TextureTest, RedShiftMovesGreenIntoRedAndKeepsAlpha)
{
    std::string path = folder.file("croco.png");
    // white opaque, half-transparent green, pure blue, a mixed colour
    writePicture(path, 4, 1, 4,
                 {255, 255, 255, 255, 0, 200, 0, 128, 0, 0, 255, 255, 90, 60, 30, 200});
    TextureName red = 0;
    // A count of 1 makes the whole 4 × 1 picture a single frame.
    loadSheetRed(&red, 1, path.c_str());
    TexelBlock block = readTexture(red);
    // Red takes the source's green, green and blue become 0, and alpha is kept: (90, 60, 30, 200)
    // becomes (60, 0, 0, 200), and pure blue becomes opaque black.
    EXPECT_EQ(texel(block, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(texel(block, 1, 0), (std::vector<uint8_t>{200, 0, 0, 128}));
    EXPECT_EQ(texel(block, 2, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(texel(block, 3, 0), (std::vector<uint8_t>{60, 0, 0, 200}));
}

TEST_F(TextureTest, EachLoaderUploadsItsOwnLayout)
{
    std::string rgbPath = folder.file("rgb.png"), maskPath = folder.file("mask.png");
    // Three channels and no alpha: pixel 1 is (40, 50, 60), pixel 3 is (100, 110, 120).
    writePicture(rgbPath, 4, 1, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120});
    writePicture(maskPath, 4, 2, 1, {0, 64, 128, 255, 1, 2, 3, 4});

    // A file without alpha must read back with alpha 255, from the RGB loader here and from the
    // RGBA loader below.
    TexelBlock rgb = readTexture(loadTextureRgb(rgbPath.c_str()));
    EXPECT_EQ(texel(rgb, 1, 0), (std::vector<uint8_t>{40, 50, 60, 255}));

    TexelBlock rgba = readTexture(loadTextureRgba(rgbPath.c_str()));
    EXPECT_EQ(texel(rgba, 3, 0), (std::vector<uint8_t>{100, 110, 120, 255}));

    TextureName masks[2] = {};
    // Two frames of the 4 × 2 mask: masks[0] is the bottom row (0, 64, 128, 255) and masks[1] the
    // top row (1, 2, 3, 4).
    loadSheetAlpha(masks, 2, maskPath.c_str());
    TexelBlock bottom = readTexture(masks[0]), top = readTexture(masks[1]);
    // A mask is coverage only: its grey becomes alpha and the colour comes from the drawing.
    EXPECT_EQ(texel(bottom, 2, 0)[3], 128);
    EXPECT_EQ(texel(bottom, 3, 0)[3], 255);
    EXPECT_EQ(texel(top, 3, 0)[3], 4);
}

TEST_F(TextureTest, ColourKeyReplacesMatchingPixelsAndMakesTheRestOpaque)
{
    std::string path = folder.file("keyed.png");
    // magenta at alpha 10 (matches: alpha is not compared), magenta-ish, grey at alpha 0
    writePicture(path, 4, 1, 4, {255, 0, 255, 10, 255, 1, 255, 255, 7, 7, 7, 0, 255, 0, 255, 255});
    // A colour is packed with red in the low byte: the key 0x00FF00FF is red 0xFF, green 0, blue
    // 0xFF, and the replacement 0x80112233 reads back as (0x33, 0x22, 0x11, 0x80).
    const uint32_t magenta = 0x00FF00FFu, replacement = 0x80112233u;
    // Pixel 0 matches the key despite its alpha of 10 and is replaced; pixel 1 differs by one step
    // of green and is kept; pixel 2 keeps its grey but becomes opaque.
    TexelBlock block = readTexture(loadTextureKeyed(path.c_str(), magenta, replacement));
    EXPECT_EQ(texel(block, 0, 0), (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x80}));
    EXPECT_EQ(texel(block, 1, 0), (std::vector<uint8_t>{255, 1, 255, 255}));
    EXPECT_EQ(texel(block, 2, 0), (std::vector<uint8_t>{7, 7, 7, 255}));
    TextureName sheet[1] = {};
    // The sheet loader keys in the same way: pixel 3, exact magenta at alpha 255, must become the
    // replacement.
    loadSheetKeyed(sheet, 1, path.c_str(), magenta, replacement);
    EXPECT_EQ(texel(readTexture(sheet[0]), 3, 0), (std::vector<uint8_t>{0x33, 0x22, 0x11, 0x80}));
}

TEST_F(TextureTest, UnreadablePicturesGiveNameZero)
{
    std::string garbage = folder.file("garbage.png");
    // Covers a file that exists but doesn't decode, alongside one that doesn't exist at all.
    writeWholeFile(garbage, "not a picture at all");
    for (const std::string &path : {folder.file("missing.png"), garbage}) {
        EXPECT_EQ(loadTextureRgba(path.c_str()), 0u) << path;
        EXPECT_EQ(loadTextureRgb(path.c_str()), 0u) << path;
        // Prefilled with 77, so the test shows that the loaders write 0 into every slot on
        // failure; OR-ing the names gives 0 only if all of them are 0.
        TextureName frames[3] = {77, 77, 77};
        loadSheetAlpha(frames, 3, path.c_str());
        EXPECT_EQ(frames[0] | frames[1] | frames[2], 0u) << path;
        TextureName red[2] = {77, 77};
        loadSheetRed(red, 2, path.c_str());
        EXPECT_EQ(red[0] | red[1], 0u) << path;
    }
}

TEST_F(TextureTest, MaskWhoseRowsAreNotWordAlignedLoadsIntact)
{
    // Uploaded at the default 4-byte alignment, a 3-pixel mask row would be read as 4 bytes
    // and every row after the first would be shifted.
    std::string path = folder.file("narrow.png");
    // The bottom row is 1, 2, 3 and the top row is 4, 5, 6; read with 4-byte rows, the top row
    // would start at byte 4, so texel (0, 1) would read 5 instead of 4.
    writePicture(path, 3, 2, 1, {1, 2, 3, 4, 5, 6});
    TextureName mask = 0;
    loadSheetAlpha(&mask, 1, path.c_str());
    TexelBlock block = readTexture(mask);
    EXPECT_EQ(texel(block, 0, 1)[3], 4);
    EXPECT_EQ(texel(block, 2, 1)[3], 6);
    // The loader must also leave GL_UNPACK_ALIGNMENT at 4 afterwards, so later uploads that assume
    // the default are unaffected.
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4);
}

// A copy of the shipped data folder in a temporary working folder.
struct DataFolderTest : TextureTest {
    // The test's deletions then touch only this copy, never the source tree's data.
    void copyData() { std::filesystem::copy(sourcePath("data"), folder.file("data")); }
};

// Every frame the loading table fills, table row by table row.
std::vector<TextureName *> everyLoadedFrame()
{
    // For each table row in order, takes its frames slots from firstFrame onward in its set,
    // returning pointers so that a caller reads the names only after loadTextures has filled them.
    std::vector<TextureName *> all;
    for (int i = 0; i < PictureFileCount; ++i) {
        const PictureFile &picture = pictureFiles[i];
        for (int frame = 0; frame < picture.frames; ++frame)
            all.push_back(&textures.frames[picture.set][picture.firstFrame + frame]);
    }
    return all;
}

TEST_F(DataFolderTest, MissingStonePictureLeavesOnlyTheStonesWithoutTextures)
{
    copyData();
    // Only stone.png is removed; the checks below then expect every table row of the stone set to
    // be left at 0, and every other row to be loaded.
    std::filesystem::remove(folder.file("data/stone.png"));
    ScopedWorkingDir inFolder(folder.path);
    loadTextures();
    for (int i = 0; i < PictureFileCount; ++i) {
        const PictureFile &picture = pictureFiles[i];
        for (int frame = picture.firstFrame; frame < picture.firstFrame + picture.frames; ++frame) {
            const TextureName name = textures.frames[picture.set][frame];
            if (picture.set == PicturesStone) {
                EXPECT_EQ(name, 0u) << "stone frame " << frame;
            } else {
                EXPECT_NE(name, 0u) << dataFileTable[picture.file].name << " frame " << frame;
                // glIsTexture shows the name is a live texture object in this context, not just a
                // nonzero value.
                EXPECT_TRUE(glIsTexture(name))
                    << dataFileTable[picture.file].name << " frame " << frame;
            }
        }
    }
}

TEST_F(DataFolderTest, TexturesAreMadeInTheFixedLoadingOrder)
{
    // This OpenGL hands out names above every name in use, so the names tell the order.
    // The table is the loading order; a set's files stand together in it, so that a set's
    // frames are made one after the other.
    std::vector<PictureSet> tableOrder;
    // Runs of table rows with the same set collapse into one entry: sets A, A, B, A give A, B, A,
    // and the count check below then flags A.
    for (int i = 0; i < PictureFileCount; ++i)
        if (tableOrder.empty() || tableOrder.back() != pictureFiles[i].set)
            tableOrder.push_back(pictureFiles[i].set);
    for (size_t i = 0; i < tableOrder.size(); ++i)
        EXPECT_EQ(std::count(tableOrder.begin(), tableOrder.end(), tableOrder[i]), 1)
            << pictureSetNames[tableOrder[i]] << " is loaded in two places";

    copyData();
    ScopedWorkingDir inFolder(folder.path);
    loadTextures();
    const std::vector<TextureName *> inOrder = everyLoadedFrame();
    // Each frame's name must exceed the one before it in table order, which by the rule above
    // means it was made later.
    for (size_t i = 1; i < inOrder.size(); ++i)
        EXPECT_LT(*inOrder[i - 1], *inOrder[i])
            << "texture " << i << " was not made after texture " << i - 1;
}

TEST_F(DataFolderTest, LettersRunFromTheBottomOfAz1ToTheTopOfAz4)
{
    copyData();
    ScopedWorkingDir inFolder(folder.path);
    loadTextures();
    PngImage az1{}, az4{};
    // Read as one channel, the sheets' bytes can be compared with the alpha of the letter
    // textures.
    ASSERT_NE(readPngFile(az1, "./data/az1.png", PngModeOneChannel), 0);
    ASSERT_NE(readPngFile(az4, "./data/az4.png", PngModeOneChannel), 0);
    struct Expected {
        int letter;
        const PngImage *sheet;
        int frame;
        int frames;
    };
    // A to H are az1's eight frames from the bottom up; Y and Z are az4's two frames, with Y at
    // the bottom.
    for (Expected e : {Expected{0, &az1, 0, 8}, Expected{7, &az1, 7, 8}, Expected{25, &az4, 1, 2},
                       Expected{24, &az4, 0, 2}}) {
        TexelBlock block = readTexture(textures.frames[PicturesLetters][e.letter]);
        int frameHeight = e.sheet->height / e.frames;
        ASSERT_EQ(block.height, frameHeight);
        ASSERT_EQ(block.width, e.sheet->width);
        size_t differences = 0;
        // Frame f's row y is compared with row f × frameHeight + y of the decoded sheet; for Z,
        // frame 1 of 2, that is the sheet's second half.
        for (int y = 0; y < frameHeight; ++y)
            for (int x = 0; x < block.width; ++x)
                differences += texel(block, x, y)[3] !=
                               e.sheet->pixels[(e.frame * frameHeight + y) * e.sheet->width + x];
        EXPECT_EQ(differences, 0u) << "letter " << char('A' + e.letter);
    }
    releasePngImage(az1);
    releasePngImage(az4);
}

TEST_F(DataFolderTest, RedCrocodileIsTheGreenOneShiftedAndDistinctFromIt)
{
    copyData();
    ScopedWorkingDir inFolder(folder.path);
    loadTextures();
    for (int frame = 0; frame < 5; ++frame) {
        // The red set must get textures of its own, not share the green set's names.
        ASSERT_NE(textures.frames[PicturesCroco][frame], textures.frames[PicturesCrocoRed][frame]);
        TexelBlock green = readTexture(textures.frames[PicturesCroco][frame]),
                   red = readTexture(textures.frames[PicturesCrocoRed][frame]);
        ASSERT_EQ(green.rgba.size(), red.rgba.size());
        size_t mismatches = 0, opaque = 0;
        for (size_t i = 0; i < green.rgba.size(); i += 4) {
            // A texel counts as a mismatch unless red's R equals green's G, red's G and B are 0,
            // and both alphas are equal.
            mismatches += red.rgba[i] != green.rgba[i + 1] || red.rgba[i + 1] != 0 ||
                          red.rgba[i + 2] != 0 || red.rgba[i + 3] != green.rgba[i + 3];
            opaque += green.rgba[i + 3] == 255;
        }
        EXPECT_EQ(mismatches, 0u) << "frame " << frame;
        // More than a fifth of the green frame's texels must be opaque, so a nearly empty frame
        // can't pass the comparison; a 64-texel frame needs at least 13.
        EXPECT_GT(opaque, green.rgba.size() / 4 / 5) << "frame " << frame << " is mostly empty";
    }
}

// Every loaded frame's texels, table row by table row.
std::vector<TexelBlock> everyLoadedTexel()
{
    // Reads back the frames in everyLoadedFrame order, so two calls can be compared index by
    // index.
    std::vector<TexelBlock> all;
    for (TextureName *frame : everyLoadedFrame())
        all.push_back(readTexture(*frame));
    return all;
}

TEST_F(DataFolderTest, PicturesDecodedBeforehandUploadAsTheFilesLoadedThen)
{
    copyData();
    ScopedWorkingDir inFolder(folder.path);
    loadTextures();
    const std::vector<TexelBlock> fromFiles = everyLoadedTexel();

    ASSERT_TRUE(checkDataFiles());
    // The picture files are deleted after this, so the second loadTextures can only succeed from
    // what decodePictures kept.
    decodePictures();
    forgetCheckedDataBytes();
    // Nothing left to read: every texture now comes from what was decoded beforehand.
    for (int i = 0; i < PictureFileCount; ++i)
        std::filesystem::remove(dataFilePath(dataFileTable[pictureFiles[i].file].name));
    loadTextures();
    const std::vector<TexelBlock> decoded = everyLoadedTexel();
    ASSERT_EQ(decoded.size(), fromFiles.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_GT(decoded[i].width, 0) << "frame " << i;
        EXPECT_EQ(decoded[i].width, fromFiles[i].width) << "frame " << i;
        EXPECT_EQ(decoded[i].height, fromFiles[i].height) << "frame " << i;
        // EXPECT_TRUE keeps gtest from printing two whole texel vectors when the comparison fails.
        EXPECT_TRUE(decoded[i].rgba == fromFiles[i].rgba) << "frame " << i;
    }

    // What was decoded is uploaded once: a later load (a new context) reads the files again.
    loadTextures();
    // With the decoded pictures used up and the files gone, the third load has nothing to read and
    // leaves the title's first frame at 0.
    EXPECT_EQ(textures.frames[PicturesTitle][0], 0u);
}

TEST_F(DataFolderTest, LoadAssetsMakesPoolsThenTexturesThenThePlayerThenSound)
{
    copyData();
    // Selects OpenAL Soft's null driver, so that audio can start without a sound device; the 1
    // overwrites any value already set.
    setenv("ALSOFT_DRIVERS", "null", 1);
    ScopedWorkingDir inFolder(folder.path);
    loadAssets();
    EXPECT_EQ(world.game.player.frameSet, PicturesCroco);
    EXPECT_NE(textures.frames[PicturesCroco][0], 0u);
    EXPECT_EQ(world.run.riverObjects[49].animSequence, stillSequence);
    EXPECT_EQ(world.run.riverObjects[49].animLength, 1);
    EXPECT_TRUE(audio.running);
    EXPECT_GT(musicBuffersQueued(), 0) << "the music streams";
    // Stops the audio the load started, so it doesn't keep running into later tests.
    shutdownAudio();
}

} // namespace
