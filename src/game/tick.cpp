// One fixed 0.02 s step of the world, written as the list of its steps.
#include "game/game_local.h"

constexpr float SecondSeconds = 1.0f;
constexpr float WaterDriftV = 0.001f; // texture heights per tick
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
    if (world.game.extraLifeTimer < ExtraLifeBlinkSeconds)
        world.game.extraLifeTimer = world.game.extraLifeTimer + TickSeconds;
}

static void countSeconds()
{
    const float s = world.game.secondTimer + TickSeconds;
    if (s > SecondSeconds) {
        world.game.secondTimer = s - SecondSeconds;
        if (world.game.playerAlive && world.run.gameState == StatePlaying)
            world.game.secondsPlayed = world.game.secondsPlayed + 1;
    } else {
        world.game.secondTimer = s;
    }
}

static void steerHorizontally()
{
    if (world.run.leftHeld) {
        world.game.player.x = world.game.player.x - SwimLeftPerTick;
        world.game.player.stepDuration = PaddleDriftingSeconds;
    } else if (world.run.rightHeld) {
        world.game.player.x = world.game.player.x + SwimRightPerTick;
        world.game.player.stepDuration = PaddleUpstreamSeconds;
    } else {
        world.game.player.stepDuration = PaddleRestingSeconds;
    }
}

static void steerVertically()
{
    if (world.run.upHeld)
        world.game.player.y = world.game.player.y + SwimVerticalPerTick;
    else if (world.run.downHeld)
        world.game.player.y = world.game.player.y - SwimVerticalPerTick;
}

static void steerPlayer()
{
    steerHorizontally();
    steerVertically();
}

static void steerOrRunGameOverClock()
{
    if (world.game.playerAlive) {
        steerPlayer();
        return;
    }
    advanceGameOverClock();
    world.game.player.stepDuration = 0.0f; // the dead crocodile stops paddling
}

static void clampPlayerToField()
{
    if (world.game.player.x < FieldLeft)
        world.game.player.x = FieldLeft;
    else if (world.game.player.x > FieldRight)
        world.game.player.x = FieldRight;
    if (world.game.player.y < FieldBottom)
        world.game.player.y = FieldBottom;
    else if (world.game.player.y > FieldTop)
        world.game.player.y = FieldTop;
}

static void updatePlayer()
{
    if (world.game.player.active)
        updateActor(world.game.player);
}

static void updateRiverObjects()
{
    for (Actor &slot : world.run.riverObjects)
        if (slot.active)
            updateActor(slot);
}

// Inactive slots age too; their age is never read until the slot is reused.
static void ageEffects()
{
    for (Effect &effect : world.run.effects) {
        effect.age = effect.age + TickSeconds;
        if (effect.age > effect.lifetime)
            effect.active = false;
    }
}

static void flowWater()
{
    world.run.waterPhaseU = world.run.waterPhaseU + WaterDriftU;
    if (world.run.waterPhaseU > WaterWrap)
        world.run.waterPhaseU = world.run.waterPhaseU - WaterWrap;
    world.run.waterPhaseV = world.run.waterPhaseV + WaterDriftV;
    if (world.run.waterPhaseV > WaterWrap)
        world.run.waterPhaseV = world.run.waterPhaseV - WaterWrap;
}

// The combo closes one tick after the timer runs out, so an eat in that tick still sees the
// old window.
static void runDownCombo()
{
    if (world.game.comboTimer > 0.0f) {
        world.game.comboTimer = world.game.comboTimer - TickSeconds;
    } else {
        world.game.comboTimer = 0.0f;
        world.game.comboWindow = NoComboWindowSeconds;
    }
}

static void advanceDive()
{
    if (!world.game.diving)
        return;
    world.game.diveTimer = world.game.diveTimer + TickSeconds;
    if (world.game.diveTimer > DiveSeconds)
        world.game.diving = false;
}

static void runDownProtection()
{
    if (world.game.invulnerableTimer > 0.0f)
        world.game.invulnerableTimer = world.game.invulnerableTimer - TickSeconds;
}

PictureSet playerPictures()
{
    const float protection = world.game.invulnerableTimer;
    const bool red = protection > 0.0f && blinkOn(protection, RedBlinkPeriodSeconds);
    return red ? PicturesCrocoRed : PicturesCroco;
}

static void choosePlayerFrames() { world.game.player.frameSet = playerPictures(); }

static void resolvePlayerContacts()
{
    if (world.run.gameState != StatePlaying)
        return;
    if (world.game.playerAlive)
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
    noteRecordedTick();
}
