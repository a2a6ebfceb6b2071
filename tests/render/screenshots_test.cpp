// Pictures of every screen drawn with the real art, saved under the build folder for people to
// look at, and each held against the art of the data folder where the scene puts it.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include "app/app.h"
#include "png/pngcodec.h"
#include "render/render.h"
#include "render/render_local.h"
#include "render/render_support.h"
#include "store/store.h"
#include "support/test_support.h"

namespace {

constexpr uint32_t RiverSeed = 20261217;
constexpr int RiverFillTicks = 600; // 12 s of drifting behind the title

// Where the screens put things, in world units: the layout the drawing promises.
constexpr float PlayerShiftX = 0.5f; // the crocodile's picture sits left of its position
constexpr float GlyphPitch = 0.45f;  // one slot of a row of glyphs, which touch
constexpr float HudGlyphBottom = -7.2f, HudGlyphTop = -6.6f; // the score's digits
constexpr float HudLabelBottom = -6.5f, HudLabelTop = -5.5f; // SCORE, COMBO and the heart
constexpr float ScoreFirstSlot = -2.2f;
constexpr float ScoreLabelLeft = -2.2f, ScoreLabelRight = 1.2f;
constexpr float LifeFirstSlot = -8.7f;
constexpr float LifeSquareSize = 0.4f;
constexpr float LifeSquareBottom = -7.0f;
constexpr float HeartLeft = -8.7f, HeartRight = -7.5f;
constexpr float ComboBarLeft = 5.3f, ComboBarFullLength = 3.4f;
constexpr float ComboBarBottom = -7.0f, ComboBarTop = -6.6f;
constexpr float ComboLabelRight = 8.7f;
constexpr float PausedFirstSlot = -1.575f;            // centres the six letters
constexpr float TextBottom = 0.0f, TextHeight = 0.6f; // PAUSED, and each table row above its base
constexpr float TableScoreFirstSlot = -8.0f;
constexpr float TableNameFirstSlot = -3.0f;
constexpr float TableTopRowBase = 3.0f;
constexpr float TableRowPitch = 0.7f;
constexpr int TableScoreSlots = 8;
constexpr float TablePictureCentreX = 6.5f, TablePictureCentreY = -5.0f, TablePictureHalf = 2.5f;
constexpr float TitlePictureHalf = 6.0f;
// The words added over the screens, in the lettering at a scale of the table's glyphs.
constexpr float PauseHintBottom = -1.0f, PauseHintScale = 0.6f;
constexpr float PauseHintHeight = TextHeight * PauseHintScale;
constexpr float PauseHintCentreX = PausedFirstSlot + GlyphPitch * 3.0f;
constexpr float LetteringEdge = 0.15f; // the dark outline round running text
constexpr float GameOverBottom = 2.6f, GameOverScale = 2.0f;
constexpr float FinalScoreBottom = 1.0f, FinalScoreScale = 1.4f;
constexpr float TableHeadingBottom = 4.2f;
constexpr float RankLeft = -9.4f;
constexpr float NewRowBandX = 3.3f; // past a name's last slot, inside the band
constexpr float ReplayMarkCentreX = 2.9f, ReplayMarkCentreUp = 0.3f;
constexpr float TableHintLeft = -9.4f, TableHintBottom = -3.0f, TableHintScale = 0.6f;
constexpr float CursorBlinkSeconds = 0.4f;
constexpr float NoteTop = 7.5f, NoteBottom = 6.4f; // the top edge, right of the middle
constexpr float TitleArtAboveKeys = -0.7f;         // the title's key panel is lettered below this
constexpr float TitleKeysFirstBaseline = -1.3f, TitleKeysLineStep = 0.68f;
constexpr float TitleKeysRight = 0.3f, TitleKeyScale = 0.6f, TitleCapPadding = 0.14f;
constexpr float TitleDoesLeft = 0.75f;                          // each line's words start here
constexpr float TitleCapPaddingUp = 0.1f, TitleCapEdge = 0.04f; // a cap's reach below its baseline

// How the scenes colour what they draw.
constexpr float NamingBlinkSeconds = 0.2f; // the named row's blink between yellow and blue
constexpr float DyingShrink = 0.3f;        // the dying crocodile ends at 70 % of its size
constexpr float DeepestDiveScale = 0.8f;   // the diving crocodile's size halfway under
constexpr float DeepestDiveGrey = 0.4f;    // and its grey there, at half opacity
constexpr float DeepestDiveOpacity = 0.5f;

// Comparing the window with the art: only where the art is opaque and flat over the texels
// one pixel samples can filtering not change the colour, so only such pixels are compared.
constexpr int FlatTolerance = 12;  // of 255 per channel, among the texels a pixel samples
constexpr int MatchTolerance = 20; // of 255 per channel, between a pixel and what the art makes it
constexpr int FewestSpots = 12;    // fewer flat pixels than this and a check could not see
constexpr double MatchingShare = 0.9;

struct Tint {
    float r;
    float g;
    float b;
    float a;
};

const Tint Untinted{1.0f, 1.0f, 1.0f, 1.0f};
const Tint Yellow{1.0f, 1.0f, 0.0f, 1.0f};
const Tint NamingBlue{0.0f, 0.0f, 1.0f, 1.0f};
const Tint LifeRed{1.0f, 0.1f, 0.1f, 1.0f};
const Tint DiveBlue{0.0f, 0.5f, 1.0f, 1.0f}; // the second half of a dive, still under water

// The pixel a plain quad in the colour leaves, as OpenGL rounds it to eight bits.
Rgb pixelOf(const Tint &colour)
{
    return {static_cast<int>(std::lround(colour.r * 255.0f)),
            static_cast<int>(std::lround(colour.g * 255.0f)),
            static_cast<int>(std::lround(colour.b * 255.0f))};
}

// The contrast of two colours as WCAG counts it, from their relative luminance.
double relativeLuminance(const Rgb &colour)
{
    auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(const Rgb &a, const Rgb &b)
{
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A rectangle of the field in world units.
struct Area {
    float left;
    float right;
    float bottom;
    float top;
};

// A picture as the game's loaders read it: RGBA texels, rows bottom-up as the texture's t runs.
// A one-channel picture, which the game uploads as alpha, is white with that alpha.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t *texel(int i, int j) const
    {
        return &rgba[(static_cast<size_t>(j) * width + i) * 4];
    }
};

Picture readArt(const char *fileName, int32_t mode)
{
    const std::string path = sourcePath(std::string("data/") + fileName);
    PngImage image{0, 0, 0, nullptr};
    Picture picture;
    if (readPngFile(image, path.c_str(), mode) == 0 || !image.pixels) {
        ADD_FAILURE() << "cannot read " << path;
        releasePngImage(image);
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    const size_t count = static_cast<size_t>(image.width) * image.height;
    picture.rgba.resize(count * 4);
    for (size_t p = 0; p < count; ++p) {
        uint8_t *out = &picture.rgba[p * 4];
        if (image.channels == 1) {
            out[0] = out[1] = out[2] = 255;
            out[3] = image.pixels[p];
        } else {
            std::memcpy(out, image.pixels + p * 4, 4);
        }
    }
    releasePngImage(image);
    return picture;
}

Picture readRgbaArt(const char *fileName) { return readArt(fileName, PngModeRgba); }

// Frame `index` of a sheet of `count`: the index-th strip from the bottom, as the loader cuts it.
Picture sheetFrame(const Picture &sheet, int count, int index)
{
    Picture frame;
    frame.width = sheet.width;
    frame.height = sheet.height / count;
    const auto first =
        sheet.rgba.begin() + static_cast<long>(index) * frame.height * frame.width * 4;
    frame.rgba.assign(first, first + static_cast<long>(frame.height) * frame.width * 4);
    return frame;
}

// The hit frames: the same crocodile with its green turned to red of the same strength.
Picture redShifted(Picture picture)
{
    for (size_t p = 0; p < picture.rgba.size(); p += 4) {
        picture.rgba[p] = picture.rgba[p + 1];
        picture.rgba[p + 1] = 0;
        picture.rgba[p + 2] = 0;
    }
    return picture;
}

Picture digitArt(int digit) { return sheetFrame(readRgbaArt("digits.png"), 10, digit); }

// The letters come in four sheets of eight, a to h first.
Picture letterArt(char letter)
{
    static const char *const sheets[] = {"az1.png", "az2.png", "az3.png", "az4.png"};
    const int index = letter - 'a';
    const int count = index < 24 ? 8 : 2;
    return sheetFrame(readArt(sheets[index / 8], PngModeOneChannel), count, index % 8);
}

Picture crocodileArt(const Actor &crocodile)
{
    const Picture frame =
        sheetFrame(readRgbaArt("croco.png"), 5,
                   crocodile.frameVariant + crocodile.animSequence[crocodile.animStep]);
    return crocodile.frameSet == PicturesCrocoRed ? redShifted(frame) : frame;
}

// The crocodile's picture, scaled about its position as the dying and diving crocodile is.
Area crocodileArea(float scale)
{
    const float halfWidth = world.game.player.drawWidth / 2.0f;
    const float halfHeight = world.game.player.drawHeight / 2.0f;
    return {world.game.player.x + scale * (-PlayerShiftX - halfWidth),
            world.game.player.x + scale * (-PlayerShiftX + halfWidth),
            world.game.player.y - scale * halfHeight, world.game.player.y + scale * halfHeight};
}

Area glyphSlot(float firstSlot, int slot, float bottom, float top)
{
    const float left = firstSlot + GlyphPitch * static_cast<float>(slot);
    return {left, left + GlyphPitch, bottom, top};
}

// A frame read back: RGB rows, bottom row first.
struct Frame {
    std::vector<uint8_t> rgb;
    Rgb at(int px, int py) const
    {
        const uint8_t *p = &rgb[(static_cast<size_t>(py) * WindowWidth + px) * 3];
        return {p[0], p[1], p[2]};
    }
};

int pixelColumn(float x) { return static_cast<int>(std::floor((x - FieldLeft) * PixelsPerUnit)); }
int pixelRow(float y) { return static_cast<int>(std::floor((y - FieldBottom) * PixelsPerUnit)); }
float pixelCentreX(int px) { return (static_cast<float>(px) + 0.5f) / PixelsPerUnit + FieldLeft; }
float pixelCentreY(int py) { return (static_cast<float>(py) + 0.5f) / PixelsPerUnit + FieldBottom; }

Rgb frameAt(const Frame &frame, float x, float y) { return frame.at(pixelColumn(x), pixelRow(y)); }

// The colour the texels round the texture point (u, v) give, as bilinear filtering mixes them;
// false where they are not all opaque and alike.
bool flatArtColour(const Picture &art, float u, float v, float colour[3])
{
    const int i = static_cast<int>(std::floor(u));
    const int j = static_cast<int>(std::floor(v));
    if (i < 0 || j < 0 || i + 1 >= art.width || j + 1 >= art.height)
        return false;
    const uint8_t *corners[4] = {art.texel(i, j), art.texel(i + 1, j), art.texel(i, j + 1),
                                 art.texel(i + 1, j + 1)};
    const float fu = u - static_cast<float>(i);
    const float fv = v - static_cast<float>(j);
    const float weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
    for (int c = 0; c < 3; ++c) {
        int low = 255, high = 0;
        colour[c] = 0.0f;
        for (int k = 0; k < 4; ++k) {
            low = std::min<int>(low, corners[k][c]);
            high = std::max<int>(high, corners[k][c]);
            colour[c] += weights[k] * corners[k][c];
        }
        if (high - low > FlatTolerance)
            return false;
    }
    for (const uint8_t *corner : corners)
        if (corner[3] != 255)
            return false;
    return true;
}

// Whether the frame shows the art stretched over the area, in the tint, blended over the
// background (the same scene drawn without it). Every pixel of the area where the art is flat
// is compared; nearly all must match, which leaves room for a little drawn over it.
::testing::AssertionResult showsArt(const Frame &frame, const Frame &background, const Picture &art,
                                    const Area &area, const Tint &tint)
{
    if (art.width == 0)
        return ::testing::AssertionFailure() << "no art";
    int spots = 0, matching = 0;
    std::ostringstream firstMiss;
    const int lastColumn = std::min(pixelColumn(area.right), WindowWidth - 1);
    const int lastRow = std::min(pixelRow(area.top), WindowHeight - 1);
    for (int py = std::max(pixelRow(area.bottom), 0); py <= lastRow; ++py) {
        for (int px = std::max(pixelColumn(area.left), 0); px <= lastColumn; ++px) {
            const float s = (pixelCentreX(px) - area.left) / (area.right - area.left);
            const float t = (pixelCentreY(py) - area.bottom) / (area.top - area.bottom);
            float colour[3];
            if (!flatArtColour(art, s * art.width - 0.5f, t * art.height - 0.5f, colour))
                continue;
            const Rgb under = background.at(px, py);
            const float tints[3] = {tint.r, tint.g, tint.b};
            const int unders[3] = {under.r, under.g, under.b};
            int expected[3];
            for (int c = 0; c < 3; ++c)
                expected[c] = static_cast<int>(
                    std::lround(colour[c] * tints[c] * tint.a + unders[c] * (1.0f - tint.a)));
            const Rgb seen = frame.at(px, py);
            ++spots;
            if (colourNear(seen, {expected[0], expected[1], expected[2]}, MatchTolerance)) {
                ++matching;
            } else if (firstMiss.tellp() == 0) {
                firstMiss << "pixel (" << px << ", " << py << ") is (" << seen.r << ", " << seen.g
                          << ", " << seen.b << "), the art makes it (" << expected[0] << ", "
                          << expected[1] << ", " << expected[2] << ")";
            }
        }
    }
    if (spots < FewestSpots)
        return ::testing::AssertionFailure() << "only " << spots << " flat pixels to compare";
    if (matching < MatchingShare * spots)
        return ::testing::AssertionFailure()
               << matching << " of " << spots << " pixels match; " << firstMiss.str();
    return ::testing::AssertionSuccess() << matching << " of " << spots << " pixels match";
}

// Pixels of the area close to a colour: what a glyph drawn there in that colour leaves.
int pixelsNear(const Frame &frame, const Area &area, const Rgb &colour, int tolerance)
{
    int count = 0;
    for (int py = pixelRow(area.bottom); py < pixelRow(area.top); ++py)
        for (int px = pixelColumn(area.left); px < pixelColumn(area.right); ++px)
            count += colourNear(frame.at(px, py), colour, tolerance) ? 1 : 0;
    return count;
}

struct Screenshots : DrawingTest {
    std::string folder = std::string(ZATHROWE_BINARY_DIR) + "/screenshots";

    void SetUp() override
    {
        DrawingTest::SetUp();
        const std::string root = sourcePath("");
        struct stat info {};
        if (stat((root + "data/title.png").c_str(), &info) != 0)
            GTEST_SKIP() << "no game data in " << root << "data";
        {
            ScopedWorkingDir atRoot(root);
            loadTextures();
        }
        setupPlayer();
        shell.screens = ScreenFlow{}; // each test shows its screen from the title's
        shell.extras = ExtrasState{};
        mkdir(folder.c_str(), 0755);
        fillRiver();
    }

    // Lets the river fill the way it does behind the title; no collisions happen there, so the
    // score file is never touched.
    static void fillRiver()
    {
        seedRandomGenerator(RiverSeed);
        randomSource = nextRandom;
        world.run.gameState = StateTitle;
        for (int i = 0; i < RiverFillTicks; ++i)
            simulationTick();
    }

    static Frame draw()
    {
        beginFrame();
        drawFrameAsTheLoop();
        return Frame{readFrameRgb()};
    }

    // The frame as it is, saved for people to look at.
    Frame save(const char *name)
    {
        Frame frame = draw();
        const PngImage image{WindowWidth, WindowHeight, 3, frame.rgb.data()};
        const std::string path = folder + "/" + name + ".png";
        EXPECT_NE(writePngFile(image, path.c_str()), 0) << path;
        return frame;
    }

    // The same scene without the crocodile, to blend its translucent pictures over.
    static Frame drawWithoutCrocodile()
    {
        const Actor crocodile = world.game.player;
        world.game.player.active = false;
        Frame frame = draw();
        world.game.player = crocodile;
        return frame;
    }
};

void addPopups()
{
    spawnEffect(-1.5f, 2.0f, 0.3f, 0.4f, 1.5f, EffectHit, 0);
    world.run.effects[0].age = 0.1f;
    spawnEffect(1.0f, -2.5f, 1.2f, 0.5f, 1.0f, EffectPoints, 40);
    world.run.effects[1].age = 0.3f;
}

void placeGameObjects()
{
    world.run.riverObjects[45] = makeObject(KindTrunk, 3.0f, 1.0f, 1);
    world.run.riverObjects[46] = makeObject(KindStone, -2.5f, -0.4f, 2);
    world.run.riverObjects[47] = makeObject(KindPiranha, -7.5f, 2.2f);
    world.run.riverObjects[48] = makeObject(KindPiranha, 1.0f, -2.5f);
    world.run.riverObjects[48].animStep = 2;
}

// The score of the game at the bottom: its eight digits with their leading zeros, and the label.
void expectScoreShown(const Frame &frame)
{
    for (int j = 0; j < 8; ++j)
        EXPECT_TRUE(showsArt(frame, frame, digitArt(world.game.scoreText[j] - '0'),
                             glyphSlot(ScoreFirstSlot, j, HudGlyphBottom, HudGlyphTop), Yellow))
            << "score digit " << j << " of " << world.game.scoreText;
    EXPECT_TRUE(showsArt(frame, frame, readRgbaArt("score.png"),
                         {ScoreLabelLeft, ScoreLabelRight, HudLabelBottom, HudLabelTop}, Yellow))
        << "SCORE label";
}

// A red square for each life left, the river where the lost ones were, and the heart above.
void expectLivesShown(const Frame &frame)
{
    for (int j = 0; j < MaxLives; ++j) {
        const float centreX =
            LifeFirstSlot + GlyphPitch * static_cast<float>(j) + LifeSquareSize / 2.0f;
        const Rgb square = frameAt(frame, centreX, LifeSquareBottom + LifeSquareSize / 2.0f);
        if (j < world.game.lives)
            EXPECT_TRUE(colourNear(square, pixelOf(LifeRed), 3))
                << "life " << j << " of " << world.game.lives;
        else
            EXPECT_FALSE(colourNear(square, pixelOf(LifeRed), 40))
                << "life " << j << " of " << world.game.lives;
    }
    EXPECT_TRUE(showsArt(frame, frame, readRgbaArt("heart.png"),
                         {HeartLeft, HeartRight, HudLabelBottom, HudLabelTop}, LifeRed))
        << "heart";
}

// Once the last life is gone the lives' heart goes too: it would only stand empty beside
// GAME OVER.
void expectNoEmptyHeart(const Frame &frame)
{
    EXPECT_FALSE(showsArt(frame, frame, readRgbaArt("heart.png"),
                          {HeartLeft, HeartRight, HudLabelBottom, HudLabelTop}, LifeRed))
        << "an empty heart";
}

void expectCrocodileShown(const Frame &frame)
{
    EXPECT_TRUE(
        showsArt(frame, frame, crocodileArt(world.game.player), crocodileArea(1.0f), Untinted))
        << "crocodile at (" << world.game.player.x << ", " << world.game.player.y << ")";
}

void expectLettering(const Frame &frame, const std::string &text, float left, float bottom,
                     float scale, const Tint &tint);

// The rows of a picture from `from` up to `to` (exclusive), counted from its bottom.
Picture pictureRows(const Picture &picture, int from, int to)
{
    Picture rows;
    rows.width = picture.width;
    rows.height = to - from;
    const auto first = picture.rgba.begin() + static_cast<long>(from) * picture.width * 4;
    rows.rgba.assign(first, first + static_cast<long>(rows.height) * picture.width * 4);
    return rows;
}

// The title picture above its key panel: the name and the crocodile as the art has them.
void expectTitleArtShown(const Frame &frame)
{
    const Picture art = readRgbaArt("title.png");
    const int fromRow = static_cast<int>(std::lround((TitleArtAboveKeys + TitlePictureHalf) /
                                                     (2.0f * TitlePictureHalf) * art.height));
    const float bottom = -TitlePictureHalf + 2.0f * TitlePictureHalf * fromRow / art.height;
    EXPECT_TRUE(showsArt(frame, frame, pictureRows(art, fromRow, art.height),
                         {-TitlePictureHalf, TitlePictureHalf, bottom, TitlePictureHalf},
                         Untinted));
}

TEST_F(Screenshots, TitleScreen)
{
    const Frame frame = save("title");
    expectTitleArtShown(frame);
}

// The key panel is lettered from the bindings in force: after dive is rebound to x its line
// shows an x cap where Right Ctrl and Space stood, and none of theirs.
TEST_F(Screenshots, TitleKeyCapsAfterARebind)
{
    world.run.gameState = StateTitle;
    const Frame before = draw();
    ControlBindings bindings = controlBindings();
    bindKey(bindings, ActionDive, "x");
    chooseControls(bindings);
    const Frame frame = save("title-rebound");
    const std::vector<std::string> caps = titleKeyCaps(titleScreenView().lines);
    chooseControls(ControlBindings{});
    expectTitleArtShown(frame);
    EXPECT_NE(std::find(caps.begin(), caps.end(), "x"), caps.end());
    EXPECT_EQ(std::find(caps.begin(), caps.end(), "right ctrl"), caps.end());
    EXPECT_NE(std::find(caps.begin(), caps.end(), "return"), caps.end());
    // The dive line: its x cap ends where every line's caps end, lettered dark on the cap.
    const float baseline = TitleKeysFirstBaseline - TitleKeysLineStep * 2.0f;
    const float capLeft = TitleKeysRight - GlyphPitch * TitleKeyScale - 2.0f * TitleCapPadding;
    expectLettering(frame, "x", capLeft + TitleCapPadding, baseline, TitleKeyScale,
                    {0.1f, 0.1f, 0.08f, 1.0f});
    // Where the default caps stood, left of it, the cap face is gone.
    const Rgb face{224, 224, 209};
    const Area oldCaps{-4.3f, capLeft - 0.3f, baseline + 0.05f, baseline + 0.3f};
    EXPECT_GT(pixelsNear(before, oldCaps, face, 6), 200) << "no default caps before";
    EXPECT_EQ(pixelsNear(frame, oldCaps, face, 6), 0) << "default caps after the rebind";
}

// The title's key panel drawn from a view of its own, over the river behind the title.
Frame drawTitleView(const TitleView &view)
{
    beginFrame();
    drawRiverScene(world);
    drawTitleScreen(view);
    return Frame{readFrameRgb()};
}

// The lowest pixel row, down the column at x, in the panel frame's green edge: the frame's
// lower edge. -1 when the column shows no edge below the first line.
int lowestFrameEdgeRow(const Frame &frame, float x)
{
    const Rgb edge{140, 191, 64}; // the edge's colour, nearly opaque over the water
    for (int py = 0; py < pixelRow(TitleKeysFirstBaseline); ++py)
        if (colourNear(frame.at(pixelColumn(x), py), edge, 30))
            return py;
    return -1;
}

// The rightmost pixel column, along the row at y, in the frame's green edge: its right side.
int rightmostFrameEdgeColumn(const Frame &frame, float y)
{
    const Rgb edge{140, 191, 64};
    for (int px = WindowWidth - 1; px >= pixelColumn(0.0f); --px)
        if (colourNear(frame.at(px, pixelRow(y)), edge, 30))
            return px;
    return -1;
}

// The panel's frame is drawn to fit its lines, not printed into the title picture: with an
// eighth line (an action the shipped panel does not show) the frame reaches below it, one
// line's step lower than for seven, and the eighth line's cap and words are drawn inside it.
TEST_F(Screenshots, TitleKeyPanelTakesAnEighthLine)
{
    constexpr size_t EightLines = 8;
    world.run.gameState = StateTitle;
    TitleView seven = titleScreenView();
    ASSERT_GE(seven.lines.size(), EightLines - 1);
    seven.lines.resize(EightLines - 1);
    TitleView eight = seven;
    eight.lines.push_back(TitleKeyLine{{"f3"}, "frame rate"});
    const Frame sevenFrame = drawTitleView(seven);
    Frame frame = drawTitleView(eight);
    const PngImage image{WindowWidth, WindowHeight, 3, frame.rgb.data()};
    EXPECT_NE(writePngFile(image, (folder + "/title-eight-lines.png").c_str()), 0);

    const float baseline =
        TitleKeysFirstBaseline - TitleKeysLineStep * static_cast<float>(EightLines - 1);
    const TitleKeyLine &line = eight.lines.back();
    const std::string cap = line.keys.front();
    const float capLeft = TitleKeysRight -
                          GlyphPitch * TitleKeyScale * static_cast<float>(cap.size()) -
                          2.0f * TitleCapPadding;
    expectLettering(frame, cap, capLeft + TitleCapPadding, baseline, TitleKeyScale,
                    {0.1f, 0.1f, 0.08f, 1.0f});
    expectLettering(frame, line.does, TitleDoesLeft, baseline, TitleKeyScale, Untinted);

    // Down a column left of every cap, the frame's lower edge lies below the eighth cap's foot,
    // and one line's step (within a pixel) below where it lies for seven lines.
    const float column = -5.0f;
    const int edgeRow = lowestFrameEdgeRow(frame, column);
    const int sevenEdgeRow = lowestFrameEdgeRow(sevenFrame, column);
    ASSERT_GE(edgeRow, 0) << "no frame edge down the column at " << column;
    ASSERT_GE(sevenEdgeRow, 0) << "no frame edge for seven lines";
    EXPECT_LT(edgeRow, pixelRow(baseline - TitleCapPaddingUp - TitleCapEdge))
        << "the frame's lower edge does not reach below the eighth line";
    EXPECT_NEAR(sevenEdgeRow - edgeRow, TitleKeysLineStep * PixelsPerUnit, 1.0)
        << "the frame does not grow by one line";
    // Along the eighth line's words, the frame's right side lies past their last letter.
    const float wordsRight =
        TitleDoesLeft + GlyphPitch * TitleKeyScale * static_cast<float>(line.does.size());
    const int rightEdge =
        rightmostFrameEdgeColumn(frame, baseline + TextHeight * TitleKeyScale / 2.0f);
    EXPECT_GT(rightEdge, pixelColumn(wordsRight)) << "the eighth line's words leave the frame";
}

TEST_F(Screenshots, GameInProgress)
{
    world.run.gameState = StatePlaying;
    placeGameObjects();
    addPopups();
    world.game.score = 1230;
    writeScoreText();
    world.game.lives = 6;
    world.game.comboTimer = 0.9f;
    world.game.comboWindow = 1.2f;
    world.game.player.animStep = 2;
    const Frame frame = save("playing");
    expectCrocodileShown(frame);
    expectLivesShown(frame);
    expectScoreShown(frame);
    // The combo bar, as long as the share of the window left, under its label.
    const float barRight =
        ComboBarLeft + ComboBarFullLength * world.game.comboTimer / world.game.comboWindow;
    const float barMiddleY = (ComboBarBottom + ComboBarTop) / 2.0f;
    for (float x : {ComboBarLeft + 0.05f, (ComboBarLeft + barRight) / 2.0f, barRight - 0.05f})
        EXPECT_TRUE(colourNear(frameAt(frame, x, barMiddleY), pixelOf(Yellow), 3))
            << "combo bar at " << x;
    for (float x : {barRight + 0.05f, ComboBarLeft + ComboBarFullLength - 0.05f})
        EXPECT_FALSE(colourNear(frameAt(frame, x, barMiddleY), pixelOf(Yellow), 40))
            << "past the bar at " << x;
    EXPECT_TRUE(showsArt(frame, frame, readRgbaArt("combo.png"),
                         {ComboBarLeft, ComboLabelRight, HudLabelBottom, HudLabelTop}, Yellow))
        << "COMBO label";
}

// The first half of a dive: under the obstacles, grey and half seen at the deepest point; the
// second half: above them in the river's blue, or in its own red when hit.
TEST_F(Screenshots, DiveFirstAndSecondHalf)
{
    world.run.gameState = StatePlaying;
    placeGameObjects();
    world.game.diving = true;
    world.game.diveTimer = UnderwaterSeconds / 2.0f;
    const Frame deepest = save("dive-first-half");
    const Tint grey{DeepestDiveGrey, DeepestDiveGrey, DeepestDiveGrey, DeepestDiveOpacity};
    EXPECT_TRUE(showsArt(deepest, drawWithoutCrocodile(), crocodileArt(world.game.player),
                         crocodileArea(DeepestDiveScale), grey));

    world.game.diveTimer = (UnderwaterSeconds + DiveSeconds) / 2.0f;
    const Frame rising = save("dive-second-half");
    EXPECT_TRUE(
        showsArt(rising, rising, crocodileArt(world.game.player), crocodileArea(1.0f), DiveBlue));

    world.game.player.frameSet = PicturesCrocoRed;
    const Frame hit = save("dive-second-half-hit");
    EXPECT_TRUE(showsArt(hit, hit, crocodileArt(world.game.player), crocodileArea(1.0f), Untinted));
}

TEST_F(Screenshots, HitBlink)
{
    world.run.gameState = StatePlaying;
    placeGameObjects();
    world.game.player.frameSet = PicturesCrocoRed;
    world.game.lives = 3;
    const Frame frame = save("hit-blink");
    expectCrocodileShown(frame);
    expectLivesShown(frame);
}

TEST_F(Screenshots, DyingCrocodile)
{
    world.run.gameState = StatePlaying;
    placeGameObjects();
    world.game.playerAlive = false;
    world.game.lives = 0;
    world.game.gameOverTimer = DyingSeconds / 2.0f;
    const Frame frame = save("dying");
    // Halfway: darkened and faded to half, shrunk by half the shrinking.
    const float dying = world.game.gameOverTimer / DyingSeconds;
    const float fade = 1.0f - dying;
    EXPECT_TRUE(showsArt(frame, drawWithoutCrocodile(), crocodileArt(world.game.player),
                         crocodileArea(1.0f - DyingShrink * dying), {fade, fade, fade, fade}));
    expectNoEmptyHeart(frame);
}

// Only the word, in white on black.
TEST_F(Screenshots, PausedFrame)
{
    world.run.gameState = StatePlaying;
    world.run.paused = true;
    const Frame frame = save("paused");
    const char word[] = "paused";
    for (int i = 0; word[i] != '\0'; ++i)
        EXPECT_TRUE(showsArt(frame, frame, letterArt(word[i]),
                             glyphSlot(PausedFirstSlot, i, TextBottom, TextBottom + TextHeight),
                             Untinted))
            << "letter " << i;
    const Area wordArea{PausedFirstSlot, PausedFirstSlot + GlyphPitch * 6.0f, TextBottom,
                        TextBottom + TextHeight};
    int litOutside = 0;
    for (int py = 0; py < WindowHeight; ++py) {
        for (int px = 0; px < WindowWidth; ++px) {
            const bool inWord = px >= pixelColumn(wordArea.left) &&
                                px <= pixelColumn(wordArea.right) &&
                                py >= pixelRow(wordArea.bottom) && py <= pixelRow(wordArea.top);
            const bool inHint = py >= pixelRow(PauseHintBottom - LetteringEdge) &&
                                py <= pixelRow(PauseHintBottom + PauseHintHeight + LetteringEdge);
            litOutside += !inWord && !inHint && !isBlack(frame.at(px, py)) ? 1 : 0;
        }
    }
    EXPECT_EQ(litOutside, 0) << "pixels lit outside the word";
}

void fillTable()
{
    const struct {
        uint32_t score;
        const char *name;
    } rows[] = {{5120, "ann"},
                {3300, "bo"},
                {2170, "zathrowe"},
                {1250, "croc\xFF"
                       "fan"},
                {640, "kim"},
                {80, "lou"},
                {10, "max"},
                {0, ""}};
    for (int r = 0; r < HighScoreRows; ++r) {
        scoreBook.highScores.rows[r].score = rows[r].score;
        std::memset(scoreBook.highScores.rows[r].name, 0, NameBytes);
        std::memcpy(scoreBook.highScores.rows[r].name, rows[r].name, std::strlen(rows[r].name));
    }
}

// A row no game has filled: no score at all, and a dash across the name's first slot, level
// with the middle of the letters.
void expectEmptyRowShown(const Frame &frame, float base, const Rgb &rowColour)
{
    for (int k = 0; k < TableScoreSlots; ++k)
        EXPECT_EQ(pixelsNear(frame, glyphSlot(TableScoreFirstSlot, k, base, base + TextHeight),
                             rowColour, 60),
                  0)
            << "an empty row's score slot " << k;
    const float dashY = base + 0.31f;
    for (float x : {0.05f, 0.22f, 0.4f})
        EXPECT_TRUE(colourNear(frameAt(frame, TableNameFirstSlot + x, dashY), rowColour, 3))
            << "the dash at " << x;
    EXPECT_FALSE(colourNear(frameAt(frame, TableNameFirstSlot + 0.22f, base + 0.1f), rowColour, 40))
        << "under the dash";
    for (int j = 1; j < NameBytes; ++j)
        EXPECT_EQ(pixelsNear(frame, glyphSlot(TableNameFirstSlot, j, base, base + TextHeight),
                             rowColour, 60),
                  0)
            << "an empty row's name slot " << j;
}

// Every row of the table as the table holds it: the score right-aligned without leading zeros,
// the name's letters, blank slots where there are none; the row being named in blue while its
// blink is on, the others yellow. Then the picture beside the table and the game's score.
void expectTableShown(const Frame &frame)
{
    for (int r = 0; r < HighScoreRows; ++r) {
        const bool blue = world.run.gameState == StateNameEntry && r == scoreBook.newEntryIndex &&
                          blinkOn(world.game.gameOverTimer, NamingBlinkSeconds);
        const Tint &tint = blue ? NamingBlue : Yellow;
        const Rgb rowColour = pixelOf(tint);
        const float base = TableTopRowBase - TableRowPitch * static_cast<float>(r);
        const HighScoreEntry &entry = scoreBook.highScores.rows[r];
        if (entry.score == 0 && entry.name[0] == 0) {
            expectEmptyRowShown(frame, base, rowColour);
            continue;
        }
        const std::string digits = std::to_string(entry.score);
        for (int k = 0; k < TableScoreSlots; ++k) {
            const Area slot = glyphSlot(TableScoreFirstSlot, k, base, base + TextHeight);
            const int d = k - (TableScoreSlots - static_cast<int>(digits.size()));
            if (d >= 0)
                EXPECT_TRUE(showsArt(frame, frame, digitArt(digits[d] - '0'), slot, tint))
                    << "row " << r << " score slot " << k;
            else
                EXPECT_EQ(pixelsNear(frame, slot, rowColour, 60), 0)
                    << "row " << r << " blank score slot " << k;
        }
        const std::string name = nameAsText(scoreBook.highScores.rows[r], ' ');
        for (int j = 0; j < NameBytes; ++j) {
            const Area slot = glyphSlot(TableNameFirstSlot, j, base, base + TextHeight);
            const bool letter = j < static_cast<int>(name.size()) && name[j] != ' ';
            if (letter)
                EXPECT_TRUE(showsArt(frame, frame, letterArt(name[j]), slot, tint))
                    << "row " << r << " letter " << j;
            else
                EXPECT_EQ(pixelsNear(frame, slot, rowColour, 60), 0)
                    << "row " << r << " blank name slot " << j;
        }
    }
    EXPECT_TRUE(
        showsArt(frame, frame, readRgbaArt("nonv.png"),
                 {TablePictureCentreX - TablePictureHalf, TablePictureCentreX + TablePictureHalf,
                  TablePictureCentreY - TablePictureHalf, TablePictureCentreY + TablePictureHalf},
                 Untinted))
        << "picture beside the table";
    expectScoreShown(frame);
}

TEST_F(Screenshots, NameEntry)
{
    fillTable();
    world.run.gameState = StateNameEntry;
    scoreBook.newEntryIndex = 2;
    scoreBook.nameLength = 8; // "zathrowe" typed: the cursor stands after it
    world.game.score = 2170;
    writeScoreText();
    world.game.gameOverTimer = 2.1f; // in a blue phase of the blink
    ASSERT_TRUE(blinkOn(world.game.gameOverTimer, NamingBlinkSeconds))
        << "the named row would not be blue";
    expectTableShown(save("name-entry"));
}

// The list as a game's end brings it up: the screen shown before it was the game's.
void reachListFromAGame()
{
    shell.screens.current = ScreenPlay;
    world.run.gameState = StateScoreList;
}

TEST_F(Screenshots, ScoreList)
{
    fillTable();
    reachListFromAGame();
    world.game.score = 2170;
    writeScoreText();
    expectTableShown(save("score-list"));
}

// Opened from the title, the list has no game of its own to show a score for: the last game's
// is gone from under it, and stays gone after a replay watched from it.
TEST_F(Screenshots, ScoreListFromTheTitleShowsNoScore)
{
    fillTable();
    world.game.score = 2170;
    writeScoreText();
    shell.screens.current = ScreenTitle;
    world.run.gameState = StateScoreList;
    const Frame frame = save("score-list-from-title");
    const Area scoreRow{ScoreFirstSlot, ScoreFirstSlot + GlyphPitch * 8.0f, HudGlyphBottom,
                        HudLabelTop};
    EXPECT_EQ(pixelsNear(frame, scoreRow, pixelOf(Yellow), 60), 0);
    switchScreen(ScreenReplay);
    switchScreen(ScreenScoreList);
    EXPECT_EQ(pixelsNear(draw(), scoreRow, pixelOf(Yellow), 60), 0) << "back from a replay";
    reachListFromAGame();
    expectScoreShown(draw());
}

// A line of running text: each letter and digit its glyph's art at its slot, in the tint. Marks
// and spaces are not glyphs and are left out of the comparison.
void expectLettering(const Frame &frame, const std::string &text, float left, float bottom,
                     float scale, const Tint &tint)
{
    const float pitch = GlyphPitch * scale;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = c >= 'a' && c <= 'z';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit)
            continue;
        const float slotLeft = left + pitch * static_cast<float>(i);
        const Area slot{slotLeft, slotLeft + pitch, bottom, bottom + TextHeight * scale};
        EXPECT_TRUE(showsArt(frame, frame, letter ? letterArt(c) : digitArt(c - '0'), slot, tint))
            << "'" << c << "' at " << i << " of \"" << text << "\"";
    }
}

float centredLeft(const std::string &text, float centreX, float scale)
{
    return centreX - GlyphPitch * scale * static_cast<float>(text.size()) / 2.0f;
}

// Every pixel of the area the same in both frames.
int pixelsDiffering(const Frame &a, const Frame &b, const Area &area)
{
    int count = 0;
    for (int py = std::max(pixelRow(area.bottom), 0);
         py < std::min(pixelRow(area.top), WindowHeight); ++py)
        for (int px = std::max(pixelColumn(area.left), 0);
             px < std::min(pixelColumn(area.right), WindowWidth); ++px)
            count += colourNear(a.at(px, py), b.at(px, py), 2) ? 0 : 1;
    return count;
}

// The two dying seconds: GAME OVER and the final score beside the fading crocodile, hiding
// nothing of it, and no empty heart left by the lives; once the score has gone to the table,
// no words.
class GameOverPlaces : public Screenshots, public ::testing::WithParamInterface<float> {};

TEST_P(GameOverPlaces, GameOverHidesNothingOfTheCrocodile)
{
    world.run.gameState = StatePlaying;
    placeGameObjects();
    world.game.player.y = GetParam();
    world.game.playerAlive = false;
    world.game.lives = 0;
    world.game.score = 1230;
    writeScoreText();
    world.game.gameOverTimer = DyingSeconds / 2.0f;
    const Frame frame = save(("game-over-" + std::to_string(static_cast<int>(GetParam()))).c_str());
    const float shift = gameOverWordsShift(world.game.player);
    const std::string words = "game over";
    expectLettering(frame, words, centredLeft(words, 0.0f, GameOverScale), GameOverBottom + shift,
                    GameOverScale, Untinted);
    const std::string score = std::to_string(world.game.score);
    expectLettering(frame, score, centredLeft(score, 0.0f, FinalScoreScale),
                    FinalScoreBottom + shift, FinalScoreScale, Yellow);
    expectScoreShown(frame);
    expectNoEmptyHeart(frame);

    world.game.gameOverHandled = true; // the hand-off ran: the game is over for the table
    const Frame after = draw();
    EXPECT_EQ(pixelsDiffering(frame, after, crocodileArea(1.0f)), 0)
        << "the words cover the crocodile at " << world.game.player.y;
    const Area wordsArea{centredLeft(words, 0.0f, GameOverScale),
                         -centredLeft(words, 0.0f, GameOverScale), GameOverBottom + shift,
                         GameOverBottom + shift + TextHeight * GameOverScale};
    EXPECT_LT(pixelsNear(after, wordsArea, pixelOf(Untinted), 10), FewestSpots);
}

// The crocodile low, in the middle and high on the river (world units).
INSTANTIATE_TEST_SUITE_P(Screenshots, GameOverPlaces, ::testing::Values(-3.0f, 0.0f, 2.0f, 4.0f));

// The score list reads as a table: its heading, a rank before each row, the row the last game
// earned on a blue band over the table's dark panel, a mark on the rows that have a replay and the
// keys that lead on.
TEST_F(Screenshots, ScoreTableWords)
{
    fillTable();
    reachListFromAGame();
    scoreBook.newEntryIndex = 2; // the last game's, handed over and still in the table
    world.game.score = 2170;
    world.game.gameOverHandled = true;
    writeScoreText();
    draw(); // the screen comes up and reads the replay folder, which has none here
    shell.extras.rowsWithReplay = (1u << 0) | (1u << 2);
    const Frame frame = save("score-table");
    expectTableShown(frame);
    expectLettering(frame, tableHeading(StateScoreList), TableScoreFirstSlot, TableHeadingBottom,
                    1.0f, {1.0f, 1.0f, 1.0f, 1.0f});
    const Tint rankGrey{0.7f, 0.75f, 0.8f, 1.0f};
    for (int r = 0; r < HighScoreRows; ++r)
        expectLettering(frame, std::to_string(r + 1), RankLeft,
                        TableTopRowBase - TableRowPitch * static_cast<float>(r), 1.0f, rankGrey);
    const std::vector<std::string> startKeys = keysInForce(controlBindings(), ActionStart);
    const std::vector<std::string> backKeys = keysInForce(controlBindings(), ActionBack);
    const std::string hint =
        tableHintText(StateScoreList, startKeys, backKeys, shell.extras.rowsWithReplay);
    EXPECT_NE(hint.find("return: play"), std::string::npos) << hint;
    EXPECT_NE(hint.find("escape: title"), std::string::npos) << hint;
    EXPECT_NE(hint.find("1 to 8: watch"), std::string::npos) << hint;
    expectLettering(frame, hint, TableHintLeft, TableHintBottom, TableHintScale,
                    {0.8f, 0.85f, 0.9f, 1.0f});

    // The band darkens the water behind the earned row only; the marks sit on rows 0 and 2.
    scoreBook.newEntryIndex = -1;
    shell.extras.rowsWithReplay = 0;
    const Frame unmarked = draw();
    auto rowMiddle = [](int r) {
        return TableTopRowBase - TableRowPitch * static_cast<float>(r) + TextHeight / 2.0f;
    };
    const Rgb banded = frameAt(frame, NewRowBandX, rowMiddle(2));
    const Rgb open = frameAt(unmarked, NewRowBandX, rowMiddle(2));
    EXPECT_GT(banded.b, open.b + 40) << "the earned row's band stands out from the table's panel";
    EXPECT_TRUE(colourNear(frameAt(frame, NewRowBandX, rowMiddle(1)),
                           frameAt(unmarked, NewRowBandX, rowMiddle(1)), 3));
    const Rgb markGreen{77, 255, 102};
    for (int r = 0; r < 3; ++r) {
        const float y =
            TableTopRowBase - TableRowPitch * static_cast<float>(r) + ReplayMarkCentreUp;
        EXPECT_EQ(colourNear(frameAt(frame, ReplayMarkCentreX, y), markGreen, 3), r != 1)
            << "replay mark of row " << r;
    }
    EXPECT_EQ(tableHintText(StateScoreList, startKeys, backKeys, 0u).find("watch"),
              std::string::npos);
}

// Name entry asks for the name and shows where the next letter goes; the row keeps its blink
// over a dark edge.
TEST_F(Screenshots, NameEntryPromptAndCursor)
{
    fillTable();
    world.run.gameState = StateNameEntry;
    scoreBook.newEntryIndex = 5;
    scoreBook.nameLength = 3; // "lou"
    world.game.score = 80;
    writeScoreText();
    world.game.gameOverTimer = 2.1f; // cursor shown, row in blue
    ASSERT_FALSE(blinkOn(world.game.gameOverTimer, CursorBlinkSeconds));
    const Frame frame = save("name-entry-prompt");
    expectTableShown(frame);
    expectLettering(frame, tableHeading(StateNameEntry), TableScoreFirstSlot, TableHeadingBottom,
                    1.0f, Untinted);
    EXPECT_EQ(tableHeading(StateNameEntry), "a new best score: type your name");
    // The cursor is a block filling the next slot, from the letters' foot to their top, that
    // stands out from the band round it by at least 4.5 to 1.
    const float rowBase = TableTopRowBase - TableRowPitch * 5.0f;
    const float slotMiddle = TableNameFirstSlot + GlyphPitch * 3.5f;
    const Rgb band = frameAt(frame, slotMiddle + GlyphPitch * 2.0f, rowBase + TextHeight / 2.0f);
    for (float up : {0.08f, TextHeight / 2.0f, TextHeight - 0.08f}) {
        const Rgb block = frameAt(frame, slotMiddle, rowBase + up);
        EXPECT_GE(contrastRatio(block, band), 4.5) << "at " << up << " up the slot";
        EXPECT_FALSE(colourNear(frameAt(frame, slotMiddle + GlyphPitch, rowBase + up), block, 40))
            << "the cursor fills the next slot only";
    }
    world.game.gameOverTimer = 2.5f; // cursor hidden
    ASSERT_TRUE(blinkOn(world.game.gameOverTimer, CursorBlinkSeconds));
    const Frame blinked = draw();
    EXPECT_LT(contrastRatio(frameAt(blinked, slotMiddle, rowBase + TextHeight / 2.0f), band), 1.5)
        << "blinked off, the slot is the band again";

    // Over the darkest water there is, black, the band stays light enough for the block.
    world.game.gameOverTimer = 2.1f;
    beginFrame();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawNameEntryScreen(
        NameEntryView{world.game, scoreBook.highScores, 5, 3, {"return"}, {"escape"}});
    const Frame overBlack{readFrameRgb()};
    const float middle = rowBase + TextHeight / 2.0f;
    EXPECT_GE(contrastRatio(frameAt(overBlack, slotMiddle, middle),
                            frameAt(overBlack, slotMiddle + GlyphPitch * 2.0f, middle)),
              4.5);
}

// Under PAUSED, the keys that go on as they are bound.
TEST_F(Screenshots, PauseHint)
{
    world.run.gameState = StatePlaying;
    world.run.paused = true;
    const Frame frame = save("pause-hint");
    const std::string hint = pauseHintText(keysInForce(controlBindings(), ActionPause),
                                           keysInForce(controlBindings(), ActionBack), false);
    EXPECT_EQ(hint.rfind("pause or p: play on", 0), 0u) << hint;
    expectLettering(frame, hint, centredLeft(hint, PauseHintCentreX, PauseHintScale),
                    PauseHintBottom, PauseHintScale, {0.75f, 0.75f, 0.75f, 1.0f});
}

// The minus key lowers the sound by a tenth and says so at the top, with a bar as long as the
// level; clear of the score and the lives at the bottom.
TEST_F(Screenshots, SoundLevelNote)
{
    world.run.gameState = StatePlaying;
    settings.muted = false;
    settings.volumeTenths = 7;
    pressBoundKey(SDLK_MINUS, 0u);
    ASSERT_EQ(settings.volumeTenths, 6);
    EXPECT_EQ(shell.extras.note.text, "sound");
    const Frame frame = save("sound-note");
    const float scale = 0.8f, barLength = 2.0f, gap = 0.3f, right = 9.4f;
    const float left = right - barLength - gap - GlyphPitch * scale * 5.0f;
    expectLettering(frame, "sound", left, 6.6f, scale, Untinted);
    const float barLeft = right - barLength, barY = 6.6f + 0.12f + 0.15f;
    EXPECT_TRUE(
        colourNear(frameAt(frame, barLeft + barLength * 0.55f, barY), pixelOf(Untinted), 3));
    EXPECT_FALSE(
        colourNear(frameAt(frame, barLeft + barLength * 0.65f, barY), pixelOf(Untinted), 40));
    expectScoreShown(frame);
    expectLivesShown(frame);

    shell.extras.noteShownAt -= NoteSeconds; // its time is up
    const Frame gone = draw();
    EXPECT_LT(pixelsNear(gone, {left, right, NoteBottom, NoteTop}, pixelOf(Untinted), 10),
              FewestSpots);
}

// The tick a dive starts, a ring of water round the crocodile's head, over the river and the
// obstacles, growing from its birth; the frame before shows none.
TEST_F(Screenshots, SplashAtDiveStart)
{
    world.run.gameState = StatePlaying;
    placeGameObjects();
    resetSplashes();
    const Frame before = draw();
    world.game.diving = true;
    world.game.diveTimer = TickSeconds;
    world.run.waterPhaseU += WaterDriftU;
    const Frame frame = save("dive-splash");
    const SplashPool &pool = splashPool();
    const SplashParticle *ring = nullptr;
    for (const SplashParticle &particle : pool.particles)
        if (particle.active && particle.kind == SplashRing)
            ring = &particle;
    ASSERT_NE(ring, nullptr) << "no ring where the dive started";
    EXPECT_NEAR(ring->x, world.game.player.x - PlayerShiftX + 2.0f, 1e-4f);
    EXPECT_NEAR(ring->y, world.game.player.y, 1e-4f);
    // The ring's outline: the white of foam, where the frame before showed none, nearly all
    // round, over the water and the crocodile alike.
    auto foam = [](const Rgb &c) { return c.r >= 150 && c.g >= 190 && c.b >= 200; };
    const float radius = 0.7f + (2.6f - 0.7f) * TickSeconds / 0.7f;
    int brighter = 0;
    constexpr int Points = 16;
    for (int i = 0; i < Points; ++i) {
        const double angle = 6.283185307179586 * i / Points;
        bool seen = false; // the 2-pixel line, within a pixel of the radius
        for (float r : {radius - 1.0f / PixelsPerUnit, radius, radius + 1.0f / PixelsPerUnit}) {
            const float x = ring->x + r * static_cast<float>(std::cos(angle));
            const float y = ring->y + r * static_cast<float>(std::sin(angle));
            seen = seen || (foam(frameAt(frame, x, y)) && !foam(frameAt(before, x, y)));
        }
        brighter += seen ? 1 : 0;
    }
    EXPECT_GE(brighter, Points * 3 / 4);
}

} // namespace

