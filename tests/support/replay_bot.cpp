// zathrowe-replay-bot: plays a long game for the reference replays by looking ahead: the rules
// are exact, so it tries each way of holding the arrows on a copy of the world and keeps the one
// that loses the fewest lives and eats the most. Prints the game as a key script for
// zathrowe-sim, which records it as the game does.
//   zathrowe-replay-bot SEED TICKS   the game starts at tick 5 and is left with Escape at TICKS
#include <cstdio>
#include <cstdlib>

#include "game/game.h"

constexpr long EnterTick = 5;
constexpr long DecisionTicks = 5;   // how often the bot may change its keys
constexpr long LookaheadTicks = 60; // how far it looks: more than a crossing obstacle needs
constexpr int Choices = 9;          // up, down or neither, times left, right or neither

struct Arrows {
    bool up, down, left, right;
};

static Arrows arrowsOf(int choice)
{
    return {choice % 3 == 1, choice % 3 == 2, choice / 3 == 1, choice / 3 == 2};
}

static void hold(const Arrows &arrows)
{
    world.run.upHeld = arrows.up;
    world.run.downHeld = arrows.down;
    world.run.leftHeld = arrows.left;
    world.run.rightHeld = arrows.right;
}

static long valueOf(int choice)
{
    const World saved = world;
    hold(arrowsOf(choice));
    for (long t = 0; t < LookaheadTicks && world.game.playerAlive; ++t)
        simulationTick();
    const long value = static_cast<long>(world.game.lives) * 100000 + world.game.score;
    world = saved;
    return value;
}

static int bestChoice(int current)
{
    int best = current;
    long bestValue = valueOf(current);
    for (int choice = 0; choice < Choices; ++choice) {
        const long value = valueOf(choice);
        if (value > bestValue) {
            best = choice;
            bestValue = value;
        }
    }
    return best;
}

static void sendKey(long tick, bool wanted, bool held, const char *name)
{
    if (wanted != held)
        std::printf("%ld %s %s\n", tick, wanted ? "down" : "up", name);
}

static void changeKeys(long tick, const Arrows &from, const Arrows &to)
{
    sendKey(tick, to.up, from.up, "up");
    sendKey(tick, to.down, from.down, "down");
    sendKey(tick, to.left, from.left, "left");
    sendKey(tick, to.right, from.right, "right");
    hold(to);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: zathrowe-replay-bot SEED TICKS\n", stderr);
        return 2;
    }
    const long lastTick = std::atol(argv[2]);
    world = worldAtProgramStart();
    seedRandomGenerator(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    randomSource = nextRandom;
    world.run.replaying = true; // the bot's look-ahead must neither record nor touch the table
    int choice = 0;
    for (long tick = 1; tick < lastTick && world.game.playerAlive; ++tick) {
        if (tick == EnterTick) {
            std::printf("%ld down return\n%ld up return\n", tick, tick + 1);
            startNewGame();
        }
        if (tick > EnterTick && tick % DecisionTicks == 0) {
            const int next = bestChoice(choice);
            changeKeys(tick, arrowsOf(choice), arrowsOf(next));
            choice = next;
        }
        simulationTick();
    }
    std::printf("%ld down escape\n%ld up escape\n", lastTick, lastTick);
    return 0;
}
