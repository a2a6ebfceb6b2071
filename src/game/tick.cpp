// One fixed 0.02 s step of the world, written as the list of its fifteen steps.
#include "game/game.h"

constexpr float SecondSeconds = 1.0f;
constexpr float WaterDriftU = 0.01f;  // texture widths per tick
constexpr float WaterDriftV = 0.001f; // texture heights per tick
constexpr float WaterWrap = 1.0f;
constexpr float RedBlinkPeriodSeconds = 0.2f;

// The steering table: what each held arrow does to the crocodile in one tick.
constexpr float SwimLeftPerTick = 0.08f;               // world units: 4 units per second
constexpr float SwimRightPerTick = 5.0f * TickSeconds; // 5 units per second, rounds to 0.099999994
constexpr float SwimVerticalPerTick = 0.06f;           // world units: 3 units per second
constexpr float PaddleDriftingSeconds = 0.0f;          // drifting left, the paddling stops
constexpr float PaddleUpstreamSeconds = 0.1f;          // per animation step, swimming right
constexpr float PaddleRestingSeconds = 0.15f;          // per animation step, no arrow held

bool blinkOn(float t, float period)
{
    bool on = false;
    if (!(period > 0.0f))
        return on; // a period that never uses up t would never end the count
    float d = t;
    while (d > 0.0f) {
        on = !on;
        const float rest = d - period;
        if (rest == d)
            return false; // t so large that the period vanishes in its rounding: hold steady
        d = rest;
    }
    return on;
}

static void moveActor(Actor &actor) { actor.x = actor.x + actor.vx * TickSeconds; }

static void animateActor(Actor &actor)
{
    if (actor.frameCount < 2) {
        actor.animStep = 0;
        return;
    }
    // A step duration that is not positive freezes the animation; a negative one would never
    // use up the accumulated time.
    if (!(actor.stepDuration > 0.0f) || actor.animLength < 1)
        return;
    float t = actor.stepTimer + TickSeconds;
    while (t > actor.stepDuration) {
        t = t - actor.stepDuration;
        actor.animStep = (actor.animStep + 1) % actor.animLength;
    }
    actor.stepTimer = t;
}

// Objects are retired only on the side they move toward, so piranhas born left of the field
// survive until they have crossed it.
static void retireIfOffField(Actor &actor)
{
    if (actor.vx < 0.0f && actor.x < FieldLeft - actor.width)
        actor.active = false;
    if (actor.vx > 0.0f && actor.x > FieldRight + actor.width)
        actor.active = false;
}

void updateActor(Actor &actor)
{
    moveActor(actor);
    animateActor(actor);
    retireIfOffField(actor);
}

static void advanceExtraLifeTimer()
{
    if (extraLifeTimer < ExtraLifeBlinkSeconds)
        extraLifeTimer = extraLifeTimer + TickSeconds;
}

static void countSeconds()
{
    const float s = secondTimer + TickSeconds;
    if (s > SecondSeconds) {
        secondTimer = s - SecondSeconds;
        if (playerAlive && gameState == StatePlaying)
            secondsPlayed = secondsPlayed + 1;
    } else {
        secondTimer = s;
    }
}

static void steerHorizontally()
{
    if (leftHeld) {
        player.x = player.x - SwimLeftPerTick;
        player.stepDuration = PaddleDriftingSeconds;
    } else if (rightHeld) {
        player.x = player.x + SwimRightPerTick;
        player.stepDuration = PaddleUpstreamSeconds;
    } else {
        player.stepDuration = PaddleRestingSeconds;
    }
}

static void steerVertically()
{
    if (upHeld)
        player.y = player.y + SwimVerticalPerTick;
    else if (downHeld)
        player.y = player.y - SwimVerticalPerTick;
}

static void steerPlayer()
{
    steerHorizontally();
    steerVertically();
}

static void steerOrRunGameOverClock()
{
    if (playerAlive) {
        steerPlayer();
        return;
    }
    advanceGameOverClock();
    player.stepDuration = 0.0f; // the dead crocodile stops paddling
}

static void clampPlayerToField()
{
    if (player.x < FieldLeft)
        player.x = FieldLeft;
    else if (player.x > FieldRight)
        player.x = FieldRight;
    if (player.y < FieldBottom)
        player.y = FieldBottom;
    else if (player.y > FieldTop)
        player.y = FieldTop;
}

static void updatePlayer()
{
    if (player.active)
        updateActor(player);
}

static void updateRiverObjects()
{
    for (Actor &slot : riverObjects)
        if (slot.active)
            updateActor(slot);
}

// Inactive slots age too; their age is never read until the slot is reused.
static void ageEffects()
{
    for (Effect &effect : effects) {
        effect.age = effect.age + TickSeconds;
        if (effect.age > effect.lifetime)
            effect.active = false;
    }
}

static void flowWater()
{
    waterPhaseU = waterPhaseU + WaterDriftU;
    if (waterPhaseU > WaterWrap)
        waterPhaseU = waterPhaseU - WaterWrap;
    waterPhaseV = waterPhaseV + WaterDriftV;
    if (waterPhaseV > WaterWrap)
        waterPhaseV = waterPhaseV - WaterWrap;
}

// The combo closes one tick after the timer runs out, so an eat in that tick still sees the
// old window.
static void runDownCombo()
{
    if (comboTimer > 0.0f) {
        comboTimer = comboTimer - TickSeconds;
    } else {
        comboTimer = 0.0f;
        comboWindow = NoComboWindowSeconds;
    }
}

static void advanceDive()
{
    if (!diving)
        return;
    diveTimer = diveTimer + TickSeconds;
    if (diveTimer > DiveSeconds)
        diving = false;
}

static void runDownProtection()
{
    if (invulnerableTimer > 0.0f)
        invulnerableTimer = invulnerableTimer - TickSeconds;
}

static void choosePlayerFrames()
{
    const bool red = invulnerableTimer > 0.0f && blinkOn(invulnerableTimer, RedBlinkPeriodSeconds);
    player.frameSet = red ? PicturesCrocoRed : PicturesCroco;
}

static void resolvePlayerContacts()
{
    if (gameState != StatePlaying)
        return;
    if (playerAlive)
        collidePlayer();
    choosePlayerFrames();
}

void simulationTick()
{
    advanceExtraLifeTimer();
    countSeconds();
    steerOrRunGameOverClock();
    clampPlayerToField();
    updatePlayer();
    updateRiverObjects();
    ageEffects();
    flowWater();
    runDownCombo();
    advanceDive();
    runDownProtection();
    resolvePlayerContacts();
    groundFloatingObjects();
    spawnRiverObjects();
    checkDeath();
}
