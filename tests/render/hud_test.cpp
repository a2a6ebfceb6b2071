// The heads-up display, the word PAUSED, the title picture and the high-score screens.
#include <cstring>
#include <string>

#include "app/app.h"
#include "render/render.h"
#include "render/render_support.h"
#include "store/store.h"

namespace {

// How far a run's measured edge may sit from the expected world coordinate before a check fails.
constexpr float PixelTolerance = 0.03f; // world units
const Rgb Yellow{255, 255, 0};
const Rgb LifeRed{255, 26, 26};

using HudDrawing = DrawingTest;

struct ComboCase {
    float timer;
    float window;
    bool shown;
    float barRight;
};

// The bar is scanned along y -6.8 and its label along y -6.0, over the right half of the screen
// only. A zero or negative timer hides both bar and label together.
TEST_F(HudDrawing, ComboBarShrinksWithTheWindowAndTakesItsLabelAlong)
{
    const ComboCase cases[] = {
        {0.5f, 1.0f, true, 7.0f},  {1.7f, 1.7f, true, 8.7f},    {0.25f, 0.5f, true, 7.0f},
        {0.0f, 1.0f, false, 0.0f}, {-0.02f, 1.0f, false, 0.0f},
    };
    for (const ComboCase &c : cases) {
        // Clears the frame so a bar drawn by the previous case cannot be counted in this one.
        beginFrame();
        world.game.comboTimer = c.timer;
        world.game.comboWindow = c.window;
        drawHud(world.game);
        const auto bar = runsAlongRow(-6.8f, 0.0f, 9.99f);
        const auto label = runsAlongRow(-6.0f, 0.0f, 9.99f);
        if (!c.shown) {
            EXPECT_TRUE(bar.empty()) << c.timer;
            EXPECT_TRUE(label.empty()) << c.timer;
            continue;
        }
        ASSERT_EQ(bar.size(), 1u) << c.timer;
        EXPECT_TRUE(colourNear(bar[0].colour, Yellow, 1));
        EXPECT_NEAR(bar[0].left, 5.3f, PixelTolerance);
        EXPECT_NEAR(bar[0].right, c.barRight, PixelTolerance) << c.timer;
        // x 5.5 lies inside the bar even at its shortest expected length here (5.3 to 7.0), so
        // this column always crosses the bar and then the label above it.
        const auto height = runsAlongColumn(5.5f, -7.5f, -4.0f);
        ASSERT_EQ(height.size(), 2u) << "bar and label";
        EXPECT_NEAR(height[0].left, -7.0f, PixelTolerance);
        EXPECT_NEAR(height[0].right, -6.6f, PixelTolerance);
        EXPECT_NEAR(height[1].left, -6.5f, PixelTolerance);
        EXPECT_NEAR(height[1].right, -5.5f, PixelTolerance);
        ASSERT_EQ(label.size(), 1u);
        EXPECT_TRUE(colourNear(label[0].colour, Yellow, 1));
        EXPECT_NEAR(label[0].left, 5.3f, PixelTolerance);
        EXPECT_NEAR(label[0].right, 8.7f, PixelTolerance);
    }
}

TEST_F(HudDrawing, EightLivesAreEightRedSquares)
{
    world.game.lives = 8;
    drawHud(world.game);
    const auto squares = runsAlongRow(-6.8f, -10.0f, -3.0f);
    ASSERT_EQ(squares.size(), 8u);
    for (int j = 0; j < 8; ++j) {
        EXPECT_TRUE(colourNear(squares[j].colour, LifeRed, 2)) << j;
        EXPECT_NEAR(squares[j].left, -8.7f + 0.45f * j, PixelTolerance) << j;
        EXPECT_NEAR(squares[j].right, -8.3f + 0.45f * j, PixelTolerance) << j;
    }
    // At x -8.5 the column meets the first square (-7.0 to -6.6) and then the heart label drawn on
    // the row above.
    const auto column = runsAlongColumn(-8.5f, -7.5f, -4.0f);
    ASSERT_EQ(column.size(), 2u) << "square and heart label";
    EXPECT_NEAR(column[0].left, -7.0f, PixelTolerance);
    EXPECT_NEAR(column[0].right, -6.6f, PixelTolerance);
}

TEST_F(HudDrawing, NoLivesStillShowsTheHeart)
{
    world.game.lives = 0;
    drawHud(world.game);
    EXPECT_TRUE(runsAlongRow(-6.8f, -10.0f, -3.0f).empty());
    const auto heart = runsAlongRow(-6.0f, -10.0f, -3.0f);
    ASSERT_EQ(heart.size(), 1u);
    EXPECT_TRUE(colourNear(heart[0].colour, LifeRed, 2));
    EXPECT_NEAR(heart[0].left, -8.7f, PixelTolerance);
    EXPECT_NEAR(heart[0].right, -7.5f, PixelTolerance);
}

struct ExtraLifeCase {
    float timer;
    bool newestShown;
};

// Five lives, with the newest one blinking by extraLifeTimer. At 0.0 and at 1.49 and 1.5 the
// square is expected shown, and the samples in between alternate hidden and shown.
TEST_F(HudDrawing, NewestLifeBlinksAfterAnExtraLife)
{
    const ExtraLifeCase cases[] = {
        {0.0f, true},  {0.1f, false}, {0.3f, true},  {0.6f, false}, {0.9f, true},
        {1.1f, false}, {1.3f, true},  {1.49f, true}, {1.5f, true},
    };
    world.game.lives = 5;
    for (const ExtraLifeCase &c : cases) {
        beginFrame();
        world.game.extraLifeTimer = c.timer;
        drawHud(world.game);
        const auto squares = runsAlongRow(-6.8f, -10.0f, -3.0f);
        ASSERT_EQ(squares.size(), c.newestShown ? 5u : 4u) << c.timer;
        // Shown, the fifth square ends at -8.3 + 0.45 × 4 = -6.5. Hidden, the last run is the
        // fourth square, ending at -8.3 + 1.35 = -6.95.
        EXPECT_NEAR(squares.back().right, c.newestShown ? -6.5f : -6.95f, PixelTolerance)
            << c.timer;
    }
}

// Score slots step 0.45 from x -2.2, and the probe is half a slot in; slot 0 gives -1.975.
float scoreSlotCentre(int j) { return -2.2f + 0.45f * j + 0.225f; }

TEST_F(HudDrawing, ScoreShowsEveryDigitWithLeadingZeros)
{
    // Leading zeros are part of the text, so every one of the eight slots must be drawn.
    std::memcpy(world.game.scoreText, "00000120", sizeof world.game.scoreText);
    drawScore(world.game);
    for (int j = 0; j < 8; ++j) {
        const int digit = world.game.scoreText[j] - '0';
        // Expects the slot's red channel to be digitCode of its digit with green full, so a slot
        // drawing the wrong digit fails, not only an empty one.
        EXPECT_TRUE(
            colourNear(worldPixel(scoreSlotCentre(j), -6.9f), {digitCode(digit), 255, 0}, 2))
            << j;
    }
    const auto row = runsAlongRow(-6.9f, -5.0f, 5.0f);
    ASSERT_FALSE(row.empty());
    EXPECT_NEAR(row.front().left, -2.2f, PixelTolerance);
    // Eight slots of 0.45 from -2.2 end at -2.2 + 3.6 = 1.4.
    EXPECT_NEAR(row.back().right, 1.4f, PixelTolerance);
    // Slot 6 holds a digit (-7.2 to -6.6) and has the score label above it (-6.5 to -5.5).
    const auto column = runsAlongColumn(scoreSlotCentre(6), -7.5f, -4.0f);
    ASSERT_EQ(column.size(), 2u) << "digit and score label";
    EXPECT_NEAR(column[0].left, -7.2f, PixelTolerance);
    EXPECT_NEAR(column[0].right, -6.6f, PixelTolerance);
    EXPECT_NEAR(column[1].left, -6.5f, PixelTolerance);
    EXPECT_NEAR(column[1].right, -5.5f, PixelTolerance);
    const auto label = runsAlongRow(-6.0f, -5.0f, 5.0f);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_NEAR(label[0].left, -2.2f, PixelTolerance);
    EXPECT_NEAR(label[0].right, 1.2f, PixelTolerance);
}

// Six runs along y 0.3 are the six letters. The first and last carry the codes of P and D with
// blue full, the white the test name asks for.
TEST_F(HudDrawing, PausedWordIsCentredInWhite)
{
    drawPausedWord();
    const auto letters = runsAlongRow(0.3f, -5.0f, 5.0f);
    ASSERT_EQ(letters.size(), 6u);
    EXPECT_NEAR(letters.front().left, -1.575f, PixelTolerance);
    EXPECT_NEAR(letters.back().right, 1.125f, PixelTolerance);
    EXPECT_TRUE(colourNear(letters[0].colour, {letterCode('P' - 'A'), 255, 255}, 2));
    EXPECT_TRUE(colourNear(letters[5].colour, {letterCode('D' - 'A'), 255, 255}, 2));
    // Only one letter crosses x 0, and it spans 0.0 to 0.6, the lettering's height.
    const auto column = runsAlongColumn(0.0f, -7.5f, 7.49f);
    ASSERT_EQ(column.size(), 1u);
    EXPECT_NEAR(column[0].left, 0.0f, PixelTolerance);
    EXPECT_NEAR(column[0].right, 0.6f, PixelTolerance);
}

using TableDrawing = DrawingTest;

// Zeroes the whole name first so that a name shorter than NameBytes ends in zero bytes. nameBytes
// must not exceed NameBytes.
void setRow(int r, uint32_t score, const char *name, size_t nameBytes)
{
    scoreBook.highScores.rows[r].score = score;
    std::memset(scoreBook.highScores.rows[r].name, 0, NameBytes);
    std::memcpy(scoreBook.highScores.rows[r].name, name, nameBytes);
}

// Rows step down 0.7 from 3.3, so row 5 is centred at -0.2 and row 7 at -1.6.
float tableRowMiddle(int r) { return 3.3f - 0.7f * r; }

struct TableRowCase {
    uint32_t score;
    std::string name;       // the stored bytes
    const char *scoreSlots; // what the eight score slots show, blank as space
    const char *nameSlots;  // what the twelve name slots show, blank as space
};

TEST_F(TableDrawing, RowsShowRightAlignedScoresAndLowerCaseNames)
{
    // Each case shows how the table letters its row. Byte 0xFF shows as a blank. A score past
    // eight digits keeps only its last eight. A zero byte ends the name. An upper-case letter and
    // a digit in a name show as blanks.
    const TableRowCase rows[] = {
        {120,
         std::string("ann\xFF"
                     "bo"),
         "     120", "ann bo      "},
        {0, std::string(), "        ", "-           "}, // empty: a dash, no score
        {123456789, std::string("abcdefghijkl"), "23456789", "abcdefghijkl"},
        {99999999, std::string("zed\0xy", 6), "99999999", "zed         "},
        {7, std::string("Bob1 x"), "       7", " ob  x      "},
        {4294967295u, std::string("q"), "94967295", "q           "},
    };
    // Only rows 0 to 5 are written; rows 6 and 7 keep the empty entries checked further down.
    for (int r = 0; r < 6; ++r)
        setRow(r, rows[r].score, rows[r].name.data(), rows[r].name.size());
    world.run.gameState = StateScoreList;
    drawScoreTable(scoreBook.highScores, -1, -1);
    for (int r = 0; r < 6; ++r) {
        const float y = tableRowMiddle(r);
        // Score slots start at x -8.0 and name slots at -3.0, both 0.45 apart and probed at their
        // centres.
        for (int k = 0; k < 8; ++k) {
            const char shown = rows[r].scoreSlots[k];
            const Rgb expected = shown == ' ' ? Rgb{0, 0, 0} : Rgb{digitCode(shown - '0'), 255, 0};
            EXPECT_TRUE(colourNear(worldPixel(-8.0f + 0.45f * k + 0.225f, y), expected, 2))
                << "row " << r << " score slot " << k;
        }
        for (int j = 0; j < NameBytes; ++j) {
            const char shown = rows[r].nameSlots[j];
            const Rgb expected = shown == ' '   ? Rgb{0, 0, 0}
                                 : shown == '-' ? Rgb{255, 255, 0} // the dash, in the row's colour
                                                : Rgb{letterCode(shown - 'a'), 255, 0};
            EXPECT_TRUE(colourNear(worldPixel(-3.0f + 0.45f * j + 0.225f, y), expected, 2))
                << "row " << r << " name slot " << j;
        }
    }
    // Rows 6 and 7 are empty entries: no score, a dash where the name goes.
    EXPECT_TRUE(colourNear(worldPixel(-4.6f, tableRowMiddle(7)), {0, 0, 0}, 2));
    // -4.6 is the centre of score slot 7 (-8.0 + 3.15 + 0.225) and -2.8 that of name slot 0, where
    // the dash goes.
    EXPECT_TRUE(colourNear(worldPixel(-2.8f, tableRowMiddle(7)), {255, 255, 0}, 2));
    // Every row with a score fills its last slot: glyphs 0.6 high, 0.7 apart, from y 3 down
    // to -0.5 (rows 0 to 5; row 1 is empty).
    const auto lastSlot = runsAlongColumn(-4.6f, -7.5f, 7.49f);
    // Rows 0, 2, 3, 4 and 5 hold scores, so five runs. The lowest is row 5 (middle -0.2, glyph
    // -0.5 to 0.1) and the highest is row 0.
    ASSERT_EQ(lastSlot.size(), 5u);
    EXPECT_NEAR(lastSlot.front().left, -0.5f, PixelTolerance);
    EXPECT_NEAR(lastSlot.front().right, 0.1f, PixelTolerance);
    EXPECT_NEAR(lastSlot.back().left, 3.0f, PixelTolerance);
    EXPECT_NEAR(lastSlot.back().right, 3.6f, PixelTolerance);
    // Starting at 1.55 leaves out row 3, whose glyph (0.9 to 1.5) would also fill slot 0. Row 0's
    // 120 is too short to reach slot 0.
    const auto firstSlot = runsAlongColumn(-7.8f, 1.55f, 7.49f);
    ASSERT_EQ(firstSlot.size(), 1u) << "of rows 0 to 2 only row 2 fills slot 0";
    EXPECT_NEAR(firstSlot[0].left, 1.6f, PixelTolerance);
    EXPECT_NEAR(firstSlot[0].right, 2.2f, PixelTolerance);
}

struct NamingBlinkCase {
    GameState state;
    float gameOverTimer;
    bool blue;
};

TEST_F(TableDrawing, RowBeingNamedBlinksBlueOnlyInNameEntry)
{
    const NamingBlinkCase cases[] = {
        {StateNameEntry, 0.1f, true},  {StateNameEntry, 0.3f, false}, {StateNameEntry, 0.5f, true},
        {StateNameEntry, 0.0f, false}, {StateScoreList, 0.1f, false}, {StateScoreList, 0.5f, false},
    };
    // Every row is alike, so only the blink can tell row 2 from its neighbours.
    for (int r = 0; r < HighScoreRows; ++r)
        setRow(r, 5, "ab", 2);
    scoreBook.newEntryIndex = 2;
    for (const NamingBlinkCase &c : cases) {
        beginFrame();
        world.run.gameState = c.state;
        world.game.gameOverTimer = c.gameOverTimer;
        // Drawing through the state's own screen, not drawScoreTable directly, checks that the
        // state itself decides whether the blink happens.
        screenRows[screenOfState(c.state)].draw(world); // the state's own screen
        for (int r = 1; r <= 3; ++r) {
            const bool blue = c.blue && r == scoreBook.newEntryIndex;
            // Rows 1 and 3 must keep their usual colours, so the blink is shown to stay on the row
            // being named.
            const Rgb digit = blue ? Rgb{0, 0, 255} : Rgb{digitCode(5), 255, 0};
            const Rgb letter = blue ? Rgb{0, 0, 255} : Rgb{letterCode(1), 255, 0};
            EXPECT_TRUE(colourNear(worldPixel(-4.6f, tableRowMiddle(r)), digit, 2))
                << "state " << c.state << " at " << c.gameOverTimer << " row " << r;
            EXPECT_TRUE(colourNear(worldPixel(-2.3f, tableRowMiddle(r)), letter, 2))
                << "state " << c.state << " at " << c.gameOverTimer << " row " << r;
        }
    }
}

struct ScreenCase {
    GameState state;
    bool title;
    bool table;
    bool tablePicture;
    bool score;
    bool lives;
};

TEST_F(TableDrawing, EachStateShowsItsOwnScreen)
{
    const ScreenCase cases[] = {
        {StateTitle, true, false, false, false, false},
        {StatePlaying, false, false, false, true, true},
        {StateScoreList, false, true, true, true, false},
        {StateNameEntry, false, true, true, true, false},
    };
    // Solid, distinct colours let a single pixel tell which picture covers it. Black water keeps
    // the background from being mistaken for either picture.
    textures.frames[PicturesWater][0] = makeSolidTexture(0, 0, 0);
    textures.frames[PicturesTitle][0] = makeSolidTexture(90, 140, 190);
    textures.frames[PicturesTable][0] = makeSolidTexture(190, 140, 90);
    // An eight-digit score fills slot 0 at x -7.8, so the table's presence can be tested outside
    // the title's -6 to 6 area.
    setRow(0, 12345678, "ab", 2); // fills slot 0, left of the title's area
    for (const ScreenCase &c : cases) {
        beginFrame();
        world.run.gameState = c.state;
        world.game.player.y = 5.0f; // out of the way of the pictures
        drawFrameAsTheLoop();
        const Rgb titleColour = c.title ? Rgb{90, 140, 190} : Rgb{0, 0, 0};
        // Both probes lie inside the title's square, which the next test measures as -6 to 6 on
        // each axis.
        EXPECT_TRUE(colourNear(worldPixel(-5.9f, -5.9f), titleColour, 2)) << c.state;
        EXPECT_TRUE(colourNear(worldPixel(5.9f, 3.0f), titleColour, 2)) << c.state;
        EXPECT_EQ(isBlack(worldPixel(-7.8f, tableRowMiddle(0))), !c.table) << c.state;
        const Rgb pictureColour = c.tablePicture ? Rgb{190, 140, 90} : Rgb{0, 0, 0};
        // (8.9, -7.4) lies in the table picture's area, x 4 to 9 by y -7.5 to -2.5.
        EXPECT_TRUE(colourNear(worldPixel(8.9f, -7.4f), pictureColour, 2)) << c.state;
        // Slot 0 of the score is lit in every state but the title.
        EXPECT_EQ(isBlack(worldPixel(scoreSlotCentre(0), -6.9f)), !c.score) << c.state;
        EXPECT_EQ(isBlack(worldPixel(-8.5f, -6.8f)), !c.lives) << c.state;
    }
}

TEST_F(TableDrawing, PicturesCoverTheirAreas)
{
    textures.frames[PicturesWater][0] = makeSolidTexture(0, 0, 0);
    textures.frames[PicturesTitle][0] = makeSolidTexture(90, 140, 190);
    textures.frames[PicturesTable][0] = makeSolidTexture(190, 140, 90);
    world.run.gameState = StateTitle;
    drawFrameAsTheLoop();
    // The title picture must be one unbroken run from -6 to 6 across and up.
    const auto titleAcross = runsAlongRow(-0.5f, -10.0f, 9.99f);
    // Left of the key panel that is lettered over the picture.
    const auto titleUp = runsAlongColumn(-5.8f, -7.5f, 7.49f);
    ASSERT_EQ(titleAcross.size(), 1u);
    ASSERT_EQ(titleUp.size(), 1u);
    EXPECT_NEAR(titleAcross[0].left, -6.0f, PixelTolerance);
    EXPECT_NEAR(titleAcross[0].right, 6.0f, PixelTolerance);
    EXPECT_NEAR(titleUp[0].left, -6.0f, PixelTolerance);
    EXPECT_NEAR(titleUp[0].right, 6.0f, PixelTolerance);

    // A fresh frame, so the title drawn above cannot show through the score-list checks.
    beginFrame();
    world.run.gameState = StateScoreList;
    drawFrameAsTheLoop();
    // Starting at x 3 and stopping the column at y 0 keeps the scans clear of the table's
    // lettering, so the single run seen is the picture.
    const auto pictureAcross = runsAlongRow(-5.0f, 3.0f, 9.99f);
    const auto pictureUp = runsAlongColumn(6.5f, -7.5f, 0.0f);
    ASSERT_EQ(pictureAcross.size(), 1u);
    ASSERT_EQ(pictureUp.size(), 1u);
    EXPECT_TRUE(colourNear(pictureAcross[0].colour, {190, 140, 90}, 2));
    EXPECT_NEAR(pictureAcross[0].left, 4.0f, PixelTolerance);
    EXPECT_NEAR(pictureAcross[0].right, 9.0f, PixelTolerance);
    EXPECT_NEAR(pictureUp[0].left, -7.5f, PixelTolerance);
    EXPECT_NEAR(pictureUp[0].right, -2.5f, PixelTolerance);
}

} // namespace
