// The yardstick for the game's start-up and running cost: a bare program that opens the same
// SDL window with OpenGL and the same OpenAL device, and nothing else.
//   bench_bare_window first-frame   prints the wall-clock time (ns) at its first drawn frame
//   bench_bare_window loop SECONDS  clears and swaps 50 times a second with 5 ms sleeps
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <AL/alc.h>
#include <GL/gl.h>
#include <SDL/SDL.h>

static long long wallClockNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void openWindowAndSound()
{
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "bench_bare_window: %s\n", SDL_GetError());
        std::exit(1);
    }
    SDL_WM_SetCaption(ZATHROWE_WINDOW_CAPTION, nullptr);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 0);
    if (!SDL_SetVideoMode(800, 600, 0, SDL_OPENGL | SDL_HWPALETTE)) {
        std::fprintf(stderr, "bench_bare_window: %s\n", SDL_GetError());
        std::exit(1);
    }
    ALCdevice *device = alcOpenDevice(nullptr);
    if (device)
        alcMakeContextCurrent(alcCreateContext(device, nullptr));
}

static void drawEmptyFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapBuffers();
}

static void runLoop(double seconds)
{
    const Uint32 frameMs = 20;
    Uint32 start = SDL_GetTicks(), lastFrame = start;
    while (SDL_GetTicks() - start < seconds * 1000.0) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        if (SDL_GetTicks() - lastFrame >= frameMs) {
            lastFrame += frameMs;
            drawEmptyFrame();
        }
        SDL_Delay(5);
    }
}

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "first-frame") == 0) {
        openWindowAndSound();
        drawEmptyFrame();
        std::printf("%lld\n", wallClockNs());
    } else if (argc >= 3 && std::strcmp(argv[1], "loop") == 0) {
        openWindowAndSound();
        runLoop(std::atof(argv[2]));
    } else {
        std::fprintf(stderr, "usage: bench_bare_window first-frame | loop SECONDS\n");
        return 2;
    }
    if (ALCcontext *context = alcGetCurrentContext()) {
        ALCdevice *device = alcGetContextsDevice(context);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    SDL_Quit();
    return 0;
}
