// The screen: the 4:3 picture in a window of any shape, F11 between the window and fullscreen
// in every state, a resized window, and the pictures still drawn after every switch.
#include <cstdlib>
#include <vector>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "render/render.h"
#include "store/store.h"
#include "support/test_support.h"
#include "window_fixture.h"

#include <X11/Xlib.h> // last: its macros (None, Status) would break the headers above

// Beside ScreenRect, in the global namespace, where GoogleTest looks for them.
static bool operator==(const ScreenRect &a, const ScreenRect &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

static std::ostream &operator<<(std::ostream &out, const ScreenRect &r)
{
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

namespace {

struct PictureCase {
    int width;
    int height;
    ScreenRect expected;
};

const PictureCase pictureCases[] = {
    {800, 600, {0, 0, 800, 600}},       // the start window: no bars
    {1280, 720, {160, 0, 960, 720}},    // a 16:9 screen: bars left and right
    {1920, 1200, {160, 0, 1600, 1200}}, // 16:10
    {1000, 500, {167, 0, 666, 500}},    // 666.7 wide: whole pixels, rounded down
    {1001, 600, {100, 0, 800, 600}},    // an odd leftover: the extra pixel goes right
    {500, 600, {0, 112, 500, 375}},     // taller than wide: bars above and below
    {1024, 768, {0, 0, 1024, 768}},
};

TEST(PictureRect, KnownShapes)
{
    for (const PictureCase &c : pictureCases)
        EXPECT_EQ(pictureRect(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

// Every window: the picture lies inside, centred within a pixel, 4:3 within a pixel, and fills
// the window in one direction (it is the largest that fits).
TEST(PictureRect, LargestCentredFourByThreeInAnyWindow)
{
    for (int width = 1; width <= 2000; width += 37) {
        for (int height = 1; height <= 1500; height += 29) {
            const ScreenRect r = pictureRect(width, height);
            SCOPED_TRACE(testing::Message() << width << "x" << height << " -> " << r);
            ASSERT_GE(r.x, 0);
            ASSERT_GE(r.y, 0);
            ASSERT_LE(r.x + r.width, width);
            ASSERT_LE(r.y + r.height, height);
            ASSERT_LE(std::abs((width - r.width) - 2 * r.x), 1);
            ASSERT_LE(std::abs((height - r.height) - 2 * r.y), 1);
            ASSERT_TRUE(r.width == width || r.height == height);
            ASSERT_LT(std::abs(r.width * 3 - r.height * 4), 4);
        }
    }
}

struct ChoiceCase {
    ScreenChoice choice;
    bool remembered;
    bool fullscreen;
};

TEST(StartsFullscreen, CommandLineElseTheRememberedChoice)
{
    const ChoiceCase cases[] = {
        {ScreenRemembered, false, false}, {ScreenRemembered, true, true},
        {ScreenWindow, false, false},     {ScreenWindow, true, false},
        {ScreenFullscreen, false, true},  {ScreenFullscreen, true, true},
    };
    for (const ChoiceCase &c : cases)
        EXPECT_EQ(startsFullscreen(c.choice, c.remembered), c.fullscreen)
            << c.choice << " " << c.remembered;
}

ScreenRect currentViewport()
{
    GLint v[4] = {};
    glGetIntegerv(GL_VIEWPORT, v);
    return {v[0], v[1], v[2], v[3]};
}

// The size of the X screen, as X itself reports it.
void desktopSize(int &width, int &height)
{
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    width = DisplayWidth(display, DefaultScreen(display));
    height = DisplayHeight(display, DefaultScreen(display));
    XCloseDisplay(display);
}

void pressF11()
{
    takeEvent(keyEvent(SDL_KEYDOWN, SDLK_F11));
    takeEvent(keyEvent(SDL_KEYUP, SDLK_F11));
}

SDL_Event resizeEvent(int width, int height)
{
    SDL_Event event{};
    event.type = SDL_VIDEORESIZE;
    event.resize.type = SDL_VIDEORESIZE;
    event.resize.w = width;
    event.resize.h = height;
    return event;
}

// One resize as the main loop takes it: the event, then the end of the drain.
void resizeTo(int width, int height)
{
    takeEvent(resizeEvent(width, height));
    applyPendingResize();
}

// Each test starts from the start window, whatever the one before left.
class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        openGameWindow();
        ASSERT_NE(shell.screen.videoSurface, nullptr);
        if (shell.screen.fullscreenShown)
            toggleFullscreen();
        resizeTo(StartWindowWidth, StartWindowHeight);
        ASSERT_FALSE(shell.screen.fullscreenShown);
        ASSERT_EQ(shell.screen.videoSurface->w, StartWindowWidth);
        ASSERT_EQ(shell.screen.videoSurface->h, StartWindowHeight);
        resetShell();
    }
};

void expectWindow(int width, int height)
{
    EXPECT_FALSE(shell.screen.fullscreenShown);
    EXPECT_FALSE(shell.screen.videoSurface->flags & SDL_FULLSCREEN);
    EXPECT_EQ(shell.screen.videoSurface->w, width);
    EXPECT_EQ(shell.screen.videoSurface->h, height);
    EXPECT_EQ(currentViewport(), pictureRect(width, height));
}

void expectFullscreen()
{
    int width = 0, height = 0;
    desktopSize(width, height);
    EXPECT_TRUE(shell.screen.fullscreenShown);
    EXPECT_TRUE(shell.screen.videoSurface->flags & SDL_FULLSCREEN);
    // The desktop's own resolution, not the window's stretched: the picture stays sharp.
    EXPECT_EQ(shell.screen.videoSurface->w, width);
    EXPECT_EQ(shell.screen.videoSurface->h, height);
    EXPECT_EQ(currentViewport(), pictureRect(width, height));
}

TEST_F(Screen, F11SwitchesInEveryStateAndIsRemembered)
{
    for (GameState state : {StateTitle, StatePlaying, StateScoreList, StateNameEntry}) {
        SCOPED_TRACE(state);
        TempDir dir;
        ScopedWorkingDir cwd(dir.path);
        resetShell();
        scoreBook.highScores = HighScoreTable{};
        scoreBook.newEntryIndex = 0;
        scoreBook.nameLength = 0;
        world.run.gameState = state;
        followRules(); // the screen of the state, as the loop shows it
        pressF11();
        expectFullscreen();
        EXPECT_TRUE(settings.fullscreen);
        pressF11();
        expectWindow(StartWindowWidth, StartWindowHeight);
        EXPECT_FALSE(settings.fullscreen);
        // The key belongs to the window: the game goes on where it was, nothing typed.
        EXPECT_EQ(world.run.gameState, state);
        EXPECT_EQ(scoreBook.nameLength, 0);
        EXPECT_FALSE(world.run.paused);
        EXPECT_FALSE(world.run.quitRequested);
    }
}

TEST_F(Screen, AltEnterIsStillEnter)
{
    takeEvent(keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT));
    EXPECT_EQ(world.run.gameState, StatePlaying);
    expectWindow(StartWindowWidth, StartWindowHeight);
}

TEST_F(Screen, ResizedWindowKeepsThePictureFourByThree)
{
    const int sizes[][2] = {{1000, 500}, {500, 600}, {1024, 700}};
    for (const auto &size : sizes) {
        resizeTo(size[0], size[1]);
        expectWindow(size[0], size[1]);
    }
}

// Smaller than the smallest lettering reads, the window is given back the least size that
// keeps it readable, in the dimension that fell short alone.
TEST_F(Screen, AWindowTooSmallToReadGrowsToTheLeastSize)
{
    const int sizes[][4] = {
        {320, 240, MinWindowWidth, MinWindowHeight},
        {300, 700, MinWindowWidth, 700},
        {900, 200, 900, MinWindowHeight},
        {MinWindowWidth, MinWindowHeight, MinWindowWidth, MinWindowHeight},
    };
    for (const auto &size : sizes) {
        resizeTo(size[0], size[1]);
        expectWindow(size[2], size[3]);
    }
}

// The main loop with its clock and queue scripted, on the real window: the first pass drains a
// burst of resizes, the second a quit request. While the burst is being drained the window keeps
// its size; once it is drained, the last size alone is set.
struct ResizeBurst {
    std::vector<SDL_Event> queue;
    size_t next = 0;
    int pass = 0;
    int sizeChangesWhileDraining = 0;
};
ResizeBurst burst;

int pollBurst(SDL_Event *event)
{
    if (burst.pass > 0) {
        *event = quitEvent();
        return burst.pass++ == 1;
    }
    if (burst.next > 0 && (shell.screen.videoSurface->w != StartWindowWidth ||
                           shell.screen.videoSurface->h != StartWindowHeight))
        ++burst.sizeChangesWhileDraining;
    if (burst.next == burst.queue.size())
        return 0;
    *event = burst.queue[burst.next++];
    return 1;
}

uint32_t burstClock() { return 1000; }
void noTick() {}
void noFrame() {}
void endBurstPass(uint32_t) { ++burst.pass; }

TEST_F(Screen, BurstOfResizesSetsTheLastSizeOnceDrained)
{
    burst = ResizeBurst{};
    for (int i = 0; i < 30; ++i)
        burst.queue.push_back(resizeEvent(640 + 10 * i, 480 + 7 * i));
    burst.queue.push_back(resizeEvent(700, 400));
    const LoopHooks saved = loopHooks;
    loopHooks = {pollBurst,    burstClock,      noTick,          noFrame,
                 endBurstPass, saved.holdMusic, saved.waitEvent, saved.playCue};
    EXPECT_EQ(runMainLoop(), 0);
    loopHooks = saved;
    EXPECT_EQ(burst.next, burst.queue.size());
    EXPECT_EQ(burst.sizeChangesWhileDraining, 0) << "a size was set while more resizes were queued";
    expectWindow(700, 400);
}

TEST_F(Screen, FullscreenIgnoresResizesAndGivesBackTheLastWindow)
{
    resizeTo(900, 500);
    pressF11();
    resizeTo(640, 480);
    expectFullscreen();
    pressF11();
    expectWindow(900, 500);
}

// The title frame as the main loop would draw it, read back from the window.
// The title's key panel is lettered live, glyph by glyph at fractions of a pixel: moved by a
// whole number of pixels, a glyph's edge may round to the next pixel. Everything else, the
// picture above all, must be the very same; the panel's lettering at most a few edge pixels.
constexpr int PanelTop = 300, PanelBottom = 40, PanelLeft = 160, PanelRight = 640; // pixels
constexpr int MostEdgePixels = 40;

::testing::AssertionResult samePicture(const std::vector<uint8_t> &seen,
                                       const std::vector<uint8_t> &start)
{
    if (seen.size() != start.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int inPanel = 0;
    for (size_t i = 0; i < seen.size(); i += 3) {
        if (seen[i] == start[i] && seen[i + 1] == start[i + 1] && seen[i + 2] == start[i + 2])
            continue;
        const int x = static_cast<int>(i / 3) % StartWindowWidth;
        const int y = static_cast<int>(i / 3) / StartWindowWidth;
        if (x < PanelLeft || x >= PanelRight || y < PanelBottom || y >= PanelTop)
            return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
        ++inPanel;
    }
    if (inPanel > MostEdgePixels)
        return ::testing::AssertionFailure() << inPanel << " pixels of the key panel differ";
    return ::testing::AssertionSuccess();
}

// The title alone: the note F11 leaves for a moment would make two frames of it differ.
std::vector<uint8_t> drawTitleFrame()
{
    world.run.gameState = StateTitle;
    shell.extras.note = ScreenNote{};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    followRules();
    glPushMatrix();
    drawFrame();
    glPopMatrix();
    glFinish();
    std::vector<uint8_t> rgb(static_cast<size_t>(shell.screen.videoSurface->w) *
                             shell.screen.videoSurface->h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, shell.screen.videoSurface->w, shell.screen.videoSurface->h, GL_RGB,
                 GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

std::vector<uint8_t> cut(const std::vector<uint8_t> &rgb, int frameWidth, const ScreenRect &r)
{
    std::vector<uint8_t> part;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const size_t first = (static_cast<size_t>(y) * frameWidth + r.x) * 3;
        part.insert(part.end(), rgb.begin() + first, rgb.begin() + first + r.width * 3);
    }
    return part;
}

bool allBlack(const std::vector<uint8_t> &rgb)
{
    for (uint8_t value : rgb)
        if (value != 0)
            return false;
    return true;
}

class ScreenPictures : public Screen {
protected:
    void SetUp() override
    {
        Screen::SetUp();
        setDataFolder(sourcePath("data"));
        if (textures.frames[PicturesTitle][0] == 0 ||
            !glIsTexture(textures.frames[PicturesTitle][0]))
            loadTextures();
        ASSERT_NE(textures.frames[PicturesTitle][0], 0u);
        world.run.waterPhaseU = 0.3f;
        world.run.waterPhaseV = 0.6f;
    }
};

// A window 1000 x 600 shows the picture at the start window's scale, 800 x 600, between bars
// of 100: the same textures must draw the very same pixels there, the bars black. Going to
// fullscreen and back first must not lose a texture.
TEST_F(ScreenPictures, SamePixelsAfterEverySwitch)
{
    const std::vector<uint8_t> start = drawTitleFrame();
    ASSERT_FALSE(allBlack(start));
    pressF11();
    expectFullscreen();
    ASSERT_TRUE(glIsTexture(textures.frames[PicturesTitle][0]));
    pressF11();
    EXPECT_EQ(drawTitleFrame(), start);

    const struct {
        int width;
        int height;
        ScreenRect picture;
        ScreenRect bars[2];
    } windows[] = {
        {1000, 600, {100, 0, 800, 600}, {{0, 0, 100, 600}, {900, 0, 100, 600}}},
        {800, 700, {0, 50, 800, 600}, {{0, 0, 800, 50}, {0, 650, 800, 50}}},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(testing::Message() << w.width << "x" << w.height);
        resizeTo(w.width, w.height);
        ASSERT_EQ(shell.screen.videoSurface->w, w.width);
        const std::vector<uint8_t> frame = drawTitleFrame();
        EXPECT_TRUE(samePicture(cut(frame, w.width, w.picture), start))
            << "the picture differs from the start window's";
        for (const ScreenRect &bar : w.bars)
            EXPECT_TRUE(allBlack(cut(frame, w.width, bar))) << "bar " << bar << " is not black";
    }
}

// Where the mode switch gives a new OpenGL context, the old texture names mean nothing in it:
// the switch loads the pictures again (a deleted texture stands in for the lost context).
TEST_F(ScreenPictures, PicturesComeBackWhenTheContextLosesThem)
{
    const std::vector<uint8_t> start = drawTitleFrame();
    GLuint lost = textures.frames[PicturesTitle][0];
    glDeleteTextures(1, &lost);
    ASSERT_FALSE(glIsTexture(textures.frames[PicturesTitle][0]));
    resizeTo(1000, 600);
    ASSERT_TRUE(glIsTexture(textures.frames[PicturesTitle][0]));
    EXPECT_TRUE(samePicture(cut(drawTitleFrame(), 1000, {100, 0, 800, 600}), start));
}

} // namespace
