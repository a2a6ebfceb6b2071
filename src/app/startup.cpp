// Stand-in start-up, replaced next.
#include "app/app.h"

int gameMain() { return 0; }
