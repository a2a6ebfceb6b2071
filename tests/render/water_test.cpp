// The water drawn in one pass through two texture units against the two passes it replaces:
// the same picture, within one step per channel, with the game's own water picture.
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "render/render.h"
#include "render/render_support.h"
#include "support/test_support.h"

namespace {

struct WaterPassesTest : DrawingTest {
    void SetUp() override
    {
        DrawingTest::SetUp();
        const std::string root = sourcePath("");
        struct stat info {};
        if (stat((root + "data/water.png").c_str(), &info) != 0)
            GTEST_SKIP() << "no game data in " << root << "data";
        ScopedWorkingDir atRoot(root);
        loadTextures();
        world.run.gameState = StatePlaying; // no title over the water
    }
    void TearDown() override { setWaterPasses(WaterPassesByDriver); }

    static std::vector<uint8_t> waterIn(WaterPasses passes)
    {
        setWaterPasses(passes);
        beginFrame();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); // as a whole frame sets it
        drawWater(world);
        return readFrameRgb();
    }
};

int largestDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
    return largest;
}

TEST_F(WaterPassesTest, OnePassDrawsWhatTwoPassesDraw)
{
    ASSERT_EQ(waterPassesInUse(), WaterOnePass) << "Mesa has OpenGL 1.3's combiners";
    const float phases[][2] = {{0.0f, 0.0f}, {0.37f, 0.123f}, {0.99f, 0.9f}, {0.505f, 0.011f}};
    for (const auto &phase : phases) {
        world.run.waterPhaseU = phase[0];
        world.run.waterPhaseV = phase[1];
        const std::vector<uint8_t> two = waterIn(WaterTwoPasses);
        const std::vector<uint8_t> one = waterIn(WaterOnePass);
        ASSERT_EQ(one.size(), two.size());
        EXPECT_LE(largestDifference(one, two), 1) << "phase " << phase[0] << ", " << phase[1];
        EXPECT_GT(largestDifference(one, std::vector<uint8_t>(one.size(), 0)), 50)
            << "the water shows at all";
    }
}

} // namespace
