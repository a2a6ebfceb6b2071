/* The browser's stand-in for ALUT: the game calls only alutInit and alutExit, which open and
   close the default OpenAL device and its context (OpenAL over WebAudio has no ALUT). */
#ifndef ZATHROWE_WEB_ALUT_H
#define ZATHROWE_WEB_ALUT_H

#include <AL/al.h>
#include <AL/alc.h>

static inline ALboolean alutInit(int *argc, char **argv)
{
    (void)argc;
    (void)argv;
    ALCdevice *device = alcOpenDevice(NULL);
    if (!device)
        return AL_FALSE;
    ALCcontext *context = alcCreateContext(device, NULL);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return AL_FALSE;
    }
    return AL_TRUE;
}

static inline ALboolean alutExit(void)
{
    ALCcontext *context = alcGetCurrentContext();
    if (!context)
        return AL_FALSE;
    ALCdevice *device = alcGetContextsDevice(context);
    alcMakeContextCurrent(NULL);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return AL_TRUE;
}

#endif
