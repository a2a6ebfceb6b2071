// One real window for the drawing tests, made-up textures and pixel read-back helpers.
#include "render/render_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <SDL/SDL.h>

#include "app/app.h"
#include "render/render.h"
#include "store/store.h"

// Zero means the glyph textures are not made yet, so makeGlyphTexturesOnce uses this name as its
// once-only flag; the names live for the whole test program and are shared by every test.
static TextureName whiteTexture;
static TextureName digitTextures[10];
static TextureName letterTextures[26];

void openTestWindow()
{
    // A surface already there means the window is open, so every DrawingTest::SetUp can call this
    // and only the first call opens it.
    if (SDL_GetVideoSurface())
        return;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        // A non-fatal failure: the caller's ASSERT_NE on the video surface is what stops the test.
        ADD_FAILURE() << "no video: " << SDL_GetError();
        return;
    }
    setupVideo(false, false, WindowWidth, WindowHeight, 0);
    setupProjection();
}

// No mipmaps are uploaded, so the minification filter must be GL_LINEAR or GL_NEAREST for the
// texture to be complete; unbinding at the end leaves binding 0 rather than the new texture.
static TextureName uploadTexture(const std::vector<uint8_t> &rgba, int width, int height,
                                 GLint filter)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, 4, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

TextureName makeSolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i)
        texels.insert(texels.end(), {r, g, b, a});
    return uploadTexture(texels, 4, 4, GL_LINEAR);
}

TextureName makeCoordinateTexture()
{
    std::vector<uint8_t> texels;
    // Rows go up in j, so texel (i, j) lands at s = i, t = j; CoordinateTextureSize is 256, so
    // every i and j fits uint8_t.
    for (int j = 0; j < CoordinateTextureSize; ++j) {
        for (int i = 0; i < CoordinateTextureSize; ++i)
            texels.insert(texels.end(), {uint8_t(i), uint8_t(j), 0, 255});
    }
    return uploadTexture(texels, CoordinateTextureSize, CoordinateTextureSize, GL_NEAREST);
}

// Digit 0 gives 20 and digit 9 gives 200; letter 0 gives 40 and letter 25 gives 240, so each code
// fits the uint8_t red channel.
int digitCode(int digit) { return 20 + 20 * digit; }

int letterCode(int letter) { return 40 + 8 * letter; }

// installTestTextures runs before every test, so these 37 textures are generated once and then
// only reassigned.
static void makeGlyphTexturesOnce()
{
    if (whiteTexture != 0)
        return;
    whiteTexture = makeSolidTexture(255, 255, 255);
    for (int d = 0; d < 10; ++d)
        digitTextures[d] = makeSolidTexture(uint8_t(digitCode(d)), 255, 255);
    for (int i = 0; i < 26; ++i)
        letterTextures[i] = makeSolidTexture(uint8_t(letterCode(i)), 255, 255);
}

void installTestTextures()
{
    makeGlyphTexturesOnce();
    // These sets are filled in frame 0 only; the sets below get every frame, since an actor may
    // show any of their frames.
    for (TextureName *single :
         {&textures.frames[PicturesEffect][0], &textures.frames[PicturesWater][0],
          &textures.frames[PicturesPlus][0], &textures.frames[PicturesCombo][0],
          &textures.frames[PicturesScore][0], &textures.frames[PicturesHeart][0],
          &textures.frames[PicturesTitle][0], &textures.frames[PicturesTable][0]})
        *single = whiteTexture;
    for (TextureName &frame : textures.frames[PicturesCroco])
        frame = whiteTexture;
    for (TextureName &frame : textures.frames[PicturesCrocoRed])
        frame = whiteTexture;
    for (TextureName &frame : textures.frames[PicturesPiranha])
        frame = whiteTexture;
    for (TextureName &frame : textures.frames[PicturesStone])
        frame = whiteTexture;
    for (TextureName &frame : textures.frames[PicturesTrunk])
        frame = whiteTexture;
    // Copies 10 and 26 names, so the digit and letter sets must hold at least that many frames.
    std::memcpy(textures.frames[PicturesDigits], digitTextures, sizeof digitTextures);
    std::memcpy(textures.frames[PicturesLetters], letterTextures, sizeof letterTextures);
}

void resetDrawingWorld()
{
    installTestTextures();
    // Textures come first because the world copy does not touch them; the high scores and
    // splashes, kept outside the world, are cleared by hand.
    world = worldAtProgramStart();
    world.run.gameState = StatePlaying;
    world.run.paused = false;
    std::memset(&scoreBook.highScores, 0, sizeof scoreBook.highScores);
    scoreBook.newEntryIndex = 0;
    resetSplashes();
}

