// Key names as the controls screen letters them: the lettering has a to z and 0 to 9 only, so
// every other character of SDL's names is shown as a word.
#include <gtest/gtest.h>

#include "render/render_local.h"

namespace {

struct ShownCase {
    const char *name;
    const char *shown;
};

const ShownCase shownCases[] = {
    {"x", "x"},
    {"right ctrl", "right ctrl"},
    {"f11", "f11"},
    {"-", "minus"},
    {"=", "equals"},
    {",", "comma"},
    {"#", "hash"},
    {"[+]", "keypad plus"},
    {"[7]", "keypad 7"},
    {"[/]", "keypad slash"},
    {"world 3", "world 3"},
    {"Caps Lock", "caps lock"},
};

TEST(ControlsNames, EveryNameIsShownInTheLettering)
{
    for (const ShownCase &c : shownCases) {
        SCOPED_TRACE(c.name);
        const std::string shown = shownKeyName(c.name);
        EXPECT_EQ(shown, c.shown);
        for (char letter : shown)
            EXPECT_TRUE((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9') ||
                        letter == ' ');
    }
}

} // namespace
