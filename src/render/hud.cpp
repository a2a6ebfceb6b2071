// What lies over the river: the heads-up display of a game, the word PAUSED, the title picture
// and the high-score screens.
#include <GL/gl.h>

#include <string>

#include "render/render_local.h"

// A rectangle in world units, relative to the origin of its group.
struct Box {
    float left;
    float right;
    float bottom;
    float top;
};

constexpr Colour HudYellow{1.0f, 1.0f, 0.0f};
constexpr Colour LifeRed{1.0f, 0.1f, 0.1f};
constexpr Colour NamingBlue{0.0f, 0.0f, 1.0f};
constexpr Colour White{1.0f, 1.0f, 1.0f}; // pictures and letters in their own colours

// Group origins in world units: each group is drawn translated to its origin.
constexpr float ComboOriginX = 7.0f;
constexpr float LivesOriginX = -7.0f;
constexpr float ScoreOriginX = -0.5f;
constexpr float HudOriginY = -7.0f;
constexpr float TableOriginX = -8.0f;
constexpr float TableOriginY = 3.0f;
constexpr float TablePictureX = 6.5f;
constexpr float TablePictureY = -5.0f;

// Labels above the HUD rows, relative to their group's origin.
constexpr Box ComboLabel{-1.7f, 1.7f, 0.5f, 1.5f};
constexpr Box HeartLabel{-1.7f, -0.5f, 0.5f, 1.5f};
constexpr Box ScoreLabel{-1.7f, 1.7f, 0.5f, 1.5f};
constexpr Box WholePicture{-1.0f, 1.0f, -1.0f, 1.0f}; // before the picture's scaling

// Slot positions are worked out in double precision and rounded once, when handed to OpenGL.
constexpr double GlyphPitch = 0.45;       // world units from one glyph to the next
constexpr double RowStartX = -1.7;        // world units, first slot of the HUD rows
constexpr double PausedStartX = -1.575;   // world units; centres "PAUSED" on the window
constexpr double TableRowPitch = 0.7;     // world units between high-score rows
constexpr float TableNameX = 5.0f;        // world units from a row's score to its name
constexpr double ComboBarLength = 3.4;    // world units of a full combo window
constexpr float BarHeight = 0.4f;         // world units
constexpr float LifeSquareSize = 0.4f;    // world units
constexpr float ScoreGlyphBottom = -0.2f; // world units, the HUD's score digits
constexpr float ScoreGlyphTop = 0.4f;
constexpr float TextGlyphBottom = 0.0f; // world units, PAUSED and the table
constexpr float TextGlyphTop = 0.6f;
constexpr float ExtraLifeBlinkPeriod = 0.25f; // seconds
constexpr char ExtraLifeWords[] = "extra life";
constexpr float ExtraLifeWordsY = 1.75f;    // world units above the lives, over their heart
constexpr float ExtraLifeWordsScale = 0.6f; // of the table's lettering
constexpr float NamingBlinkPeriod = 0.2f;   // seconds
constexpr float TablePictureScale = 2.5f;
constexpr float TitlePictureScale = 6.0f;
constexpr int ScoreSlots = 8;
constexpr char PausedWord[] = "PAUSED";

static void drawLabelQuad(const Box &box)
{
    drawTexturedQuad(box.left, box.right, box.bottom, box.top, 0.0f);
}

// A label is one picture, blended over the river in the current colour.
static void drawLabel(TextureName texture, const Box &box)
{
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture);
    drawLabelQuad(box);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

static float slotX(double first, int slot) { return static_cast<float>(slot * GlyphPitch + first); }

static void drawComboGroup(const GameVariables &game)
{
    const float r = game.comboTimer / game.comboWindow;
    if (r <= 0.0f)
        return;
    const float barRight = static_cast<float>(ComboBarLength * r + RowStartX);
    drawPlainQuad(static_cast<float>(RowStartX), barRight, 0.0f, BarHeight);
    drawLabel(picturesOf(PicturesCombo)[0], ComboLabel);
}

// For a moment after an extra life the newest square blinks to draw the eye to it.
static bool lifeSquareHidden(const GameVariables &game, int square)
{
    return game.extraLifeTimer < ExtraLifeBlinkSeconds &&
           blinkOn(game.extraLifeTimer, ExtraLifeBlinkPeriod) && square == game.lives - 1;
}

static void drawLivesGroup(const GameVariables &game)
{
    if (game.lives > 0) {
        setColour(LifeRed);
        for (int j = 0; j < game.lives; ++j) {
            glPushMatrix();
            glTranslatef(slotX(RowStartX, j), 0.0f, 0.0f);
            if (!lifeSquareHidden(game, j))
                drawPlainQuad(0.0f, LifeSquareSize, 0.0f, LifeSquareSize);
            glPopMatrix();
        }
    }
    setColour(LifeRed);
    drawLabel(picturesOf(PicturesHeart)[0], HeartLabel);
    // One more square alone is easily missed: while it blinks, the words say what it is.
    if (game.extraLifeTimer < ExtraLifeBlinkSeconds)
        drawLetteringOnBand(ExtraLifeWords, static_cast<float>(RowStartX), ExtraLifeWordsY,
                            ExtraLifeWordsScale, HudYellow);
}

void drawHud(const GameVariables &game)
{
    if (!game.playerAlive)
        return; // no empty heart and no combo left over beside GAME OVER
    setColour(HudYellow);
    glPushMatrix();
    glTranslatef(ComboOriginX, HudOriginY, 0.0f);
    drawComboGroup(game);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(LivesOriginX, HudOriginY, 0.0f);
    drawLivesGroup(game);
    glPopMatrix();
}

