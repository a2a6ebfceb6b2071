/* The browser's OpenAL has no extension header: what the game names of OpenAL Soft's pause
   extension, which the browser's device does not offer (the game asks before it calls). */
#ifndef ZATHROWE_WEB_ALEXT_H
#define ZATHROWE_WEB_ALEXT_H

#include <AL/alc.h>

typedef void (*LPALCDEVICEPAUSESOFT)(ALCdevice *device);
typedef void (*LPALCDEVICERESUMESOFT)(ALCdevice *device);

#endif
