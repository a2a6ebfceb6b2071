// The name entry's keys as they come from a game just lost: presses aimed at the crocodile, held
// from play or made as the table comes up, type nothing; a fresh press afterwards types.
#include <gtest/gtest.h>

#include "app_fixture.h"
#include "support/test_support.h"

namespace {

constexpr float Alive = -1.0f;
constexpr float SettledSeconds = 1.0f;   // after the hand-off: a press meant for the name
constexpr float ComingUpSeconds = 0.05f; // after the hand-off: the burst from play goes on

struct NameKeyCase {
    const char *what;
    bool heldFromPlay;         // the key went down in play and stayed down
    float secondsAfterHandOff; // when the press reaches the table; Alive: no death led there
    SDLKey key;
    int32_t nameLengthAfter; // one letter was there before the press
};

const NameKeyCase nameKeyCases[] = {
    {"a letter once the table settled types", false, SettledSeconds, SDLK_b, 2},
    {"a letter as the table comes up types nothing", false, ComingUpSeconds, SDLK_b, 1},
    {"a letter held from play types nothing", true, SettledSeconds, SDLK_b, 1},
    {"backspace once the table settled takes a letter back", false, SettledSeconds, SDLK_BACKSPACE,
     0},
    {"backspace as the table comes up takes nothing back", false, ComingUpSeconds, SDLK_BACKSPACE,
     1},
    {"space held from play types nothing", true, SettledSeconds, SDLK_SPACE, 1},
    {"space once the table settled types", false, SettledSeconds, SDLK_SPACE, 2},
    {"a table reached without a death types at once", false, Alive, SDLK_b, 2},
};

struct NameEntryKeys : FreshBindings, ::testing::WithParamInterface<NameKeyCase> {
    TempDir scores;
    ScopedWorkingDir inDir{scores.path}; // where a confirmed name would be saved

    static void reachNameEntry(float secondsAfterHandOff)
    {
        world.run.gameState = StateNameEntry;
        followRules(); // as the loop does after the tick that ended the game
        if (secondsAfterHandOff == Alive)
            return;
        world.game.playerAlive = false;
        world.game.gameOverTimer = DyingSeconds + secondsAfterHandOff;
    }
};

TEST_P(NameEntryKeys, TypeOnlyWhatWasMeantForTheName)
{
    const NameKeyCase &c = GetParam();
    world.run.gameState = StatePlaying;
    followRules();
    if (c.heldFromPlay)
        takeEvent(keyEvent(SDL_KEYDOWN, c.key));
    reachNameEntry(c.secondsAfterHandOff);
    pressKey('a', 0u); // a letter already there, so that space and backspace show what they did
    takeEvent(keyEvent(SDL_KEYDOWN, c.key));
    EXPECT_EQ(scoreBook.nameLength, c.nameLengthAfter) << c.what;
}

INSTANTIATE_TEST_SUITE_P(NameEntry, NameEntryKeys, ::testing::ValuesIn(nameKeyCases),
                         [](const ::testing::TestParamInfo<NameKeyCase> &info) {
                             return caseName(info.param.what);
                         });

struct NameEntryAfterPlay : FreshBindings {
    TempDir scores;
    ScopedWorkingDir inDir{scores.path};
};

// Let go and pressed again, the key held from play is the player's for the name.
TEST_F(NameEntryAfterPlay, AKeyHeldFromPlayTypesOnceLetGo)
{
    world.run.gameState = StatePlaying;
    takeEvent(keyEvent(SDL_KEYDOWN, SDLK_x));
    NameEntryKeys::reachNameEntry(SettledSeconds);
    takeEvent(keyEvent(SDL_KEYDOWN, SDLK_x));
    EXPECT_EQ(scoreBook.nameLength, 0);
    takeEvent(keyEvent(SDL_KEYUP, SDLK_x));
    takeEvent(keyEvent(SDL_KEYDOWN, SDLK_x));
    EXPECT_EQ(scoreBook.nameLength, 1);
}

// Enter mashed as the table comes up neither confirms a name typed nor leaves the table.
TEST_F(NameEntryAfterPlay, EnterAsTheTableComesUpConfirmsNothing)
{
    NameEntryKeys::reachNameEntry(ComingUpSeconds);
    scoreBook.highScores.rows[0].score = 100;
    pressKey('a', 0u);
    pressAndRelease(SDLK_RETURN);
    EXPECT_EQ(world.run.gameState, StateNameEntry);
    world.game.gameOverTimer = DyingSeconds + SettledSeconds;
    pressAndRelease(SDLK_RETURN);
    EXPECT_EQ(world.run.gameState, StateScoreList);
}

} // namespace

namespace {

// From the pad, A moves on to a new letter: mashed at the crocodile as the table comes up, it
// moves on nowhere.
TEST_F(NameEntryAfterPlay, PadAAsTheTableComesUpSpellsNothing)
{
    NameEntryKeys::reachNameEntry(ComingUpSeconds);
    pressBoundButton(PadDiveButton);
    releaseBoundButton(PadDiveButton);
    EXPECT_EQ(scoreBook.nameLength, 0);
    world.game.gameOverTimer = DyingSeconds + SettledSeconds;
    pressBoundButton(PadDiveButton);
    EXPECT_EQ(scoreBook.nameLength, 1);
}

} // namespace
