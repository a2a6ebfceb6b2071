// Whole frames: the water layers, the three passes with the crocodile between them, its dive,
// blink and dying looks, the effects and the pause frame.
#include <cmath>
#include <cstring>
#include <vector>

#include <GL/gl.h>

#include "app/app.h"
#include "render/render.h"
#include "render/render_support.h"

namespace {

// 0.03 units is 1.2 pixels at 40 a unit: room for one pixel of rounding at an edge.
constexpr float PixelTolerance = 0.03f; // world units
// Rows from (-0.6 + 7.5) × 40 = 276 up are scanned below; the PAUSED word, y 0 to 0.6, is rows 300
// to 324, inside them.
constexpr float PauseHintTop = -0.6f;   // world units: the line under PAUSED ends below this

using WaterDrawing = DrawingTest;

double fraction(double value) { return value - std::floor(value); }

// Which texel column or row the nearest sampling picks; -1 right at the wrap, where rounding may
// land on either end of the texture.
int texelOf(double coordinate)
{
    // 0.7 gives 179.2, texel 179; a position within 0.1 of either end is too close to call.
    const double position = fraction(coordinate) * CoordinateTextureSize;
    if (position < 0.1 || position > CoordinateTextureSize - 0.1)
        return -1;
    return static_cast<int>(position);
}

struct WaterPhase {
    float u, v;
};

TEST_F(WaterDrawing, TwoLayersShowTheirTextureCoordinates)
{
    // Nearest sampling of this texture makes each pixel name the texels both water layers put
    // there.
    textures.frames[PicturesWater][0] = makeCoordinateTexture();
    world.run.gameState = StateTitle; // no crocodile on the river
    const WaterPhase phases[] = {{0.0f, 0.0f}, {0.25f, 0.1f}, {0.93f, 0.61f}};
    for (const WaterPhase &phase : phases) {
        beginFrame();
        world.run.waterPhaseU = phase.u;
        world.run.waterPhaseV = phase.v;
        // drawRiverScene is used instead of a whole frame so the title picture covers nothing.
        drawRiverScene(world); // the river alone: no screen over it across the middle
        int checked = 0;
        for (int px : {0, 61, 233, 399, 517, 702, 799}) {
            for (int py : {0, 77, 301, 450, 599}) {
                // Pixel centres in world units: px 0 gives x -9.9875.
                const double x = (px + 0.5) / PixelsPerUnit - 10.0;
                const double y = (py + 0.5) / PixelsPerUnit - 7.5;
                // The lower layer runs 0.7 to 2.7 across and 0 to 1.5 up; the upper one is the
                // same picture turned half a turn, from 0 to 2 and 0 to 1.5 in its own frame.
                const int lowerS = texelOf(phase.u + 0.7 + 2.0 * (x + 10.0) / 20.0);
                const int lowerT = texelOf(phase.v + 1.5 * (y + 7.5) / 15.0);
                const int upperS = texelOf(-phase.u + 2.0 * (10.0 - x) / 20.0);
                const int upperT = texelOf(phase.v + 1.5 * (7.5 - y) / 15.0);
                if (lowerS < 0 || lowerT < 0 || upperS < 0 || upperT < 0)
                    continue;
                // Each layer counts half, hence the mean of the two texels; integer division
                // rounds down, as in (179 + 255) / 2 = 217.
                const Rgb expected{(lowerS + upperS) / 2, (lowerT + upperT) / 2, 0};
                EXPECT_TRUE(colourNear(pixelAt(px, py), expected, 2))
                    << "pixel " << px << ", " << py << " at phase " << phase.u << ", " << phase.v;
                ++checked;
            }
        }
        // 35 points are tried, and more than 25 must survive the wrap skips, so a phase cannot
        // pass unchecked.
        EXPECT_GT(checked, 25);
    }
}

TEST_F(WaterDrawing, LowerLeftCornerAtPhaseZero)
{
    textures.frames[PicturesWater][0] = makeCoordinateTexture();
    world.run.gameState = StateTitle;
    // A fully transparent title picture lets the whole frame, title screen and all, show the water
    // at its corner.
    textures.frames[PicturesTitle][0] = makeSolidTexture(0, 0, 0, 0);
    drawFrameAsTheLoop();
    // Lower layer (0.7, 0) is texel (179, 0); the upper layer, turned, shows its (2, 1.5) corner
    // there, texel (255, 127); each counts half.
    EXPECT_TRUE(colourNear(pixelAt(0, 0), {(179 + 255) / 2, (0 + 127) / 2, 0}, 2));
}

struct SceneDrawing : DrawingTest {
    TextureName black = 0;
    TextureName green = 0;
    TextureName red = 0;
    TextureName blue = 0;
    void SetUp() override
    {
        DrawingTest::SetUp();
        black = makeSolidTexture(0, 0, 0);
        green = makeSolidTexture(0, 200, 0);
        red = makeSolidTexture(255, 0, 0);
        blue = makeSolidTexture(0, 0, 200);
        // Black water makes any lit pixel the actor's own colour.
        textures.frames[PicturesWater][0] = black;
    }
};

TEST_F(SceneDrawing, PiranhasAreDarkShadowsOverTheWater)
{
    textures.frames[PicturesWater][0] = makeSolidTexture(200, 100, 50);
    textures.frames[PicturesPiranha][0] = textures.frames[PicturesPiranha][1] =
        textures.frames[PicturesPiranha][2] = red; // the mask's colour is ignored
    world.run.riverObjects[4] = makeObject(KindPiranha, 5.0f, 5.0f);
    drawFrameAsTheLoop();
    // The shadow is the water times 0.4 in each channel (200, 100, 50 to 80, 40, 20), while a unit
    // to its right the water is untouched.
    EXPECT_TRUE(colourNear(worldPixel(5.0f, 5.0f), {80, 40, 20}, 2));
    EXPECT_TRUE(colourNear(worldPixel(6.0f, 5.0f), {200, 100, 50}, 2));
}

TEST_F(SceneDrawing, PassesStackPiranhasStonesTrunksThenEffects)
{
    textures.frames[PicturesWater][0] = makeSolidTexture(200, 100, 50);
    textures.frames[PicturesTrunk][0] = red;
    textures.frames[PicturesStone][0] = green;
    // Slot order is the reverse of the pass order, so only the passes can put the trunk on top.
    world.run.riverObjects[0] = makeObject(KindTrunk, 0.0f, 3.0f);
    world.run.riverObjects[1] = makeObject(KindStone, 2.5f, 3.0f);
    world.run.riverObjects[2] = makeObject(KindPiranha, -3.0f, 3.0f);
    world.run.effects[3].active = true;
    world.run.effects[3].kind = EffectHit;
    world.run.effects[3].x = 0.0f;
    world.run.effects[3].y = 3.0f;
    world.run.effects[3].z = -1.0f;
    world.run.effects[3].lifetime = 0.3f;
    world.run.effects[3].startScale = world.run.effects[3].endScale = 1.0f;
    textures.frames[PicturesEffect][0] = makeSolidTexture(255, 255, 255, 255);
    world.run.effects[3].texture = PicturesEffect;
    drawFrameAsTheLoop();
    EXPECT_TRUE(colourNear(worldPixel(2.0f, 3.0f), {255, 0, 0}, 2)) << "trunk over stone";
    EXPECT_TRUE(colourNear(worldPixel(3.0f, 3.0f), {0, 200, 0}, 2)) << "stone alone";
    EXPECT_TRUE(colourNear(worldPixel(-3.2f, 3.0f), {80, 40, 20}, 2)) << "piranha alone";
    EXPECT_TRUE(colourNear(worldPixel(-2.56f, 3.0f), {255, 0, 0}, 2)) << "trunk over piranha";
    EXPECT_TRUE(colourNear(worldPixel(0.0f, 3.0f), {255, 0, 0}, 2)) << "effect over trunk";
    EXPECT_TRUE(colourNear(worldPixel(-1.0f, 3.0f), {255, 0, 0}, 2));
}

struct CrocodileLook {
    const char *what;
    bool alive;
    float gameOverTimer;
    bool diving;
    float diveTimer;
    // Over black water a fade to grey and to transparency multiply: grey 0.4 at half opacity gives
    // 0.4 × 0.5 × 255 = 51.
    Rgb colour;  // over black water; black when the crocodile is not seen at all
    float scale; // about the crocodile's position
    bool belowStones;
};

TEST_F(SceneDrawing, CrocodileLooks)
{
    const CrocodileLook looks[] = {
        {"swimming", true, 0.0f, false, 0.0f, {255, 255, 255}, 1.0f, false},
        {"quarter into a dive", true, 0.0f, true, 0.5f, {134, 134, 134}, 0.858579f, true},
        {"deepest point of a dive", true, 0.0f, true, 1.0f, {51, 51, 51}, 0.8f, true},
        {"coming up from a dive", true, 0.0f, true, 1.5f, {38, 86, 134}, 0.858579f, true},
        {"second half of a dive", true, 0.0f, true, 3.0f, {0, 128, 255}, 1.0f, false},
        {"half a second dead", false, 0.5f, false, 0.0f, {143, 143, 143}, 0.925f, true},
        {"a second dead", false, 1.0f, false, 0.0f, {64, 64, 64}, 0.85f, true},
        {"dying while diving", false, 1.0f, true, 3.0f, {64, 64, 64}, 0.85f, true},
    };
    textures.frames[PicturesStone][0] = green;
    for (const CrocodileLook &look : looks) {
        beginFrame();
        // Each look starts from a freshly set-up player so one look's state cannot carry into the
        // next.
        setupPlayer();
        world.game.player.y = 2.0f;
        world.run.riverObjects[0] = makeObject(KindStone, -4.0f, 2.0f);
        world.game.playerAlive = look.alive;
        world.game.gameOverTimer = look.gameOverTimer;
        world.game.diving = look.diving;
        world.game.diveTimer = look.diveTimer;
        drawFrameAsTheLoop();

        EXPECT_TRUE(colourNear(worldPixel(-7.0f, 2.0f), look.colour, 3)) << look.what;
        // Below the stones the stone's green wins the overlap; above them the crocodile's own
        // colour does.
        const Rgb overlap = look.belowStones ? Rgb{0, 200, 0} : look.colour;
        EXPECT_TRUE(colourNear(worldPixel(-4.0f, 2.0f), overlap, 3)) << look.what;
        // The picture's left edge sits 3.75 left of the position and its half height is 0.91.
        const auto across = runsAlongRow(2.0f, -10.0f, -5.0f);
        const auto up = runsAlongColumn(-7.0f, -1.0f, 5.0f);
        // Only the first run along the row is measured; the column at x -7 crosses nothing but the
        // crocodile over black water, so it must give exactly one run.
        ASSERT_FALSE(across.empty()) << look.what;
        ASSERT_EQ(up.size(), 1u) << look.what;
        EXPECT_NEAR(across[0].left, -5.0f - 3.75f * look.scale, PixelTolerance) << look.what;
        EXPECT_NEAR(up[0].left, 2.0f - 0.91f * look.scale, PixelTolerance) << look.what;
        EXPECT_NEAR(up[0].right, 2.0f + 0.91f * look.scale, PixelTolerance) << look.what;
    }
}

TEST_F(SceneDrawing, DeadCrocodileFadesOutCompletely)
{
    // One timer at the end of the dying time and one past it: both sampled points must be black.
    for (float timer : {2.0f, 3.5f}) {
        beginFrame();
        world.game.playerAlive = false;
        world.game.gameOverTimer = timer;
        drawFrameAsTheLoop();
        EXPECT_TRUE(isBlack(worldPixel(-7.0f, 0.0f))) << timer;
        EXPECT_TRUE(isBlack(worldPixel(-3.0f, 0.5f))) << timer;
    }
}

struct BlinkCase {
    const char *what;
    bool alive;
    bool diving;
    float diveTimer;
    bool redFrames; // the tick's choice for this moment of the hit blink
    Rgb colour;
};

TEST_F(SceneDrawing, RedBlinkShowsOnlyAboveTheObstacles)
{
    const BlinkCase cases[] = {
        {"swimming, red phase", true, false, 0.0f, true, {255, 0, 0}},
        {"swimming, normal phase", true, false, 0.0f, false, {255, 255, 255}},
        {"late dive, red phase", true, true, 3.0f, true, {255, 0, 0}},
        {"late dive, normal phase", true, true, 3.0f, false, {0, 128, 255}},
        {"early dive, red phase", true, true, 1.0f, true, {51, 51, 51}},
        {"dying, red phase", false, false, 0.0f, true, {64, 64, 64}},
    };
    // All five red frames are filled, whichever frame the animation is on.
    textures.frames[PicturesCrocoRed][0] = textures.frames[PicturesCrocoRed][1] =
        textures.frames[PicturesCrocoRed][2] = red;
    textures.frames[PicturesCrocoRed][3] = textures.frames[PicturesCrocoRed][4] = red;
    for (const BlinkCase &c : cases) {
        beginFrame();
        setupPlayer();
        world.game.player.frameSet = c.redFrames ? PicturesCrocoRed : PicturesCroco;
        world.game.playerAlive = c.alive;
        // With the player dead, a timer of 1.0 gives the 64 grey of a second dead.
        world.game.gameOverTimer = 1.0f;
        world.game.diving = c.diving;
        world.game.diveTimer = c.diveTimer;
        drawFrameAsTheLoop();
        EXPECT_TRUE(colourNear(worldPixel(-6.0f, 0.0f), c.colour, 3)) << c.what;
        // The plain colours below the obstacles are the drawing's choice, not the world's.
        EXPECT_EQ(world.game.player.frameSet, c.redFrames ? PicturesCrocoRed : PicturesCroco)
            << c.what;
    }
}

// A frame reads the world and leaves every byte of it as it was, in every state and phase the
// drawing treats apart: frames can be drawn any number of times between two ticks.
TEST_F(SceneDrawing, DrawingLeavesTheWorldAsItWas)
{
    struct Case {
        GameState state;
        bool paused;
        bool alive;
        bool diving;
        float diveTimer;
        PictureSet frames;
    };
    const Case cases[] = {
        {StatePlaying, false, true, false, 0.0f, PicturesCrocoRed},
        {StatePlaying, false, true, true, 1.0f, PicturesCrocoRed},
        {StatePlaying, false, true, true, 3.0f, PicturesCroco},
        {StatePlaying, false, false, false, 0.0f, PicturesCrocoRed},
        {StatePlaying, true, true, false, 0.0f, PicturesCroco},
        {StateTitle, false, true, false, 0.0f, PicturesCroco},
        {StateNameEntry, false, false, false, 0.0f, PicturesCroco},
    };
    for (const Case &c : cases) {
        beginFrame();
        world.run.gameState = c.state;
        world.run.paused = c.paused;
        world.game.playerAlive = c.alive;
        world.game.diving = c.diving;
        world.game.diveTimer = c.diveTimer;
        world.game.player.frameSet = c.frames;
        world.game.gameOverTimer = 1.0f;
        world.run.riverObjects[3] = makeObject(KindStone, 2.0f, 0.0f);
        world.run.riverObjects[4] = makeObject(KindPiranha, -2.0f, 1.0f);
        // The effect is spawned before the snapshot, so only what drawing changes can differ.
        spawnEffect(0.0f, 0.0f, 0.5f, 0.4f, 0.8f, EffectPoints, 20);
        std::vector<uint8_t> before(sizeof world);
        // The bytes are copied and compared raw, padding included, so a write to any field shows
        // up.
        std::memcpy(before.data(), &world, sizeof world);
        drawFrameAsTheLoop();
        EXPECT_EQ(std::memcmp(before.data(), &world, sizeof world), 0) << "state " << c.state;
    }
}

TEST_F(SceneDrawing, CrocodileOnlyInPlay)
{
    textures.frames[PicturesStone][0] = green;
    world.run.riverObjects[7] = makeObject(KindStone, 8.0f, 3.0f);
    for (GameState state : {StatePlaying, StateTitle, StateScoreList, StateNameEntry}) {
        beginFrame();
        world.run.gameState = state;
        // Only y is set: the crocodile keeps its start x, and x -8 falls inside its picture.
        world.game.player.y = -4.0f;
        drawFrameAsTheLoop();
        // The test textures are white, so in play the crocodile shows white there; elsewhere the
        // black water does.
        const Rgb expected = state == StatePlaying ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        EXPECT_TRUE(colourNear(worldPixel(-8.0f, -4.0f), expected, 2)) << state;
        EXPECT_TRUE(colourNear(worldPixel(8.0f, 3.0f), {0, 200, 0}, 2)) << state;
    }
}

struct StateCase {
    GameState state;
    bool paused;
    bool alive;
    bool diving;
    float diveTimer;
};

TEST_F(SceneDrawing, LeavesTexturingBlendingAndMatricesAsFound)
{
    const StateCase cases[] = {
        {StatePlaying, false, true, false, 0.0f},   {StatePlaying, true, true, false, 0.0f},
        {StatePlaying, false, false, false, 0.0f},  {StatePlaying, false, true, true, 1.0f},
        {StatePlaying, false, true, true, 3.0f},    {StateTitle, false, true, false, 0.0f},
        {StateScoreList, false, true, false, 0.0f}, {StateNameEntry, true, true, false, 0.0f},
    };
    for (const StateCase &c : cases) {
        beginFrame();
        world.run.gameState = c.state;
        world.run.paused = c.paused;
        world.game.playerAlive = c.alive;
        world.game.gameOverTimer = 0.5f;
        world.game.diving = c.diving;
        world.game.diveTimer = c.diveTimer;
        world.run.effects[0] = {0.0f, 0.0f, -1.0f,          0.0f,         0.5f, 1.0f,
                                1.0f, true, PicturesEffect, EffectPoints, 40};
        // One matrix pushed beforehand puts the depth above 1, so a drawing that pops once too
        // often shows up in the count as well.
        glPushMatrix();
        const int depth = glStackDepth();
        drawFrameAsTheLoop();
        EXPECT_EQ(glStackDepth(), depth) << c.state << " paused " << c.paused;
        glPopMatrix();
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << c.state << " paused " << c.paused;
        EXPECT_FALSE(glIsEnabled(GL_BLEND)) << c.state << " paused " << c.paused;
        GLint source = 0;
        GLint destination = 0;
        glGetIntegerv(GL_BLEND_SRC, &source);
        glGetIntegerv(GL_BLEND_DST, &destination);
        // beginFrame set GL_ONE, GL_ZERO, so these values must come from the drawing and stay
        // after it.
        EXPECT_EQ(source, GL_SRC_ALPHA);
        EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    }
}

using PauseDrawing = SceneDrawing;

TEST_F(PauseDrawing, PausedPlayShowsOnlyTheWord)
{
    textures.frames[PicturesWater][0] = makeSolidTexture(200, 100, 50);
    world.run.riverObjects[0] = makeObject(KindStone, 0.0f, 3.0f);
    world.game.comboTimer = 0.5f;
    world.run.paused = true;
    drawFrameAsTheLoop();
    // The word's letters stand 0.45 apart from x -1.575, y 0 to 0.6, in white.
    const char word[] = "PAUSED";
    for (int i = 0; i < 6; ++i) {
        // The middle of each letter's slot: letter 0 at -1.35.
        const float x = -1.575f + 0.45f * i + 0.225f;
        // The letter textures carry their code in red: P is letter 15, red 40 + 8 × 15 = 160.
        EXPECT_TRUE(colourNear(worldPixel(x, 0.3f), {letterCode(word[i] - 'A'), 255, 255}, 2))
            << word[i];
    }
    // Below the word, the line of keys that go on (checked on its own); above it nothing.
    const int hintTop = static_cast<int>((PauseHintTop + 7.5f) * PixelsPerUnit);
    int lit = 0;
    // Every seventh pixel both ways, one pixel in 49.
    for (int py = hintTop; py < WindowHeight; py += 7) {
        for (int px = 0; px < WindowWidth; px += 7)
            lit += isBlack(pixelAt(px, py)) ? 0 : 1;
    }
    // Only the word, 2.7 by 0.6 units, is lit: about 108 by 24 pixels, one in 49 sampled.
    EXPECT_GT(lit, 30);
    // The word's 2592 pixels give about 53 samples, so 30 to 80 allows for its edges but not for a
    // stone, the water or the combo drawn too.
    EXPECT_LT(lit, 80);

    // The same world unpaused must show the water again, so the blank came from the pause alone.
    world.run.paused = false;
    beginFrame();
    drawFrameAsTheLoop();
    EXPECT_TRUE(colourNear(worldPixel(9.0f, 7.0f), {200, 100, 50}, 2));
}

TEST_F(PauseDrawing, PauseOutsidePlayChangesNothing)
{
    textures.frames[PicturesWater][0] = makeSolidTexture(200, 100, 50);
    for (GameState state : {StateTitle, StateScoreList, StateNameEntry}) {
        beginFrame();
        world.run.gameState = state;
        world.run.paused = true;
        drawFrameAsTheLoop();
        // Outside play the paused flag is ignored, and the corner shows the water.
        EXPECT_TRUE(colourNear(worldPixel(-9.5f, 7.0f), {200, 100, 50}, 2)) << state;
    }
}

} // namespace
