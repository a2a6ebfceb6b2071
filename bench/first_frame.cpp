// The game's real start-up, timed to its first drawn frame: runs gameMain with the frame hook
// wrapped so that the first frame prints the wall-clock time (ns) and ends the process. Run it
// from a folder that holds data/.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/app.h"

static void presentFirstFrameAndStop()
{
    presentFrame();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::printf("%lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    std::exit(0);
}

int main(int argc, char **argv)
{
    loopHooks.presentFrame = presentFirstFrameAndStop;
    return gameMain(argc, argv);
}
