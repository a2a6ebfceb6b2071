// A note on what a key just did (the sound level, the screen, a replay's speed), along the top
// edge where neither the score nor the lives are, for as long as the note says (NoteSeconds for
// a key's).
#include <algorithm>

#include "render/render_local.h"

constexpr Colour NoteWhite{1.0f, 1.0f, 1.0f};
constexpr Colour BarEmpty{0.25f, 0.3f, 0.35f};
constexpr float NoteScale = 0.8f;
constexpr float NoteRight = 9.4f;       // world units: the note ends here, in the top right corner
constexpr float NoteY = 6.6f;           // world units, the lettering's bottom edge
constexpr float BarLength = 2.0f;       // world units, a full level
constexpr float BarHeight = 0.3f;       // world units
constexpr float BarGap = 0.3f;          // world units between the text and the bar
constexpr float BarEdge = 0.05f;        // world units of dark edge round the bar
constexpr float NoteBandMargin = 0.16f; // world units round the note and its bar

static void drawLevelBar(float left, float share)
{
    const float bottom = NoteY + 0.12f;
    setColour(OutlineColour);
    drawPlainQuad(left - BarEdge, left + BarLength + BarEdge, bottom - BarEdge,
                  bottom + BarHeight + BarEdge);
    setColour(BarEmpty);
    drawPlainQuad(left, left + BarLength, bottom, bottom + BarHeight);
    setColour(NoteWhite);
    drawPlainQuad(left, left + BarLength * std::clamp(share, 0.0f, 1.0f), bottom,
                  bottom + BarHeight);
}

void drawScreenNote(const ScreenNote &note)
{
    if (note.text.empty() || note.shownSeconds < 0.0f || note.shownSeconds >= note.seconds)
        return;
    const bool bar = note.barShare >= 0.0f;
    const float textWidth = letteringWidth(note.text, NoteScale);
    const float left = NoteRight - textWidth - (bar ? BarGap + BarLength : 0.0f);
    // Trunks pass along the top edge too: the note sits on a dark band of its own.
    drawDarkBand(left - NoteBandMargin, NoteRight + NoteBandMargin, NoteY - NoteBandMargin,
                 NoteY + LetterSlotHeight * NoteScale + NoteBandMargin / 2.0f);
    drawLetteringShadowed(note.text, left, NoteY, NoteScale, NoteWhite);
    if (bar)
        drawLevelBar(left + textWidth + BarGap, note.barShare);
}
