// A kind of river object the game does not have, added as one row of a copy of the kind table
// with a picture made here: it is drawn in its own pass, in its tint, above the passes below it.
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "png/pngcodec.h"
#include "render/render_support.h"
#include "support/leaf_kind.h"
#include "support/test_support.h"

namespace {

// The game loads only files its data check knows, so the leaf's picture stands in one of their
// places in a fresh working folder's data/; the file's own set is not loaded here.
constexpr DataFileId LeafFile = FileTrunkPng;

// A 4 x 4 yellow picture in the leaf's file.
void writeLeafPicture(const TempDir &folder)
{
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.insert(pixels.end(), {255, 255, 0, 255});
    const PngImage image{4, 4, 4, pixels.data()};
    const std::string path = folder.file(std::string("data/") + dataFileTable[LeafFile].name);
    ASSERT_EQ(writePngFile(image, path.c_str()) & PngResultOk, PngResultOk);
}

struct NewKindDrawing : DrawingTest {
    ScopedLeafKind leafInForce;
    TempDir folder;
    void SetUp() override
    {
        DrawingTest::SetUp();
        std::filesystem::create_directory(folder.file("data"));
        writeLeafPicture(folder);
        ScopedWorkingDir inFolder(folder.path);
        loadPictureFile(PictureFile{.set = LeafPictures, .file = LeafFile});
        textures.frames[PicturesWater][0] = makeSolidTexture(0, 0, 0);
    }
};

Actor leafAt(float x, float y)
{
    Actor leaf = actorOfKind(LeafKind);
    leaf.x = x;
    leaf.y = y;
    return leaf;
}

TEST_F(NewKindDrawing, ItsPictureIsLoadedIntoItsSet)
{
    ASSERT_NE(picturesOf(LeafPictures)[0], 0u);
    EXPECT_NE(picturesOf(LeafPictures)[0], picturesOf(PicturesTrunk)[0]);
}

// Yellow in a tint that halves green: orange, over the white test trunk it lies on, while the
// trunk alone beside it stays white.
TEST_F(NewKindDrawing, DrawnInItsOwnPassAboveTheTrunks)
{
    world.run.riverObjects[0] = leafAt(2.0f, 3.0f);
    Actor trunk = actorOfKind(KindTrunk);
    trunk.x = 2.0f;
    trunk.y = 3.0f;
    world.run.riverObjects[1] = trunk; // a later slot, but a lower pass
    drawFrameAsTheLoop();
    EXPECT_TRUE(colourNear(worldPixel(2.0f, 3.0f), {255, 128, 0}, 3));
    EXPECT_TRUE(colourNear(worldPixel(4.2f, 3.0f), {255, 255, 255}, 3)) << "the trunk beside it";
}

// The crocodile under water passes below every pass that can crash into it, the new one too.
TEST_F(NewKindDrawing, TheDivingCrocodileGoesBelowIt)
{
    world.game.player.x = 2.0f;
    world.game.player.y = 3.0f;
    world.game.diving = true;
    world.game.diveTimer = 1.0f;
    world.run.riverObjects[0] = leafAt(2.5f, 3.0f);
    drawFrameAsTheLoop();
    EXPECT_TRUE(colourNear(worldPixel(2.5f, 3.0f), {255, 128, 0}, 3));
}

} // namespace
