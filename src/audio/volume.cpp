// The player's sound level: volume and mute as the listener's gain, remembered in the settings.
#include "audio/audio_local.h"

#include <AL/al.h>

#include <algorithm>

static constexpr float TenthsPerFullGain = 10.0f;

float listenerGainOf(const Settings &chosen)
{
    if (chosen.muted)
        return 0.0f;
    return static_cast<float>(std::clamp(chosen.volumeTenths, 0, MaxVolumeTenths)) /
           TenthsPerFullGain;
}

void applySoundLevel()
{
    if (!audio.running)
        return;
    alListenerf(AL_GAIN, listenerGainOf(settings));
}

void toggleMute()
{
    settings.muted = !settings.muted;
    applySoundLevel(); // heard at once; saved once the keys have settled
    markSettingsChanged();
}

void stepVolume(int32_t tenths)
{
    const int32_t level = std::clamp(settings.volumeTenths + tenths, 0, MaxVolumeTenths);
    if (level == settings.volumeTenths)
        return; // already at the end the key pushes towards: nothing to remember
    settings.volumeTenths = level;
    applySoundLevel();
    markSettingsChanged();
}
