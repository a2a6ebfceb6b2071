// Actors, pop-up effects and glyph quads drawn into a real window and read back.
#include <GL/gl.h>

#include "render/render.h"
#include "render/render_support.h"

namespace {

constexpr float PixelTolerance = 0.03f; // world units: a little over one pixel

// One lerp call and its expected result; t may lie outside 0 to 1, so the table checks
// extrapolation as well as blending.
struct LerpCase {
    float a, b, t, expected;
};

TEST(Lerp, BlendsAndExtrapolates)
{
    // Worked cases: 0 + (10 − 0) × −0.5 gives −5, 2 + (4 − 2) × 1.5 gives 5, and equal ends give
    // that end for any t.
    const LerpCase cases[] = {
        {1.0f, 0.8f, 0.5f, 0.9f},    {0.4f, 0.0f, 1.0f, 0.0f}, {0.4f, 1.0f, 0.0f, 0.4f},
        {0.0f, 10.0f, -0.5f, -5.0f}, {2.0f, 4.0f, 1.5f, 5.0f}, {3.0f, 3.0f, 7.0f, 3.0f},
    };
    for (const LerpCase &c : cases)
        EXPECT_FLOAT_EQ(lerp(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
}

using ActorDrawing = DrawingTest;

// Reads the current GL colour and rounds each channel to the nearest 0–255 step, so glColor 0.2,
// 0.4, 0.6 reads back as 51, 102, 153.
Rgb currentColour()
{
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    return {int(colour[0] * 255 + 0.5f), int(colour[1] * 255 + 0.5f), int(colour[2] * 255 + 0.5f)};
}

// Alpha is returned unscaled, as a 0–1 float.
float currentAlpha()
{
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    return colour[3];
}

// The flash is value-initialised and never marked active, so both it and the stone are inactive.
// The test expects the caller's colour, alpha and matrix stack depth to be untouched and nothing
// to be drawn.
TEST_F(ActorDrawing, InactiveActorAndEffectLeaveEverythingAlone)
{
    Actor stone = makeObject(KindStone, 0.0f, 0.0f);
    stone.active = false;
    Effect flash{};
    flash.kind = EffectHit;
    flash.lifetime = 0.3f;
    flash.startScale = flash.endScale = 1.0f;
    flash.texture = effectTexture;
    const int depth = glStackDepth();
    glColor4f(0.2f, 0.4f, 0.6f, 0.8f);
    drawActor(stone, 0.0f);
    drawEffect(flash);
    EXPECT_TRUE(colourNear(currentColour(), {51, 102, 153}, 1));
    EXPECT_FLOAT_EQ(currentAlpha(), 0.8f);
    EXPECT_EQ(glStackDepth(), depth);
    EXPECT_TRUE(isBlack(worldPixel(0.0f, 0.0f)));
}

// The stone is drawn in the caller's colour: 0.5, 0.25, 1.0 becomes about 128, 64, 255. Afterwards
// the current colour must be opaque white and texturing must be off.
TEST_F(ActorDrawing, TintsByTheCallersColourAndLeavesWhite)
{
    Actor stone = makeObject(KindStone, 2.0f, 1.0f);
    const int depth = glStackDepth();
    glColor3f(0.5f, 0.25f, 1.0f);
    drawActor(stone, 0.0f);
    EXPECT_TRUE(colourNear(worldPixel(2.0f, 1.0f), {128, 64, 255}, 2));
    EXPECT_TRUE(colourNear(currentColour(), {255, 255, 255}, 0));
    EXPECT_FLOAT_EQ(currentAlpha(), 1.0f);
    EXPECT_EQ(glStackDepth(), depth);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The expected edges follow from centre x minus shiftX, plus or minus half the draw size. For the
// crocodile, −5 − 0.5 ± 3.25 gives −8.75 and −2.25, and 0 ± 0.91 gives the top and bottom.
struct ExtentCase {
    const char *what;
    float x, y, drawWidth, drawHeight, shiftX;
    float left, right, bottom, top;
};

TEST_F(ActorDrawing, QuadCoversTheDrawSizeShiftedLeft)
{
    // The trunk would reach 10.4, but the scan stops at 9.99, so its right edge reads as the
    // screen's edge at 10.
    const ExtentCase cases[] = {
        {"crocodile", -5.0f, 0.0f, 6.5f, 1.82f, 0.5f, -8.75f, -2.25f, -0.91f, 0.91f},
        {"stone", 3.0f, -2.0f, 1.6f, 1.6f, 0.0f, 2.2f, 3.8f, -2.8f, -1.2f},
        {"trunk half out", 8.0f, 4.0f, 5.2f, 1.6f, 0.0f, 5.4f, 10.0f, 3.2f, 4.8f},
    };
    for (const ExtentCase &c : cases) {
        // The checks expect exactly one run, so every case begins a frame of its own before
        // drawing.
        beginFrame();
        Actor actor = makeObject(KindStone, c.x, c.y);
        actor.drawWidth = c.drawWidth;
        actor.drawHeight = c.drawHeight;
        drawActor(actor, c.shiftX);
        const float middleX = (c.left + c.right) / 2.0f;
        const float middleY = (c.bottom + c.top) / 2.0f;
        // Scanning through the quad's middle in both directions measures its width and its height
        // as single runs.
        const auto across = runsAlongRow(middleY, -10.0f, 9.99f);
        const auto up = runsAlongColumn(middleX, -7.5f, 7.49f);
        ASSERT_EQ(across.size(), 1u) << c.what;
        ASSERT_EQ(up.size(), 1u) << c.what;
        EXPECT_NEAR(across[0].left, c.left, PixelTolerance) << c.what;
        EXPECT_NEAR(across[0].right, c.right, PixelTolerance) << c.what;
        EXPECT_NEAR(up[0].left, c.bottom, PixelTolerance) << c.what;
        EXPECT_NEAR(up[0].right, c.top, PixelTolerance) << c.what;
    }
}

TEST_F(ActorDrawing, ShowsTheFrameItsSequenceNamesFromItsFrameSet)
{
    const TextureName variants[3] = {makeSolidTexture(200, 0, 0), makeSolidTexture(0, 200, 0),
                                     makeSolidTexture(0, 0, 200)};
    // Both frame sets share three solid colours, so the colour read back names the frame index:
    // red is 0, green is 1 and blue is 2.
    stoneFrames[0] = variants[0];
    stoneFrames[1] = variants[1];
    stoneFrames[2] = variants[2];
    piranhaFrames[0] = variants[0];
    piranhaFrames[1] = variants[1];
    piranhaFrames[2] = variants[2];

    // The last argument picks the stone's third frame, which should show blue.
    Actor thirdStone = makeObject(KindStone, -4.0f, 0.0f, 2);
    Actor piranha = makeObject(KindPiranha, 4.0f, 0.0f);
    piranha.animStep = 3; // the sequence 0, 1, 2, 1 ends on frame 1
    drawActor(thirdStone, 0.0f);
    drawActor(piranha, 0.0f);
    EXPECT_TRUE(colourNear(worldPixel(-4.0f, 0.0f), {0, 0, 200}, 2));
    EXPECT_TRUE(colourNear(worldPixel(4.0f, 0.0f), {0, 200, 0}, 2));
}

// The trunk appears only when the asked layer is 3. Its 5.2-wide quad then spans −2.6 to 2.6 with
// no shift applied.
TEST_F(ActorDrawing, InLayerDrawsOnlyTheMatchingLayerUnshifted)
{
    Actor trunk = makeObject(KindTrunk, 0.0f, 0.0f);
    drawActorInLayer(trunk, 2);
    EXPECT_TRUE(isBlack(worldPixel(0.0f, 0.0f)));
    drawActorInLayer(trunk, 3);
    const auto across = runsAlongRow(0.0f, -10.0f, 9.99f);
    ASSERT_EQ(across.size(), 1u);
    EXPECT_NEAR(across[0].left, -2.6f, PixelTolerance);
    EXPECT_NEAR(across[0].right, 2.6f, PixelTolerance);
}

using EffectDrawing = DrawingTest;

// Builds an active effect that uses the shared effect texture at depth −1, with the given age,
// lifetime, scales and points.
Effect makeEffect(EffectKind kind, float x, float y, float age, float lifetime, float startScale,
                  float endScale, int points)
{
    Effect effect{};
    effect.active = true;
    effect.kind = kind;
    effect.x = x;
    effect.y = y;
    effect.z = -1.0f;
    effect.age = age;
    effect.lifetime = lifetime;
    effect.startScale = startScale;
    effect.endScale = endScale;
    effect.texture = effectTexture;
    effect.points = points;
    return effect;
}

// The age is half the lifetime, so the scale is halfway from 0.4 to 1.5, which is 0.95. The square
// is red even though the caller set yellow, and texturing is off afterwards.
TEST_F(EffectDrawing, HitFlashIsARedSquareGrowingWithAge)
{
    const Effect flash = makeEffect(EffectHit, 2.0f, 1.0f, 0.15f, 0.3f, 0.4f, 1.5f, 0);
    glColor3f(1.0f, 1.0f, 0.0f);
    drawEffect(flash);
    const auto across = runsAlongRow(1.0f, -10.0f, 9.99f);
    const auto up = runsAlongColumn(2.0f, -7.5f, 7.49f);
    ASSERT_EQ(across.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_TRUE(colourNear(across[0].colour, {255, 0, 0}, 1));
    EXPECT_NEAR(across[0].right - across[0].left, 0.95f, PixelTolerance);
    EXPECT_NEAR((across[0].right + across[0].left) / 2.0f, 2.0f, PixelTolerance);
    EXPECT_NEAR(up[0].right - up[0].left, 0.95f, PixelTolerance);
    EXPECT_NEAR((up[0].right + up[0].left) / 2.0f, 1.0f, PixelTolerance);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// The glyph's centre is an offset from the effect's x, and its width is in world units.
struct PopupGlyph {
    int code; // red of the glyph's texture
    float centre;
    float width;
};

// The expected on-screen glyphs for one points value and scale, with the height every glyph should
// have.
struct PopupCase {
    int points;
    float scale;
    std::vector<PopupGlyph> glyphs;
    float height;
};

TEST_F(EffectDrawing, PointsPopupSetsPlusAndDigitsInYellow)
{
    // The plus glyph's red channel is 250, which sets it apart from the digit codes.
    plusTexture = makeSolidTexture(250, 255, 255);
    // At age 0 the start scale applies. At scale 1 each glyph is 1 wide and 1.4 tall, and "+20"
    // spans −2 to 1. At scale 0.5 the glyphs are 0.25 wide and 0.35 tall, a quarter of the size,
    // and still centred at −0.5.
    const PopupCase cases[] = {
        {20,
         1.0f,
         {{250, -1.5f, 1.0f}, {digitCode(2), -0.5f, 1.0f}, {digitCode(0), 0.5f, 1.0f}},
         1.4f},
        {20,
         0.5f,
         {{250, -0.75f, 0.25f}, {digitCode(2), -0.5f, 0.25f}, {digitCode(0), -0.25f, 0.25f}},
         0.35f},
        {160,
         1.0f,
         {{250, -2.0f, 1.0f},
          {digitCode(1), -1.0f, 1.0f},
          {digitCode(6), 0.0f, 1.0f},
          {digitCode(0), 1.0f, 1.0f}},
         1.4f},
    };
    const float x = 1.0f;
    const float y = 2.0f;
    for (const PopupCase &c : cases) {
        beginFrame();
        drawEffect(makeEffect(EffectPoints, x, y, 0.0f, 1.0f, c.scale, 3.0f, c.points));
        const auto across = runsAlongRow(y, -10.0f, 9.99f);
        ASSERT_EQ(across.size(), c.glyphs.size()) << c.points << " at scale " << c.scale;
        for (size_t i = 0; i < c.glyphs.size(); ++i) {
            const PopupGlyph &glyph = c.glyphs[i];
            // Green is full and blue is zero, so only the red channel carries the glyph's code.
            EXPECT_TRUE(colourNear(across[i].colour, {glyph.code, 255, 0}, 2)) << i;
            EXPECT_NEAR((across[i].left + across[i].right) / 2.0f, x + glyph.centre, PixelTolerance)
                << i;
            EXPECT_NEAR(across[i].right - across[i].left, glyph.width, PixelTolerance) << i;
            const auto up = runsAlongColumn(x + glyph.centre, -7.5f, 7.49f);
            ASSERT_EQ(up.size(), 1u) << i;
            EXPECT_NEAR(up[0].right - up[0].left, c.height, PixelTolerance) << i;
            EXPECT_NEAR((up[0].left + up[0].right) / 2.0f, y, PixelTolerance) << i;
        }
    }
}

TEST_F(EffectDrawing, PointsTextStopsAtSevenCharacters)
{
    plusTexture = makeSolidTexture(250, 255, 255);
    // "+12345678" does not fit: the pop-up shows "+123456", placed as seven characters.
    drawEffect(makeEffect(EffectPoints, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 12345678));
    // Seven unit-wide glyphs span −4 to 3, the same layout as the three-glyph case. The last one
    // drawn is the digit 6.
    const auto across = runsAlongRow(0.0f, -10.0f, 9.99f);
    ASSERT_EQ(across.size(), 7u);
    EXPECT_NEAR(across.front().left, -4.0f, PixelTolerance);
    EXPECT_NEAR(across.back().right, 3.0f, PixelTolerance);
    EXPECT_EQ(across.back().colour.r, digitCode(6));
}

TEST_F(EffectDrawing, NegativePointsLeaveAGapForTheMinus)
{
    plusTexture = makeSolidTexture(250, 255, 255);
    drawEffect(makeEffect(EffectPoints, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, -5));
    // "+-5": the minus has no glyph, so its place stays empty.
    const auto across = runsAlongRow(0.0f, -10.0f, 9.99f);
    // The places run from −2 in steps of 1: the plus covers −2 to −1, −1 to 0 stays empty, and the
    // 5 covers 0 to 1.
    ASSERT_EQ(across.size(), 2u);
    EXPECT_NEAR(across[0].right, -1.0f, PixelTolerance);
    EXPECT_NEAR(across[1].left, 0.0f, PixelTolerance);
}

TEST_F(EffectDrawing, UnknownKindDrawsNothing)
{
    Effect strange = makeEffect(EffectHit, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0);
    // 7 matches no effect kind here, so nothing may be drawn.
    strange.kind = 7;
    drawEffect(strange);
    EXPECT_TRUE(isBlack(worldPixel(0.0f, 0.0f)));
}

using GlyphDrawing = DrawingTest;

TEST_F(GlyphDrawing, BlendsItsOwnQuadAndRestoresState)
{
    // A white texture with alpha 128 over a black screen should blend to grey 128, which shows
    // that blending was on while the quad was drawn.
    const TextureName halfCovered = makeSolidTexture(255, 255, 255, 128);
    const int depth = glStackDepth();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // as every frame sets it
    glColor3f(1.0f, 1.0f, 1.0f);
    drawGlyphQuad(halfCovered, 1.0f, -1.0f, 0.5f);
    // Blending and texturing are both off after the call, and the stack depth is back where it
    // started.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glStackDepth(), depth);
    // Half-covered white over black: blending was on while the glyph was drawn.
    EXPECT_TRUE(colourNear(worldPixel(1.2f, 0.0f), {128, 128, 128}, 2));
    const auto across = runsAlongRow(0.0f, -10.0f, 9.99f);
    const auto up = runsAlongColumn(1.2f, -7.5f, 7.49f);
    ASSERT_EQ(across.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    // The quad is expected to span x 1 to 1.45 and y −1 to 0.5.
    EXPECT_NEAR(across[0].left, 1.0f, PixelTolerance);
    EXPECT_NEAR(across[0].right, 1.45f, PixelTolerance);
    EXPECT_NEAR(up[0].left, -1.0f, PixelTolerance);
    EXPECT_NEAR(up[0].right, 0.5f, PixelTolerance);
}

} // namespace
