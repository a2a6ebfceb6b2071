// Rows of lettering drawn together, a glyph at a time across all of them, against the same rows
// drawn one by one: the title's key panel is drawn the first way and must look as the second.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "render/render_support.h"

namespace {

constexpr Colour Words{1.0f, 0.9f, 0.5f};
// The rows drawn together place their corners themselves instead of through the matrix; the
// rounding of the two sums may move a blended edge pixel by one step.
constexpr int ChannelTolerance = 1;

struct RowsCase {
    const char *name;
    std::vector<LetteringRow> rows;
    bool shadowed;
};

std::vector<uint8_t> drawnOneByOne(const RowsCase &c)
{
    beginFrame();
    for (const LetteringRow &row : c.rows) {
        if (c.shadowed) {
            drawLetteringShadowed(row.text, row.x, row.y, row.scale, Words);
        } else {
            setColour(Words);
            drawLettering(row.text, row.x, row.y, row.scale, row.text.size());
        }
    }
    return readFrameRgb();
}

std::vector<uint8_t> drawnTogether(const RowsCase &c)
{
    beginFrame();
    if (c.shadowed) {
        drawLetteringRowsShadowed(c.rows, Words);
    } else {
        setColour(Words);
        drawLetteringRows(c.rows);
    }
    return readFrameRgb();
}

class LetteringRows : public DrawingTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(LetteringRows, LookAsTheRowsDrawnOneByOne)
{
    const std::vector<uint8_t> apart = drawnOneByOne(GetParam());
    const std::vector<uint8_t> together = drawnTogether(GetParam());
    ASSERT_EQ(apart.size(), together.size());
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < apart.size(); ++i) {
        lit += apart[i] != 0;
        differing += std::abs(int{apart[i]} - int{together[i]}) > ChannelTolerance;
    }
    EXPECT_GT(lit, 1000u) << "the rows drew next to nothing";
    EXPECT_EQ(differing, 0u) << "of " << apart.size() << " channel values";
}

const RowsCase rowsCases[] = {
    {"LettersSharedBetweenRows",
     {{"swim up", -6.0f, 2.0f, 0.6f}, {"swim down", -6.0f, 1.3f, 0.6f}},
     false},
    {"RowsOfTheirOwnScaleAndPlace",
     {{"pause 12", -7.0f, 3.0f, 1.0f}, {"quit", 1.5f, 0.0f, 0.45f}, {"best 8", -2.0f, -3.0f, 1.4f}},
     false},
    {"ShadowedWithMarks",
     {{"share? y/n", -6.0f, 2.0f, 0.8f}, {"rank: 1-8.", -6.0f, 0.5f, 0.8f}},
     true},
    {"OneRow", {{"world table", -4.0f, 0.0f, 1.0f}}, true},
};

INSTANTIATE_TEST_SUITE_P(Lettering, LetteringRows, ::testing::ValuesIn(rowsCases),
                         [](const ::testing::TestParamInfo<RowsCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
