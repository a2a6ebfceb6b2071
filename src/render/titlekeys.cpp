// The title's key panel, lettered live from the bindings in force: each line one or two key caps
// and what they do, so that what it shows is always what the keys do. Its frame is drawn here
// too, under the title picture, and reaches below the last line however many there are.
#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/render_local.h"

constexpr Colour CapFace{0.88f, 0.88f, 0.82f};
constexpr Colour CapEdge{0.2f, 0.2f, 0.17f};
constexpr Colour CapLettering{0.1f, 0.1f, 0.08f};
constexpr Colour DoesWhite{1.0f, 1.0f, 1.0f};

// World units, inside the title picture's panel below its crocodile.
constexpr float KeyScale = 0.6f; // of the table's lettering
constexpr float KeyHeight = 0.6f * KeyScale;
constexpr float CapPadding = 0.14f;  // between the lettering and the cap's sides
constexpr float CapPaddingUp = 0.1f; // and its top and bottom
constexpr float CapEdgeWidth = 0.04f;
constexpr float CapGap = 0.14f;   // between two caps of a line
constexpr float KeysRight = 0.3f; // every line's caps end here
constexpr float DoesLeft = 0.75f; // and what they do starts here
constexpr float FirstBaseline = -1.3f;
constexpr float LineStep = 0.68f;
constexpr size_t MostCapsPerLine = 2;

// The frame: a dark, see-through rounded box with a thin green edge, from the top of the title
// picture down to a little below the last line's baseline. World units.
constexpr float FrameHalfWidth = 5.75f;
constexpr float FrameTop = 5.75f;
constexpr float FrameBelowLastLine = 0.37f;
constexpr float FrameCornerRadius = 0.6f;
constexpr float FrameEdgeWidth = 0.08f; // inside the box's outline
constexpr int FrameCornerSteps = 12;    // straight pieces per rounded corner
constexpr float FrameFill[4] = {0.02f, 0.08f, 0.05f, 0.72f};
constexpr float FrameEdge[4] = {0.55f, 0.75f, 0.25f, 0.9f};

struct FramePoint {
    float x;
    float y;
};

// The outline of a rounded box, corner by corner anticlockwise from the lower right; `inset`
// moves it inwards, corners and all, so that two outlines pair point for point.
static std::vector<FramePoint> roundedOutline(float bottom, float inset)
{
    const float radius = FrameCornerRadius - inset;
    const float right = FrameHalfWidth - FrameCornerRadius, left = -right;
    const float low = bottom + FrameCornerRadius, high = FrameTop - FrameCornerRadius;
    const FramePoint centres[4] = {{right, low}, {right, high}, {left, high}, {left, low}};
    constexpr float QuarterTurn = 1.57079633f;
    std::vector<FramePoint> outline;
    for (int corner = 0; corner < 4; ++corner)
        for (int step = 0; step <= FrameCornerSteps; ++step) {
            const float angle = QuarterTurn * (static_cast<float>(corner) - 1.0f +
                                               static_cast<float>(step) / FrameCornerSteps);
            outline.push_back({centres[corner].x + radius * std::cos(angle),
                               centres[corner].y + radius * std::sin(angle)});
        }
    return outline;
}

float titleFrameBottom(size_t lines)
{
    const size_t below = lines > 0 ? lines - 1 : 0;
    return FirstBaseline - LineStep * static_cast<float>(below) - FrameBelowLastLine;
}

void drawTitleFrame(size_t lines)
{
    const float bottom = titleFrameBottom(lines);
    const std::vector<FramePoint> outer = roundedOutline(bottom, 0.0f);
    const std::vector<FramePoint> inner = roundedOutline(bottom, FrameEdgeWidth);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glColor4fv(FrameFill);
    // A rounded box is convex, so a fan from its first corner fills it; the browser's GL has no
    // GL_POLYGON.
    glBegin(GL_TRIANGLE_FAN);
    for (const FramePoint &point : outer)
        glVertex2f(point.x, point.y);
    glEnd();
    glColor4fv(FrameEdge);
    glBegin(GL_TRIANGLE_STRIP);
    for (size_t i = 0; i <= outer.size(); ++i) {
        const size_t at = i % outer.size();
        glVertex2f(outer[at].x, outer[at].y);
        glVertex2f(inner[at].x, inner[at].y);
    }
    glEnd();
    glDisable(GL_BLEND);
}

// At most this many caps a line, the first keys in force.
static std::vector<std::string> capsOfLine(const TitleKeyLine &line)
{
    std::vector<std::string> caps;
    for (const std::string &key : line.keys)
        if (caps.size() < MostCapsPerLine)
            caps.push_back(shownKeyName(key));
    return caps;
}

// One cap whose right edge is at `right`; returns where its left edge is.
static float drawKeyCap(const std::string &name, float right, float baseline)
{
    const float left = right - letteringWidth(name, KeyScale) - 2.0f * CapPadding;
    const float bottom = baseline - CapPaddingUp, top = baseline + KeyHeight + CapPaddingUp;
    setColour(CapEdge);
    drawPlainQuad(left - CapEdgeWidth, right + CapEdgeWidth, bottom - CapEdgeWidth,
                  top + CapEdgeWidth);
    setColour(CapFace);
    drawPlainQuad(left, right, bottom, top);
    setColour(CapLettering);
    drawLettering(name, left + CapPadding, baseline, KeyScale, name.size());
    return left;
}

std::vector<std::string> titleKeyCaps(const std::vector<TitleKeyLine> &lines)
{
    std::vector<std::string> all;
    for (const TitleKeyLine &line : lines)
        for (const std::string &cap : capsOfLine(line))
            all.push_back(cap);
    return all;
}

void drawTitleKeyPanel(const std::vector<TitleKeyLine> &lines)
{
    float baseline = FirstBaseline;
    for (const TitleKeyLine &line : lines) {
        // Drawn from the words leftwards, so that every line's caps end in one column.
        const std::vector<std::string> caps = capsOfLine(line);
        float right = KeysRight;
        for (size_t c = caps.size(); c-- > 0;)
            right = drawKeyCap(caps[c], right, baseline) - CapGap;
        drawLetteringShadowed(line.does, DoesLeft, baseline, KeyScale, DoesWhite);
        baseline -= LineStep;
    }
}
