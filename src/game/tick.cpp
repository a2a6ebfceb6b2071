// Stand-in until the rules land: the river stands still.
#include "game/game.h"

void simulationTick() {}