namespace {

// The lowest row of the area with a lit pixel, in pixels; -1 for none.
int lowestLitRow(const Frame &frame, const Area &area)
{
    for (int py = pixelRow(area.bottom); py < pixelRow(area.top); ++py)
        for (int px = pixelColumn(area.left); px < pixelColumn(area.right); ++px)
            if (!isBlack(frame.at(px, py)))
                return py;
    return -1;
}

// The colon and the full stop stand on the letters' baseline, not below it, where they would
// read as a semicolon and a comma; the dash of an empty row lies level with a letter's middle.
TEST_F(Screenshots, MarksStandOnTheLettersBaseline)
{
    constexpr float Scale = 3.0f, Left = -5.0f, Bottom = 0.0f;
    beginFrame();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // as every scene draws its lettering
    setColour({1.0f, 1.0f, 1.0f});
    drawLettering("x:x.", Left, Bottom, Scale, 4);
    const Frame frame{readFrameRgb()};
    auto slot = [&](int i) {
        const float left = Left + GlyphPitch * Scale * static_cast<float>(i);
        return Area{left, left + GlyphPitch * Scale, Bottom - 0.5f, Bottom + TextHeight * Scale};
    };
    const int baseline = lowestLitRow(frame, slot(0));
    ASSERT_GE(baseline, 0);
    EXPECT_NEAR(lowestLitRow(frame, slot(1)), baseline, 1) << "the colon";
    EXPECT_NEAR(lowestLitRow(frame, slot(3)), baseline, 1) << "the full stop";
}

// Words that trunks and stones may drift under sit on a dark band a little larger than they
// are: the REPLAY mark and a note along the top edge, the extra life's words by the lives.
struct BandCase {
    const char *what;
    void (*show)(); // puts the words on screen
    float x;        // world units: a point of the band just outside the letters
    float y;
};

void showReplayMark() { switchScreen(ScreenReplay); }
void showNote()
{
    shell.extras.note = ScreenNote{"window", -1.0f, 0.0f};
    shell.extras.noteShownAt = loopHooks.readClockMs() * SecondsPerMs;
}
void showExtraLife() { world.game.extraLifeTimer = 0.3f; }

const BandCase bandCases[] = {
    {"replay mark", showReplayMark, -1.65f, 6.45f},
    {"note", showNote, 9.5f, 6.5f},
    {"extra life", showExtraLife, -8.8f, -5.3f},
};

class WordsOnABand : public Screenshots, public ::testing::WithParamInterface<BandCase> {};

TEST_P(WordsOnABand, DarkensTheRiverRoundTheWords)
{
    const BandCase &c = GetParam();
    world.run.gameState = StatePlaying;
    const Frame open = draw();
    c.show();
    const Frame banded = save((std::string("band-") + caseName(c.what)).c_str());
    const Rgb before = frameAt(open, c.x, c.y), after = frameAt(banded, c.x, c.y);
    EXPECT_LT(after.r + after.g + after.b, (before.r + before.g + before.b) / 2)
        << c.what << ": (" << before.r << ", " << before.g << ", " << before.b << ") to ("
        << after.r << ", " << after.g << ", " << after.b << ")";
}

INSTANTIATE_TEST_SUITE_P(Screenshots, WordsOnABand, ::testing::ValuesIn(bandCases),
                         [](const ::testing::TestParamInfo<BandCase> &info) {
                             return caseName(info.param.what);
                         });

// A life won: for as long as its square blinks, the words say what it is, beside the lives.
TEST_F(Screenshots, ExtraLifeWords)
{
    world.run.gameState = StatePlaying;
    world.game.lives = 5;
    world.game.extraLifeTimer = 0.3f;
    const Frame frame = save("extra-life");
    const float wordsBottom = HudLabelBottom - 0.5f + 1.75f; // above the heart, the lives' row
    expectLettering(frame, "extra life", LifeFirstSlot, wordsBottom, 0.6f, Yellow);
    world.game.extraLifeTimer = ExtraLifeBlinkSeconds;
    const Frame later = draw();
    EXPECT_EQ(pixelsNear(later,
                         {LifeFirstSlot, LifeFirstSlot + 3.0f, wordsBottom,
                          wordsBottom + TextHeight * 0.6f},
                         pixelOf(Yellow), 60),
              0);
}

} // namespace

