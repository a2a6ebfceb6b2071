// The sound level keys, state by state: M, - and + (and the keypad's) set and remember the level
// outside name entry, and in name entry reach the name editor as before. No audio runs here, as
// with --nosound: the keys must still change and save the settings.
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.h"
#include "audio/audio.h"
#include "store/store.h"
#include "support/test_support.h"

namespace {

// Every case starts from this level, and each expected volume below is written relative to it, so
// one step down reads StartVolume - 1, which is 5.
constexpr int32_t StartVolume = 6;

struct SoundKeyCase {
    const char *what;
    GameState state;
    bool paused;
    SDLKey sym;
    SDLMod mod;
    int32_t volume;    // afterwards, from StartVolume
    bool muted;        // afterwards, from not muted
    const char *typed; // the name in name entry afterwards
};

// Outside name entry, M flips mute and leaves the level alone, either minus key lowers it one
// step, and =, + or keypad + raise it one step, with or without Shift. In name entry, neither
// volume nor mute changes; M types a lowercase m even with Shift, and the minus, = and + keys type
// nothing.
const SoundKeyCase soundKeyCases[] = {
    {"M on the title", StateTitle, false, SDLK_m, KMOD_NONE, StartVolume, true, ""},
    {"M in play", StatePlaying, false, SDLK_m, KMOD_NONE, StartVolume, true, ""},
    {"M in a paused game", StatePlaying, true, SDLK_m, KMOD_NONE, StartVolume, true, ""},
    {"M on the score list", StateScoreList, false, SDLK_m, KMOD_NONE, StartVolume, true, ""},
    {"Shift M in play", StatePlaying, false, SDLK_m, KMOD_LSHIFT, StartVolume, true, ""},
    {"- on the title", StateTitle, false, SDLK_MINUS, KMOD_NONE, StartVolume - 1, false, ""},
    {"- in play", StatePlaying, false, SDLK_MINUS, KMOD_NONE, StartVolume - 1, false, ""},
    {"keypad - in a paused game", StatePlaying, true, SDLK_KP_MINUS, KMOD_NONE, StartVolume - 1,
     false, ""},
    {"keypad - on the score list", StateScoreList, false, SDLK_KP_MINUS, KMOD_NONE, StartVolume - 1,
     false, ""},
    {"= (unshifted +) on the title", StateTitle, false, SDLK_EQUALS, KMOD_NONE, StartVolume + 1,
     false, ""},
    {"Shift = (+) in play", StatePlaying, false, SDLK_EQUALS, KMOD_LSHIFT, StartVolume + 1, false,
     ""},
    {"+ of its own key on the score list", StateScoreList, false, SDLK_PLUS, KMOD_NONE,
     StartVolume + 1, false, ""},
    {"keypad + in play", StatePlaying, false, SDLK_KP_PLUS, KMOD_NONE, StartVolume + 1, false, ""},
    {"M in name entry types an m", StateNameEntry, false, SDLK_m, KMOD_NONE, StartVolume, false,
     "m"},
    {"Shift M in name entry types an m", StateNameEntry, false, SDLK_m, KMOD_LSHIFT, StartVolume,
     false, "m"},
    {"- in name entry", StateNameEntry, false, SDLK_MINUS, KMOD_NONE, StartVolume, false, ""},
    {"keypad - in name entry", StateNameEntry, false, SDLK_KP_MINUS, KMOD_NONE, StartVolume, false,
     ""},
    {"= in name entry", StateNameEntry, false, SDLK_EQUALS, KMOD_NONE, StartVolume, false, ""},
    {"+ in name entry", StateNameEntry, false, SDLK_PLUS, KMOD_NONE, StartVolume, false, ""},
    {"keypad + in name entry", StateNameEntry, false, SDLK_KP_PLUS, KMOD_NONE, StartVolume, false,
     ""},
};

// Each test points the settings at files of its own and gives the program's choice back after.
struct SoundKeys : ::testing::Test {
    // This is read when the fixture is constructed, before the test body repoints the settings, so
    // TearDown can restore the program's path even after a failed assertion.
    std::string previousPath = settingsPath();
    void TearDown() override { setSettingsPath(previousPath); }
};

TEST_F(SoundKeys, EachKeyInEachStateDoesItsOneThing)
{
    // The keys are checked on the settings alone, with no audio engine running.
    ASSERT_FALSE(audio.running);
    for (const SoundKeyCase &c : soundKeyCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ScopedWorkingDir inDir(dir.path); // name entry's score file, were anything to save it
        const std::string file = dir.file(SettingsFileName);
        setSettingsPath(file);
        resetShell();
        world.run.gameState = c.state;
        world.run.paused = c.paused;
        // The score book is cleared after followRules, so whatever the state's screen did to it,
        // name entry starts on an empty row 0 with no letters typed.
        followRules(); // the screen of the state, as the loop shows it
        scoreBook.highScores = HighScoreTable{};
        scoreBook.newEntryIndex = 0;
        scoreBook.nameLength = 0;
        // This is the baseline every case's expectations are measured from: level StartVolume, not
        // muted.
        settings = Settings{false, StartVolume, false};

        takeEvent(keyEvent(SDL_KEYDOWN, c.sym, c.mod));
        takeEvent(keyEvent(SDL_KEYUP, c.sym, c.mod));
        // Between the key and the explicit save, the file must still be absent.
        EXPECT_NE(access(file.c_str(), F_OK), 0) << "the key itself saves nothing";
        saveChangedSettings(); // as at exit

        EXPECT_EQ(settings.volumeTenths, c.volume);
        EXPECT_EQ(settings.muted, c.muted);
        EXPECT_EQ(world.run.gameState, c.state);
        EXPECT_EQ(world.run.paused, c.paused);
        EXPECT_FALSE(world.run.quitRequested);
        if (c.state == StateNameEntry) {
            EXPECT_EQ(nameAsText(scoreBook.highScores.rows[0], ' '), c.typed);
        }
        // For example, "M in name entry" ends at 6 and unmuted, so it counts as no change and must
        // leave no file behind.
        const bool changed = c.volume != StartVolume || c.muted;
        EXPECT_EQ(access(file.c_str(), F_OK) == 0, changed) << "saved on a change only";
        if (changed) {
            // The settings are reset first, so the values checked next can only have come from the
            // file.
            settings = Settings{};
            loadSettings();
            EXPECT_EQ(settings.volumeTenths, c.volume) << "remembered";
            EXPECT_EQ(settings.muted, c.muted) << "remembered";
        }
    }
}

// Starting from the default settings: three = presses end at 10, four minus presses come down to
// 6, and M mutes without moving it. Nine keypad minus presses stop at 0, still muted. M unmutes,
// keypad plus gives 1, and fifteen plus presses stop at 10. Two M presses return to unmuted.
TEST_F(SoundKeys, RepeatedPressesWalkTheWholeRangeAndStopAtItsEnds)
{
    TempDir dir;
    setSettingsPath(dir.file(SettingsFileName));
    resetShell();
    settings = Settings{};
    struct Press {
        SDLKey sym;
        int times;
        int32_t volume;
        bool muted;
    } presses[] = {
        {SDLK_EQUALS, 3, 10, false}, {SDLK_MINUS, 4, 6, false}, {SDLK_m, 1, 6, true},
        {SDLK_KP_MINUS, 9, 0, true}, {SDLK_m, 1, 0, false},     {SDLK_KP_PLUS, 1, 1, false},
        {SDLK_PLUS, 15, 10, false},  {SDLK_m, 2, 10, false},
    };
    for (const Press &press : presses) {
        // Only key-downs are sent here: each one counts as a press, with no key-up needed.
        for (int i = 0; i < press.times; ++i)
            takeEvent(keyEvent(SDL_KEYDOWN, press.sym));
        EXPECT_EQ(settings.volumeTenths, press.volume) << press.sym << " x" << press.times;
        EXPECT_EQ(settings.muted, press.muted) << press.sym << " x" << press.times;
        // After every row the file is saved and parsed again, so it must track each step,
        // including the ends of the range.
        saveChangedSettings();
        const SettingsParse saved =
            parseSettingsText(readWholeFile(dir.file(SettingsFileName)), Settings{});
        EXPECT_EQ(saved.settings.volumeTenths, press.volume) << press.sym << " x" << press.times;
        EXPECT_EQ(saved.settings.muted, press.muted) << press.sym << " x" << press.times;
    }
}

// The main loop with a scripted clock and queue: one key a pass, every 10 ms, and the settings
// file read after every pass. The settings are saved once, after the presses have settled.
struct PressScript {
    // Entry i is the list of events for pass i, and clock[i] is the time the loop reads during
    // that pass.
    std::vector<std::vector<SDL_Event>> passes;
    std::vector<uint32_t> clock;
    size_t pass = 0;
    size_t next = 0;
    std::string file;
    std::vector<std::string> contents; // each different content the file had, in order
};
PressScript pressScript;

// Returns the current pass's events and then 0 to end its drain. Once the script runs out, it
// returns one quit event (next is 0 just after endPressPass resets it) and then 0.
int pollPresses(SDL_Event *event)
{
    if (pressScript.pass >= pressScript.passes.size()) {
        *event = quitEvent();
        return pressScript.next++ == 0;
    }
    const std::vector<SDL_Event> &queue = pressScript.passes[pressScript.pass];
    if (pressScript.next == queue.size())
        return 0;
    *event = queue[pressScript.next++];
    return 1;
}

uint32_t pressClock()
{
    // Past the last entry the clock stays at its final value.
    return pressScript.clock.at(std::min(pressScript.pass, pressScript.clock.size() - 1));
}
void noTick() {}
void noFrame() {}

// Records the file's content only when it differs from the last one recorded, with an absent file
// read as empty. So an absent file adds nothing, and each later rewrite with new text adds one
// entry.
void lookAtTheFile()
{
    const std::string content =
        access(pressScript.file.c_str(), F_OK) == 0 ? readWholeFile(pressScript.file) : "";
    if (content != (pressScript.contents.empty() ? "" : pressScript.contents.back()))
        pressScript.contents.push_back(content);
}

// Runs as the loop's end-of-pass hook: it looks at the file as this pass left it, then moves the
// poller to the next pass's queue.
void endPressPass(uint32_t)
{
    lookAtTheFile();
    ++pressScript.pass;
    pressScript.next = 0;
}

// There are 100 M presses, 10 ms apart from 1000 to 1990 ms, followed by idle passes every 100 ms
// from 2000 to 4000 ms. The idle passes give the loop time to save once the presses have stopped.
TEST_F(SoundKeys, HundredPressesInPlayMakeOneSave)
{
    TempDir dir;
    setSettingsPath(dir.file(SettingsFileName));
    resetShell();
    world.run.gameState = StatePlaying;
    settings = Settings{};
    pressScript = PressScript{};
    pressScript.file = dir.file(SettingsFileName);
    for (int press = 0; press < 100; ++press) {
        pressScript.passes.push_back({keyEvent(SDL_KEYDOWN, SDLK_m), keyEvent(SDL_KEYUP, SDLK_m)});
        pressScript.clock.push_back(1000 + 10 * static_cast<uint32_t>(press));
    }
    for (uint32_t ms = 2000; ms <= 4000; ms += 100) {
        pressScript.passes.push_back({});
        pressScript.clock.push_back(ms);
    }
    const LoopHooks saved = loopHooks;
    loopHooks = {pollPresses,  pressClock,      noTick,          noFrame,
                 endPressPass, saved.holdMusic, saved.waitEvent, saved.playCue};
    EXPECT_EQ(runMainLoop(), 0);
    loopHooks = saved;
    lookAtTheFile(); // after the exit, which waits for a save under way
    // A single entry means the file went from absent to one content and was never rewritten with
    // different text.
    ASSERT_EQ(pressScript.contents.size(), 1u)
        << "the file changed " << pressScript.contents.size() << " times";
    const SettingsParse remembered =
        parseSettingsText(pressScript.contents[0], Settings{true, 3, true});
    EXPECT_EQ(remembered.problemCount, 0);
    EXPECT_FALSE(remembered.settings.muted) << "an even number of presses";
    // M never moves the level, so the file must still hold the level of the default Settings{},
    // which this check requires to be MaxVolumeTenths.
    EXPECT_EQ(remembered.settings.volumeTenths, MaxVolumeTenths);
}

} // namespace
