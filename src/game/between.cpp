// The world between two ticks: positions blended for a display that refreshes faster than, or
// out of step with, the 50 ticks a second of the rules.
#include <cmath>

#include "game/game.h"

// Nothing in the river moves a world unit in one tick (the fastest swims 0.1): a longer step is
// a new object in a reused slot, or a crocodile put back at its start, and is shown where it is.
constexpr float LongestSlideUnits = 1.0f;
// The water drifts a hundredth of its picture per tick; a longer step is the phase wrapping.
constexpr float LongestPhaseSlide = 0.5f;

static float blended(float from, float to, float alpha) { return from + (to - from) * alpha; }

static bool slides(float from, float to, float limit) { return std::fabs(to - from) < limit; }

static bool sameObject(const Actor &previous, const Actor &current)
{
    return previous.active && current.active && previous.kind == current.kind &&
           previous.frameSet == current.frameSet && previous.frameVariant == current.frameVariant &&
           slides(previous.x, current.x, LongestSlideUnits) &&
           slides(previous.y, current.y, LongestSlideUnits);
}

static void blendPosition(const Actor &previous, Actor &shown, float alpha)
{
    if (!sameObject(previous, shown))
        return;
    shown.x = blended(previous.x, shown.x, alpha);
    shown.y = blended(previous.y, shown.y, alpha);
}

static void blendPhase(float previous, float &shown, float alpha)
{
    if (slides(previous, shown, LongestPhaseSlide))
        shown = blended(previous, shown, alpha);
}

// The crocodile's own pictures switch to red and back while a hit blinks: that is the same
// crocodile, so only its kind and its distance decide.
static void blendPlayer(const GameVariables &previous, GameVariables &shown, float alpha)
{
    Actor before = previous.player;
    before.frameSet = shown.player.frameSet;
    blendPosition(before, shown.player, alpha);
    if (previous.diving && shown.diving && shown.diveTimer >= previous.diveTimer)
        shown.diveTimer = blended(previous.diveTimer, shown.diveTimer, alpha);
}

World worldBetween(const World &previous, const World &current, float alpha)
{
    World shown = current;
    for (int i = 0; i < RiverObjectSlots; ++i)
        blendPosition(previous.run.riverObjects[i], shown.run.riverObjects[i], alpha);
    blendPhase(previous.run.waterPhaseU, shown.run.waterPhaseU, alpha);
    blendPhase(previous.run.waterPhaseV, shown.run.waterPhaseV, alpha);
    if (previous.run.gameState == current.run.gameState)
        blendPlayer(previous.game, shown.game, alpha);
    return shown;
}