namespace {

// The controls screen after Return was given to fullscreen: the cursor a band across its row,
// the rows the choice changed marked by a stripe of their own, and the key start lost named
// with the action it went to for as long as the screen is open.
struct ControlsScreenshot : Screenshots {
    TempDir dir;
    std::string previousPath = settingsPath();
    void SetUp() override
    {
        Screenshots::SetUp();
        setSettingsPath(dir.file(SettingsFileName));
        chooseControls(ControlBindings{});
    }
    void TearDown() override
    {
        chooseControls(ControlBindings{});
        setSettingsPath(previousPath);
    }
    // Lines from 5.0 down to -5.4 at most 0.8 apart, as many as the screen has.
    static float lineY(int32_t line)
    {
        const float lines = static_cast<float>(controlsScreenView().lines.size());
        return 5.0f - std::min(0.8f, 10.4f / (lines - 1.0f)) * static_cast<float>(line);
    }
};

TEST_F(ControlsScreenshot, CursorBandChangedStripeAndTakenKey)
{
    world.run.gameState = StateTitle;
    pressBoundKey(SDLK_c, 0u);
    ASSERT_EQ(world.run.gameState, StateControls);
    for (ControlAction a = 0; a < ActionFullscreen; ++a)
        pressBoundKey(SDLK_DOWN, 0u);
    ASSERT_EQ(shell.controls.row, ActionFullscreen);
    pressBoundKey(SDLK_RETURN, 0u);
    pressBoundKey(SDLK_RETURN, 0u);
    ASSERT_EQ(keysInForce(controlBindings(), ActionFullscreen), std::vector<std::string>{"return"});
    pressBoundKey(SDLK_UP, 0u); // off the changed row, so that the band and the stripe part
    const ControlsView view = controlsScreenView();
    ASSERT_EQ(view.taken.size(), 1u);
    EXPECT_EQ(view.taken[0].key, "return");
    EXPECT_EQ(view.taken[0].from, "start");
    EXPECT_EQ(view.taken[0].to, "fullscreen");
    const Frame frame = save("controls-taken");

    // The band reaches three quarters of a line's pitch above the letters' foot, and the letters
    // stop short of two thirds of it: between the two is band alone, whatever the pitch.
    const float aboveLetters = 0.65f * (lineY(0) - lineY(1)), bandX = 0.0f, stripeX = -9.73f;
    const Rgb cursorBand = frameAt(frame, bandX, lineY(ActionFullscreen - 1) + aboveLetters);
    const Rgb plainLine = frameAt(frame, bandX, lineY(ActionFullscreen - 3) + aboveLetters);
    EXPECT_GT(cursorBand.b, plainLine.b + 40) << "the cursor's band";
    const Rgb green{77, 255, 102};
    for (ControlAction a : {ActionStart, ActionFullscreen})
        EXPECT_TRUE(colourNear(frameAt(frame, stripeX, lineY(a) + 0.2f), green, 3))
            << "changed: " << actionInfo(a).name;
    EXPECT_FALSE(colourNear(frameAt(frame, stripeX, lineY(ActionFullscreen - 1) + 0.2f), green, 40))
        << "the cursor's row, unchanged, has no stripe";
    EXPECT_GT(pixelsNear(frame, {-9.3f, 0.0f, -6.1f, -5.7f}, {255, 166, 51}, 20), 40)
        << "the taken key's line";

    // Still there after the cursor moves and another choice is made; gone when the screen is.
    pressBoundKey(SDLK_UP, 0u);
    EXPECT_EQ(controlsScreenView().taken.size(), 1u);
    pressBoundKey(SDLK_ESCAPE, 0u);
    followRules(); // as the loop does after each event
    pressBoundKey(SDLK_c, 0u);
    followRules();
    EXPECT_TRUE(controlsScreenView().taken.empty());
}

// The hint fits the row under the cursor: the reset line has nothing to change.
TEST(ControlsHint, FitsTheRowUnderTheCursor)
{
    ControlsView view{{ControlsLine{"dive", {"x"}, "a"}, ControlsLine{}},
                      0,
                      false,
                      0u,
                      "return",
                      "escape",
                      "",
                      {}};
    EXPECT_EQ(controlsHint(view), "return: change   escape: back");
    view.cursor = 1;
    EXPECT_EQ(controlsHint(view), "return: reset all   escape: back");
    view.capturing = true;
    EXPECT_EQ(controlsHint(view), "escape cancels");
}

} // namespace

