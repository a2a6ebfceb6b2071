// Stand-in until the scene lands: frames stay black.
#include "render/render.h"

void drawFrame() {}
