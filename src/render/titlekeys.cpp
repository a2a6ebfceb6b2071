// The title's key panel, lettered live from the bindings in force: each line one or two key caps
// and what they do, so that what it shows is always what the keys do.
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
