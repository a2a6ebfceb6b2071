// The controls screen is laid out from the lines it is given: any number fits above the hint
// line, smaller past fourteen and scrolled past what the smallest size holds, the cursor's
// line always among those shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/render_support.h"
#include "support/test_support.h"

namespace {

constexpr float NameColumnX = -9.2f; // inside the first letter of every line's name
constexpr float HintTop = -6.1f;     // world units: the hint's letters stand below this
// Of 255: the dimming over black and the cursor's band across its line, darker than any letter.
constexpr int DimmedBandBrightest = 110;

struct LayoutCase {
    int32_t lines;
    int32_t cursor;
    size_t shownLines; // what the room holds at that count
};

const LayoutCase layoutCases[] = {
    {14, 0, 14},  // the game's own thirteen actions and the reset line
    {15, 14, 15}, // one more: all drawn smaller
    {21, 20, 21}, // the most the smallest size holds
    {40, 0, 21},  // scrolled, the cursor at the top
    {40, 39, 21}, // and at the bottom
};

// The lettering's runs along a column, leaving out the bands the screen and the cursor lie on.
std::vector<ColourRun> letteringAlongColumn(float x, float fromY, float toY)
{
    std::vector<ColourRun> lettering;
    for (const ColourRun &run : runsAlongColumn(x, fromY, toY)) {
        if (std::max({run.colour.r, run.colour.g, run.colour.b}) <= DimmedBandBrightest)
            continue;
        // A letter's edges over the cursor's band blend into colours of their own: the runs
        // that touch are one letter, in the colour of its brightest part.
        if (!lettering.empty() && std::fabs(lettering.back().right - run.left) < 1e-4f) {
            ColourRun &letter = lettering.back();
            letter.right = run.right;
            if (run.colour.r + run.colour.g + run.colour.b >
                letter.colour.r + letter.colour.g + letter.colour.b)
                letter.colour = run.colour;
            continue;
        }
        lettering.push_back(run);
    }
    return lettering;
}

std::string lineName(int32_t line) { return std::string(1, static_cast<char>('a' + line % 26)); }

class ControlsLayout : public DrawingTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ControlsLayout, EveryLineFitsAboveTheHint)
{
    const LayoutCase &c = GetParam();
    ControlsView view{{}, c.cursor, false, 0u, "return", "escape", "", {}};
    for (int32_t line = 0; line + 1 < c.lines; ++line)
        view.lines.push_back(ControlsLine{lineName(line), {"x"}, "a"});
    view.lines.push_back(ControlsLine{}); // the reset line
    drawControlsScreen(view);

    const std::vector<ColourRun> names = letteringAlongColumn(NameColumnX, HintTop, 7.49f);
    // Bottom up, one run per line shown and the heading last, none reaching into the hint's room.
    ASSERT_EQ(names.size(), c.shownLines + 1);
    EXPECT_GT(names.front().left, HintTop);
    // The cursor's line is the white one; the others are yellow.
    int whiteLines = 0;
    for (size_t run = 0; run + 1 < names.size(); ++run)
        whiteLines += names[run].colour.b > 200 ? 1 : 0;
    EXPECT_EQ(whiteLines, 1) << "the cursor's line is among those shown";
    // The hint line is drawn, below every line.
    EXPECT_FALSE(letteringAlongColumn(NameColumnX, -7.49f, HintTop).empty());
}

INSTANTIATE_TEST_SUITE_P(Lines, ControlsLayout, ::testing::ValuesIn(layoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase> &info) {
                             return std::to_string(info.param.lines) + "_cursor_" +
                                    std::to_string(info.param.cursor);
                         });

} // namespace
