// The player's remembered choices: fullscreen, the sound level and mute.
#include "store/store.h"

Settings settings;

void loadSettings() {}

void saveSettings() {}
