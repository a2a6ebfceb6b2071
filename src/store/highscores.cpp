// Stand-in until the score table lands.
#include "store/store.h"

HighScoreTable highScores;
int32_t newEntryIndex = 0;
int32_t nameLetters[NameBytes];
int32_t nameLength = 0;

void loadHighScores() {}
void handleNameEntryKey(int32_t) {}
