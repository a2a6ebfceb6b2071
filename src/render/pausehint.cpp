// Under PAUSED on the black of a frozen game: the keys that go on, as they are bound now, so
// that the pause never leaves the player guessing.
#include <string>

#include "render/render_local.h"

constexpr Colour HintGrey{0.75f, 0.75f, 0.75f};
constexpr float HintScale = 0.6f;
constexpr float HintY = -1.0f;         // world units, below the word
constexpr float HintCentreX = -0.225f; // under the word's middle, as PAUSED is set

std::string pauseHintText(const ControlBindings &bindings, bool replaying)
{
    // A replay being watched keeps its own keys, whatever the player bound.
    if (replaying)
        return "space or p: play on   escape: stop watching";
    return keysInWords(bindings, ActionPause) + ": play on   " + keysInWords(bindings, ActionBack) +
           ": to the title";
}

void drawPauseHint(const ControlBindings &bindings, bool replaying)
{
    setColour(HintGrey);
    drawLetteringCentred(pauseHintText(bindings, replaying), HintCentreX, HintY, HintScale);
}
