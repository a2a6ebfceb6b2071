// Pictures of every screen drawn with the real art, saved under the build folder for people to
// look at; the checks only make sure each one was drawn and written.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "app/app.h"
#include "png/pngcodec.h"
#include "render/render.h"
#include "render/render_support.h"
#include "store/store.h"
#include "support/test_support.h"

namespace {

constexpr uint32_t RiverSeed = 20261217;
constexpr int RiverFillTicks = 600; // 12 s of drifting behind the title

struct Screenshots : DrawingTest {
    std::string folder = std::string(ZATHROWE_BINARY_DIR) + "/screenshots";

    void SetUp() override
    {
        DrawingTest::SetUp();
        const std::string root = sourcePath("");
        struct stat info {};
        if (stat((root + "data/title.png").c_str(), &info) != 0)
            GTEST_SKIP() << "no game data in " << root << "data";
        {
            ScopedWorkingDir atRoot(root);
            loadTextures();
        }
        setupPlayer();
        mkdir(folder.c_str(), 0755);
        fillRiver();
    }

    // Lets the river fill the way it does behind the title; no collisions happen there, so the
    // score file is never touched.
    static void fillRiver()
    {
        seedRandomGenerator(RiverSeed);
        randomSource = nextRandom;
        gameState = StateTitle;
        for (int i = 0; i < RiverFillTicks; ++i)
            simulationTick();
    }

    void save(const char *name)
    {
        beginFrame();
        drawFrame();
        std::vector<uint8_t> rgb = readFrameRgb();
        size_t lit = 0;
        for (uint8_t value : rgb)
            lit += value > 8 ? 1 : 0;
        EXPECT_GT(lit, 1000u) << name << " is black";
        const PngImage image{WindowWidth, WindowHeight, 3, rgb.data()};
        const std::string path = folder + "/" + name + ".png";
        EXPECT_NE(writePngFile(image, path.c_str()), 0) << path;
    }
};

void addPopups()
{
    spawnEffect(-1.5f, 2.0f, 0.3f, 0.4f, 1.5f, EffectHit, 0);
    effects[0].age = 0.1f;
    spawnEffect(1.0f, -2.5f, 1.2f, 0.5f, 1.0f, EffectPoints, 40);
    effects[1].age = 0.3f;
}

void placeGameObjects()
{
    riverObjects[45] = makeObject(KindTrunk, 3.0f, 1.0f, 1);
    riverObjects[46] = makeObject(KindStone, -2.5f, -0.4f, 2);
    riverObjects[47] = makeObject(KindPiranha, -7.5f, 2.2f);
    riverObjects[48] = makeObject(KindPiranha, 1.0f, -2.5f);
    riverObjects[48].animStep = 2;
}

TEST_F(Screenshots, TitleScreen)
{
    save("title");
}

TEST_F(Screenshots, GameInProgress)
{
    gameState = StatePlaying;
    placeGameObjects();
    addPopups();
    score = 1230;
    writeScoreText();
    lives = 6;
    comboTimer = 0.9f;
    comboWindow = 1.2f;
    player.animStep = 2;
    save("playing");
}

TEST_F(Screenshots, DiveFirstAndSecondHalf)
{
    gameState = StatePlaying;
    placeGameObjects();
    diving = true;
    diveTimer = 1.0f;
    save("dive-first-half");
    diveTimer = 3.0f;
    save("dive-second-half");
    player.frameSet = PicturesCrocoRed;
    save("dive-second-half-hit");
}

TEST_F(Screenshots, HitBlink)
{
    gameState = StatePlaying;
    placeGameObjects();
    player.frameSet = PicturesCrocoRed;
    lives = 3;
    save("hit-blink");
}

TEST_F(Screenshots, DyingCrocodile)
{
    gameState = StatePlaying;
    placeGameObjects();
    playerAlive = false;
    lives = 0;
    gameOverTimer = 1.0f;
    save("dying");
}

TEST_F(Screenshots, PausedFrame)
{
    gameState = StatePlaying;
    paused = true;
    save("paused");
}

void fillTable()
{
    const struct {
        uint32_t score;
        const char *name;
    } rows[] = {{5120, "ann"}, {3300, "bo"}, {2170, "zathrowe"}, {1250, "croc\xFF" "fan"},
                {640, "kim"}, {80, "lou"}, {10, "max"}, {0, ""}};
    for (int r = 0; r < HighScoreRows; ++r) {
        highScores.rows[r].score = rows[r].score;
        std::memset(highScores.rows[r].name, 0, NameBytes);
        std::memcpy(highScores.rows[r].name, rows[r].name, std::strlen(rows[r].name));
    }
}

TEST_F(Screenshots, NameEntry)
{
    fillTable();
    gameState = StateNameEntry;
    newEntryIndex = 2;
    score = 2170;
    writeScoreText();
    gameOverTimer = 2.1f; // in a blue phase of the blink
    save("name-entry");
}

TEST_F(Screenshots, ScoreList)
{
    fillTable();
    gameState = StateScoreList;
    score = 2170;
    writeScoreText();
    save("score-list");
}

} // namespace
