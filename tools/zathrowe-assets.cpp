// Makes every picture and sound of the game's data folder, the same bytes on every run.
// Usage: zathrowe-assets FOLDER
#include <cstdio>
#include <string>

#include "assets/assets.h"

constexpr const char *FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

typedef bool (*Maker)(const std::string &folder);

static const Maker makers[] = {
    makeCrocodile, makePiranha, makeTrunk,  makeStone,  makeWater,   makeEffect,
    makeHeart,     makeDigits,  makePlus,   makeLetters, makeLabels, makeTitle,
    makeNonv,      makeSounds,  makeMusic,
};

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "zathrowe-assets: usage: zathrowe-assets FOLDER\n");
        return 2;
    }
    if (!openFont(FontPath))
        return 1;
    bool ok = true;
    for (Maker make : makers)
        ok = make(argv[1]) && ok;
    closeFont();
    return ok ? 0 : 1;
}
