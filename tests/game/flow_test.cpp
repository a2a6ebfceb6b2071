// The game states and their key commands in the game's own key codes: a new game, the way back
// to the title, every command key in every state, the held arrows, the dive, the name editor's
// share of the keys and the pause of a lost focus.
#include "game/game_fixture.h"

#include <vector>

namespace {

// Each case starts from the world of the program's start on the screen it names, with nothing
// typed and nothing heard, and with a working folder of its own for the score file that name
// entry reads and writes.
struct FlowTest : GameTest {
    void startIn(GameState state, bool paused = false)
    {
        world = worldAtProgramStart();
        world.run.gameState = state;
        world.run.paused = paused;
        scoreBook.highScores = HighScoreTable{};
        scoreBook.newEntryIndex = 0;
        scoreBook.nameLength = 0;
        heardCues.clear();
    }
    void TearDown() override
    {
        scoreBook.newEntryIndex = 0;
        scoreBook.nameLength = 0;
        GameTest::TearDown();
    }
};

void pressAll(const std::vector<int32_t> &keys)
{
    for (int32_t key : keys)
        pressKey(key, 0u);
}

// Every value a new game sets or leaves, set to something a fresh world never has.
void scrambleWorld()
{
    world.run.gameState = StateScoreList;
    world.run.paused = true;
    world.run.upHeld = true;
    world.game.score = 1234;
    writeScoreText();
    world.game.secondsPlayed = 77;
    world.game.comboPoints = 80;
    world.game.comboWindow = 1.7f;
    world.game.comboTimer = 0.5f;
    world.game.gameOverTimer = 3.1f;
    world.game.lives = 0;
    world.game.invulnerableTimer = 1.0f;
    world.game.secondTimer = 0.4f;
    world.game.extraLifeTimer = 0.2f;
    world.game.playerAlive = false;
    world.game.gameOverHandled = true;
    world.game.diving = true;
    world.game.diveTimer = 2.5f;
    world.run.waterPhaseU = 0.25f;
    world.run.waterPhaseV = 0.125f;
    world.game.player.x = 7.0f;
    world.game.player.y = -3.0f;
    world.game.player.frameSet = PicturesCrocoRed;
    world.game.player.animStep = 5;
    world.game.player.stepTimer = 0.05f;
    for (int i = 0; i < RiverObjectSlots; i += 7) {
        world.run.riverObjects[i].active = true;
        world.run.riverObjects[i].x = 3.0f;
    }
    for (int i = 0; i < EffectSlots; i += 3)
        world.run.effects[i].active = true;
}

void expectPoolsEmpty()
{
    for (const Actor &slot : world.run.riverObjects)
        EXPECT_FALSE(slot.active);
    for (const Effect &slot : world.run.effects)
        EXPECT_FALSE(slot.active);
}

TEST_F(FlowTest, NewGameSetsEveryPerGameValueAndLeavesTheRest)
{
    startIn(StateTitle);
    scrambleWorld();
    startNewGame();
    EXPECT_EQ(world.run.gameState, StatePlaying);
    EXPECT_FALSE(world.run.paused);
    EXPECT_EQ(world.game.score, 0u);
    EXPECT_STREQ(world.game.scoreText, "00000000");
    EXPECT_EQ(world.game.secondsPlayed, 0u);
    EXPECT_EQ(world.game.comboPoints, 0);
    EXPECT_EQ(world.game.comboWindow, 1.0f);
    EXPECT_EQ(world.game.comboTimer, 0.0f);
    EXPECT_EQ(world.game.gameOverTimer, 0.0f);
    EXPECT_EQ(world.game.lives, 8);
    EXPECT_EQ(world.game.invulnerableTimer, 0.0f);
    EXPECT_EQ(world.game.secondTimer, 0.0f);
    EXPECT_EQ(world.game.extraLifeTimer, 1.5f);
    EXPECT_TRUE(world.game.playerAlive);
    EXPECT_FALSE(world.game.gameOverHandled);
    EXPECT_FALSE(world.game.diving);
    EXPECT_EQ(world.game.diveTimer, 0.0f);
    // The player is the crocodile again, at its start.
    const ActorKindInfo &crocodile = actorKinds[KindPlayer];
    EXPECT_EQ(world.game.player.kind, KindPlayer);
    EXPECT_EQ(world.game.player.x, crocodile.entryX);
    EXPECT_EQ(world.game.player.y, 0.0f);
    EXPECT_EQ(world.game.player.width, crocodile.width);
    EXPECT_EQ(world.game.player.height, crocodile.height);
    EXPECT_EQ(world.game.player.drawWidth, crocodile.drawWidth);
    EXPECT_EQ(world.game.player.drawHeight, crocodile.drawHeight);
    EXPECT_EQ(world.game.player.frameSet, crocodile.pictures);
    EXPECT_EQ(world.game.player.frameCount, crocodile.frameCount);
    EXPECT_EQ(world.game.player.animSequence, crocodile.animSequence);
    EXPECT_EQ(world.game.player.animLength, crocodile.animLength);
    EXPECT_EQ(world.game.player.animStep, 0);
    EXPECT_EQ(world.game.player.stepTimer, 0.0f);
    EXPECT_TRUE(world.game.player.active);
    expectPoolsEmpty();
    // Left alone: the water keeps flowing without a jump, keys stay held.
    EXPECT_EQ(world.run.waterPhaseU, 0.25f);
    EXPECT_EQ(world.run.waterPhaseV, 0.125f);
    EXPECT_TRUE(world.run.upHeld);
    EXPECT_EQ(world.run.riverObjects[7].x, 3.0f); // only the flag is cleared
}

TEST_F(FlowTest, ReturnToTitleClearsThePoolsAndSecondsButKeepsTheGame)
{
    startIn(StateTitle);
    scrambleWorld();
    world.run.gameState = StatePlaying;
    returnToTitle();
    EXPECT_EQ(world.run.gameState, StateTitle);
    EXPECT_EQ(world.game.secondsPlayed, 0u);
    expectPoolsEmpty();
    EXPECT_EQ(world.game.player.x, 7.0f);
    EXPECT_EQ(world.game.score, 1234u);
    EXPECT_EQ(world.game.lives, 0);
    EXPECT_TRUE(world.run.paused);
    EXPECT_FALSE(world.game.playerAlive);
    EXPECT_TRUE(world.game.gameOverHandled);
    EXPECT_EQ(world.game.gameOverTimer, 3.1f);
}

// What one key press did: the quit, the screen, the pause, a dive (heard as its cue) and the
// letters typed into the name.
struct Outcome {
    bool quits;
    GameState state;
    bool paused;
    bool dives;
    int32_t typed;
};

struct KeyCase {
    const char *name;
    GameState state;
    bool pausedBefore;
    int32_t key;
    uint32_t modifiers;
    Outcome expected;
};

// In name entry every key goes to the name editor, which types only the keys with a character
// (p and a space among them); Escape and Alt+F4 act before it.
const KeyCase keyCases[] = {
    {"Alt F4 on the title",
     StateTitle,
     false,
     KeyF4,
     ModLeftAlt,
     {true, StateTitle, false, false, 0}},
    {"Alt F4 in play",
     StatePlaying,
     false,
     KeyF4,
     ModLeftAlt,
     {true, StatePlaying, false, false, 0}},
    {"Alt F4 on the score list",
     StateScoreList,
     false,
     KeyF4,
     ModLeftAlt,
     {true, StateScoreList, false, false, 0}},
    {"Alt F4 in name entry",
     StateNameEntry,
     false,
     KeyF4,
     ModLeftAlt,
     {true, StateNameEntry, false, false, 0}},
    {"F4 alone on the title", StateTitle, false, KeyF4, 0u, {false, StateTitle, false, false, 0}},
    {"F4 alone in play", StatePlaying, false, KeyF4, 0u, {false, StatePlaying, false, false, 0}},
    {"Escape on the title", StateTitle, false, KeyEscape, 0u, {true, StateTitle, false, false, 0}},
    {"Escape in play", StatePlaying, false, KeyEscape, 0u, {false, StateTitle, false, false, 0}},
    {"Escape on the score list",
     StateScoreList,
     false,
     KeyEscape,
     0u,
     {false, StateTitle, false, false, 0}},
    {"Escape in name entry",
     StateNameEntry,
     false,
     KeyEscape,
     0u,
     {false, StateScoreList, false, false, 0}},
    {"Enter on the title",
     StateTitle,
     false,
     KeyReturn,
     0u,
     {false, StatePlaying, false, false, 0}},
    {"Enter on the score list",
     StateScoreList,
     false,
     KeyReturn,
     0u,
     {false, StatePlaying, false, false, 0}},
    {"Enter in play", StatePlaying, false, KeyReturn, 0u, {false, StatePlaying, false, false, 0}},
    {"Enter in name entry with no letters",
     StateNameEntry,
     false,
     KeyReturn,
     0u,
     {false, StateNameEntry, false, false, 0}},
    {"Pause on the title", StateTitle, false, KeyPause, 0u, {false, StateTitle, true, false, 0}},
    {"Pause again on the title",
     StateTitle,
     true,
     KeyPause,
     0u,
     {false, StateTitle, false, false, 0}},
    {"Pause in play", StatePlaying, false, KeyPause, 0u, {false, StatePlaying, true, false, 0}},
    {"Pause again in play",
     StatePlaying,
     true,
     KeyPause,
     0u,
     {false, StatePlaying, false, false, 0}},
    {"Pause on the score list",
     StateScoreList,
     false,
     KeyPause,
     0u,
     {false, StateScoreList, true, false, 0}},
    {"Pause again on the score list",
     StateScoreList,
     true,
     KeyPause,
     0u,
     {false, StateScoreList, false, false, 0}},
    {"Pause in name entry",
     StateNameEntry,
     false,
     KeyPause,
     0u,
     {false, StateNameEntry, false, false, 0}},
    {"P pauses a game", StatePlaying, false, KeyLetterP, 0u, {false, StatePlaying, true, false, 0}},
    {"P resumes a paused game",
     StatePlaying,
     true,
     KeyLetterP,
     0u,
     {false, StatePlaying, false, false, 0}},
    {"P on the title", StateTitle, false, KeyLetterP, 0u, {false, StateTitle, false, false, 0}},
    {"P on the score list",
     StateScoreList,
     false,
     KeyLetterP,
     0u,
     {false, StateScoreList, false, false, 0}},
    {"P in name entry types",
     StateNameEntry,
     false,
     KeyLetterP,
     0u,
     {false, StateNameEntry, false, false, 1}},
    {"Right Ctrl dives in a game",
     StatePlaying,
     false,
     KeyRightCtrl,
     0u,
     {false, StatePlaying, false, true, 0}},
    {"Right Ctrl dives on the title",
     StateTitle,
     false,
     KeyRightCtrl,
     0u,
     {false, StateTitle, false, true, 0}},
    {"Right Ctrl dives on the score list",
     StateScoreList,
     false,
     KeyRightCtrl,
     0u,
     {false, StateScoreList, false, true, 0}},
    {"Right Ctrl in name entry",
     StateNameEntry,
     false,
     KeyRightCtrl,
     0u,
     {false, StateNameEntry, false, false, 0}},
    {"Space dives in a game",
     StatePlaying,
     false,
     KeySpace,
     0u,
     {false, StatePlaying, false, true, 0}},
    {"Space on the title", StateTitle, false, KeySpace, 0u, {false, StateTitle, false, false, 0}},
    {"Space on the score list",
     StateScoreList,
     false,
     KeySpace,
     0u,
     {false, StateScoreList, false, false, 0}},
    // The editor has the key, and drops it: a name never starts with a space.
    {"Space first in name entry types nothing",
     StateNameEntry,
     false,
     KeySpace,
     0u,
     {false, StateNameEntry, false, false, 0}},
    {"a key without meaning in play",
     StatePlaying,
     false,
     KeyOther,
     0u,
     {false, StatePlaying, false, false, 0}},
};

TEST_F(FlowTest, EachKeyInEachState)
{
    for (const KeyCase &c : keyCases) {
        SCOPED_TRACE(c.name);
        TempDir dir; // Escape in name entry reads the score file of the working folder
        ScopedWorkingDir cwd(dir.path);
        startIn(c.state, c.pausedBefore);
        // A combo in progress, which a dive starts afresh.
        world.game.comboTimer = 0.7f;
        world.game.comboWindow = 1.5f;
        world.game.comboPoints = 40;
        pressKey(c.key, c.modifiers);
        EXPECT_EQ(world.run.quitRequested, c.expected.quits);
        EXPECT_EQ(world.run.gameState, c.expected.state);
        EXPECT_EQ(world.run.paused, c.expected.paused);
        EXPECT_EQ(gameFrozen(), c.expected.paused && c.expected.state == StatePlaying);
        EXPECT_EQ(world.game.diving, c.expected.dives);
        EXPECT_EQ(heardCues,
                  c.expected.dives ? std::vector<SoundCue>{CueDive} : std::vector<SoundCue>{});
        EXPECT_EQ(scoreBook.nameLength, c.expected.typed);
        if (c.expected.dives) {
            EXPECT_EQ(world.game.diveTimer, 0.0f);
            EXPECT_EQ(world.game.comboTimer, 0.0f);
            EXPECT_EQ(world.game.comboWindow, 1.0f);
            EXPECT_EQ(world.game.comboPoints, 10);
        }
    }
}

TEST_F(FlowTest, EnterDuringPlayKeepsTheGameGoing)
{
    startIn(StatePlaying);
    world.game.score = 420;
    world.game.lives = 3;
    pressKey(KeyReturn, 0u);
    EXPECT_EQ(world.game.score, 420u);
    EXPECT_EQ(world.game.lives, 3);
}

struct ArrowCase {
    int32_t key;
    bool RunState::*held;
};

const ArrowCase arrows[] = {
    {KeyUp, &RunState::upHeld},
    {KeyDown, &RunState::downHeld},
    {KeyLeft, &RunState::leftHeld},
    {KeyRight, &RunState::rightHeld},
};

// A release always clears: an arrow let go during name entry must not stay held into the next
// game.
TEST_F(FlowTest, ArrowsSetTheirFlagsOutsideNameEntryAndClearThemEverywhere)
{
    for (const ArrowCase &arrow : arrows) {
        for (GameState state : {StateTitle, StatePlaying, StateScoreList, StateNameEntry}) {
            SCOPED_TRACE(testing::Message() << "key " << arrow.key << " state " << state);
            startIn(state);
            pressKey(arrow.key, 0u);
            EXPECT_EQ(world.run.*arrow.held, state != StateNameEntry);
            EXPECT_EQ(scoreBook.nameLength, 0);
            world.run.*arrow.held = true;
            releaseKey(arrow.key);
            EXPECT_FALSE(world.run.*arrow.held);
        }
    }
}

TEST_F(FlowTest, ArrowHeldAcrossAStateChangeStaysHeld)
{
    startIn(StateTitle);
    pressKey(KeyUp, 0u);
    pressKey(KeyReturn, 0u);
    EXPECT_EQ(world.run.gameState, StatePlaying);
    EXPECT_TRUE(world.run.upHeld);
}

// Neither dive key starts a second dive while one runs, whichever key started it.
TEST_F(FlowTest, NoSecondDiveWhileDiving)
{
    struct Case {
        GameState state;
        int32_t firstKey;
    };
    const Case cases[] = {
        {StateTitle, KeyRightCtrl},
        {StatePlaying, KeyRightCtrl},
        {StatePlaying, KeySpace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "first key " << c.firstKey << " state " << c.state);
        startIn(c.state);
        pressKey(c.firstKey, 0u);
        ASSERT_TRUE(world.game.diving);
        world.game.diveTimer = 1.25f;
        world.game.comboPoints = 80;
        pressAll({KeyRightCtrl, KeySpace});
        EXPECT_EQ(heardCues, std::vector<SoundCue>{CueDive});
        EXPECT_EQ(world.game.diveTimer, 1.25f);
        EXPECT_EQ(world.game.comboPoints, 80);
    }
}

// The keys that pause, dive and swim elsewhere reach the name editor in name entry: those with
// a character type it, the others are dropped there.
TEST_F(FlowTest, NameEntryHandsKeysToTheNameEditor)
{
    startIn(StateNameEntry);
    pressAll({'b', KeyPause, KeyUp, KeyRightCtrl, KeyLetterP, KeySpace, KeyLetterP});
    ASSERT_EQ(scoreBook.nameLength, 4);
    EXPECT_EQ(scoreBook.highScores.rows[0].name[0], 'b');
    EXPECT_EQ(scoreBook.highScores.rows[0].name[1], 'p');
    EXPECT_EQ(scoreBook.highScores.rows[0].name[2], NameSpaceByte);
    EXPECT_EQ(scoreBook.highScores.rows[0].name[3], 'p');
    EXPECT_FALSE(world.run.paused);
    EXPECT_FALSE(world.run.upHeld);
    EXPECT_FALSE(world.game.diving);
    EXPECT_TRUE(heardCues.empty());
    EXPECT_EQ(world.run.gameState, StateNameEntry);
    // Enter with letters typed confirms the name and shows the list.
    pressKey(KeyReturn, 0u);
    EXPECT_EQ(world.run.gameState, StateScoreList);
    EXPECT_FALSE(world.run.quitRequested);
}

TEST_F(FlowTest, LostFocusPausesOnlyAGameInProgress)
{
    struct Case {
        const char *name;
        GameState state;
        bool pausedBefore;
        bool paused;
    };
    const Case cases[] = {
        {"a game", StatePlaying, false, true},
        {"a paused game", StatePlaying, true, true},
        {"the title", StateTitle, false, false},
        {"the score list", StateScoreList, false, false},
        {"name entry", StateNameEntry, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startIn(c.state, c.pausedBefore);
        pauseForLostFocus();
        EXPECT_EQ(world.run.paused, c.paused);
        EXPECT_EQ(gameFrozen(), c.paused);
        EXPECT_EQ(world.run.gameState, c.state);
        EXPECT_FALSE(world.game.diving);
        EXPECT_EQ(scoreBook.nameLength, 0);
        EXPECT_FALSE(world.run.quitRequested);
    }
}

// The pause of a lost focus is the pause key's own: any of the resume keys ends it, and only
// they do.
TEST_F(FlowTest, LostFocusWaitsForThePlayerToResume)
{
    for (int32_t resume : {KeyPause, KeyLetterP}) {
        SCOPED_TRACE(testing::Message() << "resume key " << resume);
        startIn(StatePlaying);
        pauseForLostFocus();
        pauseForLostFocus();
        EXPECT_TRUE(gameFrozen());
        pressKey(resume, 0u);
        EXPECT_FALSE(gameFrozen());
    }
}

} // namespace