// The score of the game in progress (or just finished), always with its leading zeros.
void drawScore(const GameVariables &game)
{
    setColour(HudYellow);
    glPushMatrix();
    glTranslatef(ScoreOriginX + scoreShakeX(splashPool()), HudOriginY, 0.0f);
    for (int j = 0; j < static_cast<int>(sizeof game.scoreText) && game.scoreText[j] != '\0'; ++j)
        drawGlyphQuad(picturesOf(PicturesDigits)[game.scoreText[j] - '0'], slotX(RowStartX, j),
                      ScoreGlyphBottom, ScoreGlyphTop);
    drawLabel(picturesOf(PicturesScore)[0], ScoreLabel);
    glPopMatrix();
}

void drawPausedWord()
{
    setColour(White);
    for (int i = 0; PausedWord[i] != '\0'; ++i)
        drawGlyphQuad(picturesOf(PicturesLetters)[PausedWord[i] - 'A'], slotX(PausedStartX, i),
                      TextGlyphBottom, TextGlyphTop);
}

bool namedRowBlinks(const GameVariables &game)
{
    return blinkOn(game.gameOverTimer, NamingBlinkPeriod);
}

// A table score right-aligned in eight slots without leading zeros; -1 marks a blank slot.
static void scoreSlotDigits(uint32_t value, int digits[ScoreSlots])
{
    digits[ScoreSlots - 1] = static_cast<int>(value % 10);
    for (int k = ScoreSlots - 2; k >= 0; --k) {
        value /= 10;
        digits[k] = value == 0 ? -1 : static_cast<int>(value % 10);
    }
}

// A name's letters as alphabet positions, -1 for a blank slot: anything but a lower-case letter
// (a space is stored as 0xFF) shows as a gap, and so does every slot after the name's end.
static void nameSlotLetters(const uint8_t name[NameBytes], int letters[NameBytes])
{
    bool ended = false;
    for (int j = 0; j < NameBytes; ++j) {
        ended = ended || name[j] == 0;
        const bool letter = !ended && name[j] >= 'a' && name[j] <= 'z';
        letters[j] = letter ? name[j] - 'a' : -1;
    }
}

// A row no game has filled yet: a dash where the name goes, and no score to compare against.
static bool rowIsEmpty(const HighScoreEntry &entry)
{
    return entry.score == 0 && entry.name[0] == 0;
}

static void drawTableRow(const HighScoreEntry &entry)
{
    if (rowIsEmpty(entry)) {
        drawLettering(std::string(1, EmDash), TableNameX, TextGlyphBottom, 1.0f, 1);
        return;
    }
    int digits[ScoreSlots];
    scoreSlotDigits(entry.score, digits);
    for (int k = 0; k < ScoreSlots; ++k) {
        if (digits[k] >= 0)
            drawGlyphQuad(picturesOf(PicturesDigits)[digits[k]], slotX(0.0, k), TextGlyphBottom,
                          TextGlyphTop);
    }
    int letters[NameBytes];
    nameSlotLetters(entry.name, letters);
    for (int j = 0; j < NameBytes; ++j) {
        if (letters[j] < 0)
            continue;
        glPushMatrix();
        glTranslatef(TableNameX, 0.0f, 0.0f);
        drawGlyphQuad(picturesOf(PicturesLetters)[letters[j]], slotX(0.0, j), TextGlyphBottom,
                      TextGlyphTop);
        glPopMatrix();
    }
}

// The row being named blinks into a blue that sinks into the water: a dark edge under its
// letters keeps both of its colours readable.
static void drawRowShadow(const HighScoreEntry &entry, const Colour &rowColour)
{
    setColour(OutlineColour);
    for (const auto &offset : OutlineOffsets) {
        glPushMatrix();
        glTranslatef(offset[0], offset[1], 0.0f);
        drawTableRow(entry);
        glPopMatrix();
    }
    setColour(rowColour);
}

void drawScoreTable(const HighScoreTable &table, int32_t blueRow, int32_t edgedRow)
{
    glPushMatrix();
    glTranslatef(TableOriginX, TableOriginY, 0.0f);
    for (int r = 0; r < HighScoreRows; ++r) {
        const Colour &colour = r == blueRow ? NamingBlue : HudYellow;
        glPushMatrix();
        glTranslatef(0.0f, static_cast<float>(-TableRowPitch * r), 0.0f);
        if (r == edgedRow)
            drawRowShadow(table.rows[r], colour);
        setColour(colour);
        drawTableRow(table.rows[r]);
        glPopMatrix();
    }
    glPopMatrix();
}

// The title and the picture beside the table: one whole picture in its own colours, scaled
// about the given centre.
static void drawWholePicture(TextureName texture, float centreX, float centreY, float scale)
{
    setColour(White);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPushMatrix();
    glTranslatef(centreX, centreY, 0.0f);
    glScalef(scale, scale, 1.0f);
    drawLabelQuad(WholePicture);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

void drawTablePicture()
{
    drawWholePicture(picturesOf(PicturesTable)[0], TablePictureX, TablePictureY, TablePictureScale);
}

void drawTitlePicture()
{
    drawWholePicture(picturesOf(PicturesTitle)[0], 0.0f, 0.0f, TitlePictureScale);
}
