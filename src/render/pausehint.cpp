// Under PAUSED on the black of a frozen game: the keys that go on, as they are bound now, so
// that the pause never leaves the player guessing.
#include <string>
#include <vector>

#include "render/render_local.h"

constexpr Colour HintGrey{0.75f, 0.75f, 0.75f};
constexpr float HintScale = 0.6f;
constexpr float HintY = -1.0f;         // world units, below the word
constexpr float HintCentreX = -0.225f; // under the word's middle, as PAUSED is set

std::string pauseHintText(const std::vector<std::string> &goOnKeys,
                          const std::vector<std::string> &backKeys, bool replaying)
{
    return keysInWords(goOnKeys) + ": play on   " + keysInWords(backKeys) +
           (replaying ? ": stop watching" : ": to the title");
}

void drawPauseHint(const std::vector<std::string> &goOnKeys,
                   const std::vector<std::string> &backKeys, bool replaying)
{
    setColour(HintGrey);
    drawLetteringCentred(pauseHintText(goOnKeys, backKeys, replaying), HintCentreX, HintY,
                         HintScale);
}
