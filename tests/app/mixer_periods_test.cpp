// The desktop's mixing periods for OpenAL Soft: the game's own unless the player configured the
// library, each case checked in a fresh process (the library reads its configuration once) by the
// refresh rate the opened device reports, its frequency over the period's frames.
#include <cstdlib>
#include <fstream>
#include <string>

#include <AL/alc.h>
#include <gtest/gtest.h>

#include "app/platform.h"
#include "support/test_support.h"

namespace {

struct PeriodCase {
    const char *what;
    const char *alsoftConf; // a file named by ALSOFT_CONF, or nullptr
    const char *alsoftrc;   // the player's ~/.alsoftrc, or nullptr
    int expectedPeriodFrames;
};

constexpr const char *SmallPeriods = "[general]\nperiod_size = 512\n";
constexpr int GamesPeriodFrames = 2048;

const PeriodCase periodCases[] = {
    {"the game's periods without a configuration", nullptr, nullptr, GamesPeriodFrames},
    {"alsoft_conf named by the player", SmallPeriods, nullptr, 512},
    {"the player's own alsoftrc", nullptr, SmallPeriods, 512},
};

struct MixerPeriods : ::testing::TestWithParam<PeriodCase> {};

// Runs in the child: prepares as the game does, opens the device, and exits with its period.
[[noreturn]] void openAndExitWithPeriod()
{
    platformPrepareSound();
    ALCdevice *device = alcOpenDevice(nullptr);
    ALCcontext *context = device ? alcCreateContext(device, nullptr) : nullptr;
    ALCint refresh = 0, frequency = 0;
    if (context) {
        alcGetIntegerv(device, ALC_REFRESH, 1, &refresh);
        alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    }
    std::_Exit(refresh > 0 ? (frequency / refresh) / 256
                           : 255); // in 256-frame steps: fits a status
}

TEST_P(MixerPeriods, DeviceMixesInThePeriodsChosen)
{
    const PeriodCase &c = GetParam();
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a process of its own, OpenAL untouched
    TempDir home;
    setenv("HOME", home.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", home.file(".config").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    unsetenv("ALSOFT_CONF");
    if (c.alsoftConf) {
        std::ofstream(home.file("named.conf")) << c.alsoftConf;
        setenv("ALSOFT_CONF", home.file("named.conf").c_str(), 1);
    }
    if (c.alsoftrc)
        std::ofstream(home.file(".alsoftrc")) << c.alsoftrc;
    EXPECT_EXIT(openAndExitWithPeriod(), ::testing::ExitedWithCode(c.expectedPeriodFrames / 256),
                "")
        << c.what;
    unsetenv("ALSOFT_CONF");
}

INSTANTIATE_TEST_SUITE_P(Desktop, MixerPeriods, ::testing::ValuesIn(periodCases),
                         [](const ::testing::TestParamInfo<PeriodCase> &info) {
                             return caseName(info.param.what);
                         });

} // namespace
