// What makes the score table read as one: its heading, each row's rank, the row the last game
// earned, the cursor and prompt of name entry, which rows have a replay, and the keys in force.
#include <GL/gl.h>

#include <string>
#include <vector>

#include "render/render_local.h"

constexpr Colour HeadingWhite{1.0f, 1.0f, 1.0f};
constexpr Colour RankGrey{0.7f, 0.75f, 0.8f};
constexpr Colour HintGrey{0.8f, 0.85f, 0.9f};
constexpr Colour ReplayMarkGreen{0.3f, 1.0f, 0.4f};
// The earned row's band is lighter and bluer than the dark panel under the whole table.
constexpr Colour NewRowBand{0.1f, 0.25f, 0.55f};
constexpr float NewRowBandAlpha = 0.55f;
// The row being named blinks into a dark blue: behind it the band is pale, so that both of its
// colours stand out over their dark edge.
constexpr Colour NamingBand{0.8f, 0.9f, 1.0f};
// Opaque enough that over the darkest water the band stays light: the cursor's block keeps its
// 4.5 to 1 against it there too (5.6 to 1 over black, where 0.45 gave 3.4).
constexpr float NamingBandAlpha = 0.6f;

// World units; the rows themselves stand where the table has always put them.
constexpr float TableLeft = -8.0f;
constexpr float TableTop = 3.0f; // the first row's bottom edge
constexpr float RowPitch = 0.7f;
constexpr float NameLeft = -3.0f;
constexpr float NameSlotWidth = 0.45f;
constexpr float RankX = -9.4f;
constexpr float BandLeft = -9.6f, BandRight = 3.4f;
constexpr float ReplayMarkX = 2.75f; // past the twelfth slot of a name
constexpr float ReplayMarkSize = 0.4f;
constexpr float HeadingY = 4.2f;
constexpr float HeadingScale = 1.0f;
constexpr float HintY = -3.0f;
constexpr float HintX = -9.4f;
constexpr float HintScale = 0.6f;
// The cursor is a block as tall as the letters, in a near-black blue on the pale band: over 4.5
// to 1 against the band where a white bar made only 3.3 to 1.
constexpr Colour CursorInk{0.0f, 0.03f, 0.15f};
constexpr float CursorBottom = 0.02f;     // world units above the row's letters' bottom edge
constexpr float CursorTop = 0.58f;        // the letters' slot is 0.6 high
constexpr float CursorInset = 0.03f;      // world units each side, so that slots stay apart
constexpr float CursorBlinkPeriod = 0.4f; // seconds
// A dark, see-through panel behind the whole table, so that trunks and stones drifting under the
// rows do not cut through their letters.
constexpr float PanelBottom = HintY - 0.35f;
constexpr float PanelTop = HeadingY + 0.85f;

static float rowBottom(int32_t row) { return TableTop - RowPitch * static_cast<float>(row); }

std::string tableHeading(GameState state)
{
    return state == StateNameEntry ? "a new best score: type your name" : "best scores";
}

void drawTableHeading(GameState state)
{
    drawLetteringShadowed(tableHeading(state), TableLeft, HeadingY, HeadingScale, HeadingWhite);
}

void drawTableRanks()
{
    for (int32_t row = 0; row < HighScoreRows; ++row)
        drawLetteringShadowed(std::to_string(row + 1), RankX, rowBottom(row), 1.0f, RankGrey);
}

// A band behind the row the last game earned: it stays marked on the score list, and the row
// being named keeps its letters readable on any water.
void drawNewRowBand(int32_t row, bool naming)
{
    if (row < 0 || row >= HighScoreRows)
        return;
    const Colour &band = naming ? NamingBand : NewRowBand;
    glEnable(GL_BLEND);
    glColor4f(band.red, band.green, band.blue, naming ? NamingBandAlpha : NewRowBandAlpha);
    const float bottom = rowBottom(row) - 0.12f;
    drawPlainQuad(BandLeft, BandRight, bottom, bottom + RowPitch);
    glDisable(GL_BLEND);
}

void drawTablePanel() { drawDarkBand(BandLeft, BandRight, PanelBottom, PanelTop); }

// Where the next letter goes: a block over its slot, blinking slower than the row.
void drawNameCursor(int32_t row, int32_t nameLength, float gameOverTimer)
{
    if (row < 0 || row >= HighScoreRows || nameLength >= NameBytes ||
        blinkOn(gameOverTimer, CursorBlinkPeriod))
        return;
    const float left = NameLeft + NameSlotWidth * static_cast<float>(nameLength);
    const float bottom = rowBottom(row);
    setColour(CursorInk);
    drawPlainQuad(left + CursorInset, left + NameSlotWidth - CursorInset, bottom + CursorBottom,
                  bottom + CursorTop);
}

static void drawReplayTriangle(float left, float bottom)
{
    glBegin(GL_TRIANGLES);
    glVertex3f(left, bottom, 0.0f);
    glVertex3f(left + ReplayMarkSize, bottom + ReplayMarkSize / 2.0f, 0.0f);
    glVertex3f(left, bottom + ReplayMarkSize, 0.0f);
    glEnd();
}

void drawReplayMarks(uint32_t rowsWithReplay)
{
    setColour(ReplayMarkGreen);
    for (int32_t row = 0; row < HighScoreRows; ++row)
        if ((rowsWithReplay & (1u << row)) != 0)
            drawReplayTriangle(ReplayMarkX, rowBottom(row) + 0.1f);
}

std::string tableHintText(GameState state, const std::vector<std::string> &startKeys,
                          const std::vector<std::string> &backKeys, uint32_t rowsWithReplay)
{
    if (state == StateNameEntry)
        return keysInWords(startKeys) + ": done   " + keysInWords(backKeys) + ": no name";
    std::string hint = keysInWords(startKeys) + ": play   " + keysInWords(backKeys) + ": title";
    if (rowsWithReplay != 0)
        hint += "   1 to 8: watch";
    return hint;
}

void drawTableHint(GameState state, const std::vector<std::string> &startKeys,
                   const std::vector<std::string> &backKeys, uint32_t rowsWithReplay)
{
    drawLetteringShadowed(tableHintText(state, startKeys, backKeys, rowsWithReplay), HintX, HintY,
                          HintScale, HintGrey);
}