void drawFrameAsTheLoop()
{
    followRules();
    noticeSplashes(world);
    // Nothing here swaps buffers, so the pixel readers below see this frame.
    drawFrame();
}

void beginFrame()
{
    // Alpha is cleared too, so no earlier frame's alpha remains for blending to read.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    // OpenGL's own blend function, so that a test passes or fails alone as in company.
    glBlendFunc(GL_ONE, GL_ZERO);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

Rgb pixelAt(int px, int py)
{
    uint8_t rgba[4] = {};
    // Waits for every queued draw before reading; pack alignment 1 keeps rows tightly packed.
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

static int pixelColumn(float x)
{
    // The field runs from x -10 to 10 over 800 pixels: x = 2.0 gives floor(12 × 40) = pixel 480.
    return static_cast<int>(std::floor((x + 10.0f) * PixelsPerUnit));
}

// The field runs from y -7.5 to 7.5 over 600 pixels: y = 3.0 gives pixel 420.
static int pixelRow(float y) { return static_cast<int>(std::floor((y + 7.5f) * PixelsPerUnit)); }

Rgb worldPixel(float x, float y) { return pixelAt(pixelColumn(x), pixelRow(y)); }

static bool sameColour(const Rgb &a, const Rgb &b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// Positions come out in units from the field's edge, and the callers shift them to world units. A
// black pixel is skipped, so the next lit pixel's start misses the run's right end by a pixel and
// opens a new run. A colour is merged when it lies within 2 of the run's first colour: pixels 80
// to 89 all white give one run from 2.0 to 2.25.
static std::vector<ColourRun> runsOf(const std::vector<Rgb> &line, int first)
{
    std::vector<ColourRun> runs;
    for (size_t i = 0; i < line.size(); ++i) {
        const float start = static_cast<float>(first + static_cast<int>(i)) / PixelsPerUnit;
        const float end = start + 1.0f / PixelsPerUnit;
        if (isBlack(line[i]))
            continue;
        if (!runs.empty() && sameColour(runs.back().colour, line[i]) &&
            std::fabs(runs.back().right - start) < 1e-4f) {
            runs.back().right = end;
            continue;
        }
        runs.push_back({line[i], start, end});
    }
    return runs;
}

std::vector<ColourRun> runsAlongRow(float y, float fromX, float toX)
{
    const int first = pixelColumn(fromX);
    const int last = pixelColumn(toX);
    std::vector<Rgb> line;
    // Both ends are read, so a run can reach toX's own pixel.
    for (int px = first; px <= last; ++px)
        line.push_back(pixelAt(px, pixelRow(y)));
    std::vector<ColourRun> runs = runsOf(line, first);
    for (ColourRun &run : runs) {
        run.left -= 10.0f;
        run.right -= 10.0f;
    }
    return runs;
}

std::vector<ColourRun> runsAlongColumn(float x, float fromY, float toY)
{
    const int first = pixelRow(fromY);
    const int last = pixelRow(toY);
    std::vector<Rgb> line;
    for (int py = first; py <= last; ++py)
        line.push_back(pixelAt(pixelColumn(x), py));
    std::vector<ColourRun> runs = runsOf(line, first);
    for (ColourRun &run : runs) {
        // left and right here mean bottom and top in world y.
        run.left -= 7.5f;
        run.right -= 7.5f;
    }
    return runs;
}

std::vector<uint8_t> readFrameRgb()
{
    std::vector<uint8_t> rgb(static_cast<size_t>(WindowWidth) * WindowHeight * 3);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // One glReadPixels for the whole window, rows bottom first, three bytes a pixel.
    glReadPixels(0, 0, WindowWidth, WindowHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

::testing::AssertionResult colourNear(const Rgb &actual, const Rgb &expected, int tolerance)
{
    // Each channel passes on its own with an inclusive bound; the failure names both colours.
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
           << expected.r << ", " << expected.g << ", " << expected.b << ") within " << tolerance;
}

// The same 2 of slack that sameColour allows.
bool isBlack(const Rgb &colour) { return colour.r <= 2 && colour.g <= 2 && colour.b <= 2; }

Actor makeObject(ActorKind kind, float x, float y, int32_t variant)
{
    Actor actor = actorOfKind(kind);
    actor.x = x;
    actor.y = y;
    actor.frameVariant = variant;
    return actor;
}

int glStackDepth()
{
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

// The window must exist before textures can be made, and an assert failing for a missing surface
// skips the rest; beginFrame comes last so the test starts on a cleared frame.
void DrawingTest::SetUp()
{
    openTestWindow();
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    resetDrawingWorld();
    beginFrame();
}