namespace {

// A crash has weight: a white flash where it struck, water sprayed wide round it, and the score
// shaken aside for a moment before it settles where it stands.
TEST_F(Screenshots, CrashFlashesSpraysAndShakesTheScore)
{
    world.run.gameState = StatePlaying;
    placeGameObjects();
    resetSplashes();
    const Frame before = draw();
    const float hitX = -1.5f, hitY = 2.0f;
    spawnEffect(hitX, hitY, 0.3f, 0.4f, 1.5f, EffectHit, 0);
    world.run.effects[0].age = 2.0f * TickSeconds; // seen two ticks late, the score swung out
    world.run.waterPhaseU += 2.0f * WaterDriftU;
    const Frame frame = save("crash");
    // Pixels round the hit far brighter than the same pixels before it.
    auto flashed = [&before](const Frame &f, float x, float y) {
        int count = 0;
        for (int py = pixelRow(y - 0.5f); py < pixelRow(y + 0.5f); ++py)
            for (int px = pixelColumn(x - 0.5f); px < pixelColumn(x + 0.5f); ++px) {
                const Rgb now = f.at(px, py), then = before.at(px, py);
                count += now.r + now.g + now.b > then.r + then.g + then.b + 200 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(flashed(frame, hitX, hitY), 800) << "the flash";
    int spray = 0;
    for (const SplashParticle &particle : splashPool().particles)
        spray += particle.active && particle.kind == SplashSpray ? 1 : 0;
    EXPECT_GE(spray, 12) << "the spray";
    const float shake = scoreShakeX(splashPool());
    EXPECT_GT(std::fabs(shake), 0.1f) << "the score swings out at the hit";
    for (int j = 0; j < 8; ++j)
        EXPECT_TRUE(showsArt(frame, frame, digitArt(world.game.scoreText[j] - '0'),
                             glyphSlot(ScoreFirstSlot + shake, j, HudGlyphBottom, HudGlyphTop),
                             Yellow))
            << "score digit " << j << ", shaken by " << shake;

    // Half a second on, the flash is gone and the score stands where it always does.
    for (int tick = 0; tick < 25; ++tick) {
        world.run.effects[0].age += TickSeconds;
        world.run.waterPhaseU += WaterDriftU;
        draw();
    }
    EXPECT_EQ(scoreShakeX(splashPool()), 0.0f);
    const Frame settled = draw();
    EXPECT_LT(flashed(settled, hitX, hitY), 20) << "the flash is gone";
    expectScoreShown(settled);
}

} // namespace
