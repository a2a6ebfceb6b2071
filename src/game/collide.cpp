// The rule book of play: crashes, bites and eats with their combo and lives, and floating
// objects that run aground on grounded ones.
#include "game/game_local.h"

constexpr float ProtectionSeconds = 2.0f; // after a crash or a bite
constexpr float EatReachUnits = 1.0f;     // eaten only this far right of the centre
constexpr int32_t MostPoints = 160;
constexpr float LongestComboSeconds = 1.7f;
constexpr uint32_t PointsPerExtraLife = 1000;
constexpr float EffectDepth = -1.0f; // world units
constexpr float HitLifetimeSeconds = 0.3f;
constexpr float HitStartScale = 0.4f;
constexpr float HitEndScale = 1.5f;
constexpr float FirstEatScale = 0.4f;
constexpr float ComboEatScale = 0.5f;

bool intervalOverlap(float a, float b, float c, float d)
{
    if (a < c && c < b)
        return true;
    if (a < d && d < b)
        return true;
    if (c >= a && b >= d)
        return true;
    return c <= a && b <= d;
}

Contact boxContact(const Actor &first, const Actor &second)
{
    Contact contact = {false, 0.0f, 0.0f};
    const float firstHalfWidth = 0.5f * first.width;
    const float secondHalfWidth = 0.5f * second.width;
    const float firstHalfHeight = 0.5f * first.height;
    const float secondHalfHeight = 0.5f * second.height;
    contact.hit = intervalOverlap(first.x - firstHalfWidth, first.x + firstHalfWidth,
                                  second.x - secondHalfWidth, second.x + secondHalfWidth) &&
                  intervalOverlap(first.y - firstHalfHeight, first.y + firstHalfHeight,
                                  second.y - secondHalfHeight, second.y + secondHalfHeight);
    if (!contact.hit)
        return contact;
    // The meeting point divides the line between the centres in the ratio of the sizes, so it
    // lies nearer the smaller box.
    const float weightedX = first.x * second.width + second.x * first.width;
    const float weightedY = first.y * second.height + second.y * first.height;
    contact.x = weightedX / (first.width + second.width);
    contact.y = weightedY / (first.height + second.height);
    return contact;
}

void spawnEffect(float x, float y, float lifetime, float startScale, float endScale,
                 EffectKind kind, int32_t points)
{
    for (Effect &effect : world.run.effects) {
        if (effect.active)
            continue;
        effect.x = x;
        effect.y = y;
        effect.z = EffectDepth;
        effect.age = 0.0f;
        effect.lifetime = lifetime;
        effect.startScale = startScale;
        effect.endScale = endScale;
        effect.active = true;
        effect.texture = PicturesEffect;
        effect.kind = kind;
        effect.points = points;
        return;
    }
}

static void endComboAndProtect()
{
    world.game.comboWindow = NoComboWindowSeconds;
    world.game.invulnerableTimer = ProtectionSeconds;
    world.game.comboTimer = 0.0f;
}

static void crash(const Contact &contact)
{
    playSound(CueCrash);
    world.game.comboPoints = BasePoints;
    world.game.lives = world.game.lives - 1;
    endComboAndProtect();
    spawnEffect(contact.x, contact.y, HitLifetimeSeconds, HitStartScale, HitEndScale, EffectHit, 0);
}

static void bite(const Actor &biter)
{
    playSound(CueBite);
    world.game.lives = world.game.lives - 1;
    endComboAndProtect();
    world.game.comboPoints = BasePoints;
    spawnEffect(biter.x, biter.y, HitLifetimeSeconds, HitStartScale, HitEndScale, EffectHit, 0);
}

static void advanceCombo()
{
    if (world.game.comboTimer > 0.0f)
        world.game.comboPoints =
            world.game.comboPoints * 2 > MostPoints ? MostPoints : world.game.comboPoints * 2;
    else
        world.game.comboPoints = BasePoints;
    float window = world.game.comboTimer + world.game.comboWindow;
    if (window > LongestComboSeconds)
        window = LongestComboSeconds;
    world.game.comboTimer = window;
    world.game.comboWindow = window;
}

// One life per thousand crossed; a single eat is never worth more than 160, so it crosses at
// most one thousand.
static void addPoints(int32_t points)
{
    const uint32_t old = world.game.score;
    world.game.score = world.game.score + static_cast<uint32_t>(points);
    if (old / PointsPerExtraLife != world.game.score / PointsPerExtraLife) {
        world.game.lives = world.game.lives + 1 > MaxLives ? MaxLives : world.game.lives + 1;
        world.game.extraLifeTimer = 0.0f;
    }
    writeScoreText();
}

static void eat(const Actor &prey)
{
    playSound(CueEat);
    advanceCombo();
    addPoints(world.game.comboPoints);
    const float startScale = world.game.comboPoints == BasePoints ? FirstEatScale : ComboEatScale;
    spawnEffect(prey.x, prey.y, world.game.comboTimer, startScale, 2.0f * startScale, EffectPoints,
                world.game.comboPoints);
}

static void meetObstacle(const Contact &contact)
{
    if (world.game.diving && world.game.diveTimer < UnderwaterSeconds)
        return; // the crocodile is under water
    crash(contact);
}

static void meetPrey(Actor &prey)
{
    prey.active = false;
    if (prey.x > world.game.player.x + EatReachUnits && !world.game.diving)
        eat(prey);
    else
        bite(prey);
}

void collidePlayer()
{
    for (Actor &slot : world.run.riverObjects) {
        if (!slot.active)
            continue;
        const Contact contact = boxContact(world.game.player, slot);
        if (!contact.hit)
            continue;
        // Read afresh for every slot: a crash or bite earlier in this pass protects the rest.
        if (world.game.invulnerableTimer > 0.0f)
            continue;
        switch (kindInfo(slot.kind).contact) {
        case ContactCrash: meetObstacle(contact); break;
        case ContactEatOrBite: meetPrey(slot); break;
        case ContactNone: break;
        }
    }
}

GroundingLists listGroundedAndFloating()
{
    GroundingLists lists;
    lists.groundedCount = 0;
    lists.floatingCount = 0;
    for (int32_t index = 0; index < RiverObjectSlots; ++index) {
        const Actor &slot = world.run.riverObjects[index];
        if (!slot.active)
            continue;
        if (slot.grounded)
            lists.groundedIndices[lists.groundedCount++] = index;
        else if (kindInfo(slot.kind).runsAground)
            lists.floatingIndices[lists.floatingCount++] = index;
    }
    return lists;
}

// Both lists are made before any pair is tested, so a trunk grounded now stops others only
// from the next tick on; a later grounded object overrides the speed an earlier one gave.
void groundFloatingObjects()
{
    const GroundingLists lists = listGroundedAndFloating();
    for (int32_t g = 0; g < lists.groundedCount; ++g) {
        const Actor &holder = world.run.riverObjects[lists.groundedIndices[g]];
        for (int32_t f = 0; f < lists.floatingCount; ++f) {
            Actor &floater = world.run.riverObjects[lists.floatingIndices[f]];
            if (floater.active && boxContact(holder, floater).hit) {
                floater.grounded = true;
                floater.vx = holder.vx;
            }
        }
    }
}
