// Program entry: everything happens in gameMain, which the tests can drive too.
#include "app/app.h"

int main(int argc, char **argv) { return gameMain(argc, argv); }
