// The yardstick for the cost of a frame: the game drawing its water in two passes, one fill of
// the window each, as it did before the water took two texture units. Run it with
// --no-interpolation to draw as the game drew then: one frame per pass that ran ticks.
#include "app/app.h"
#include "render/render.h"

int main(int argc, char **argv)
{
    setWaterPasses(WaterTwoPasses);
    return gameMain(argc, argv);
}
