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

// The frame and the caps are drawn through the white texel with the pictures' blending, so that
// the whole title panel draws in the pictures' state: a software OpenGL compiles each state the
// first time it draws, and the first frame waited for three more.
static void beginPlainShapes()
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textures.plain);
    glEnable(GL_BLEND);
}

static void endPlainShapes()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
}

// Every corner names its place on the texel, as a picture's corners do: the same vertex layout.
static void plainShapeCorner(float x, float y)
{
    glTexCoord2f(0.5f, 0.5f);
    glVertex3f(x, y, 0.0f);
}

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
    beginPlainShapes();
    glColor4fv(FrameFill);
    // A rounded box is convex, so a fan from its first corner fills it; the browser's GL has no
    // GL_POLYGON.
    glBegin(GL_TRIANGLE_FAN);
    for (const FramePoint &point : outer)
        plainShapeCorner(point.x, point.y);
    glEnd();
    glColor4fv(FrameEdge);
    glBegin(GL_TRIANGLE_STRIP);
    for (size_t i = 0; i <= outer.size(); ++i) {
        const size_t at = i % outer.size();
        plainShapeCorner(outer[at].x, outer[at].y);
        plainShapeCorner(inner[at].x, inner[at].y);
    }
    glEnd();
    endPlainShapes();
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

std::vector<std::string> titleKeyCaps(const std::vector<TitleKeyLine> &lines)
{
    std::vector<std::string> all;
    for (const TitleKeyLine &line : lines)
        for (const std::string &cap : capsOfLine(line))
            all.push_back(cap);
    return all;
}

// Where one cap stands, world units: its face's sides and its name's row.
struct KeyCap {
    float left;
    float right;
    float bottom;
    float top;
    LetteringRow name;
};

// Every line's caps, laid out from the words leftwards, so that every line's caps end in one
// column.
static std::vector<KeyCap> layOutCaps(const std::vector<TitleKeyLine> &lines)
{
    std::vector<KeyCap> caps;
    float baseline = FirstBaseline;
    for (const TitleKeyLine &line : lines) {
        const std::vector<std::string> names = capsOfLine(line);
        float right = KeysRight;
        for (size_t c = names.size(); c-- > 0;) {
            const float left = right - letteringWidth(names[c], KeyScale) - 2.0f * CapPadding;
            caps.push_back({.left = left,
                            .right = right,
                            .bottom = baseline - CapPaddingUp,
                            .top = baseline + KeyHeight + CapPaddingUp,
                            .name = {names[c], left + CapPadding, baseline, KeyScale}});
            right = left - CapGap;
        }
        baseline -= LineStep;
    }
    return caps;
}

static std::vector<LetteringRow> doesRows(const std::vector<TitleKeyLine> &lines)
{
    std::vector<LetteringRow> rows;
    float baseline = FirstBaseline;
    for (const TitleKeyLine &line : lines) {
        rows.push_back({line.does, DoesLeft, baseline, KeyScale});
        baseline -= LineStep;
    }
    return rows;
}

// Every cap's edge in one draw and every face in another, which caps never overlapping allows.
// Ending the draw between the two colours keeps each draw in one colour: OpenGL would otherwise
// gather them into a draw with a colour per corner, another state to compile.
static void drawCapFaces(const std::vector<KeyCap> &caps)
{
    beginPlainShapes();
    setColour(CapEdge);
    for (const KeyCap &cap : caps)
        drawTexturedQuad(cap.left - CapEdgeWidth, cap.right + CapEdgeWidth,
                         cap.bottom - CapEdgeWidth, cap.top + CapEdgeWidth, 0.0f);
    endPlainShapes();
    beginPlainShapes();
    setColour(CapFace);
    for (const KeyCap &cap : caps)
        drawTexturedQuad(cap.left, cap.right, cap.bottom, cap.top, 0.0f);
    endPlainShapes();
}

// The caps, their names and the words, each kind for all the lines at once: the lines never
// overlap, and a software renderer pays by the draw.
void drawTitleKeyPanel(const std::vector<TitleKeyLine> &lines)
{
    const std::vector<KeyCap> caps = layOutCaps(lines);
    drawCapFaces(caps);
    std::vector<LetteringRow> names;
    names.reserve(caps.size());
    for (const KeyCap &cap : caps)
        names.push_back(cap.name);
    setColour(CapLettering);
    drawLetteringRows(names);
    drawLetteringRowsShadowed(doesRows(lines), DoesWhite);
}
