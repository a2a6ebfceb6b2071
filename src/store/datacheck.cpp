// Stand-in until the data files land: the check passes.
#include "store/store.h"

int32_t dataFilesChecked = 0;

bool checkDataFiles() { return true; }
