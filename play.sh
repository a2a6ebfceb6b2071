#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root, where data/
# lives; any arguments go to the game (see --help). The game is built in a folder of its own,
# with every option set, so that it never changes what ./test.sh builds and runs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh game
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DZATHROWE_TESTS=OFF -DZATHROWE_BENCH=OFF \
  -DZATHROWE_SANITIZE=OFF -DZATHROWE_FUZZ=OFF -DZATHROWE_WERROR=OFF >/dev/null
cmake --build build-play --target zathrowe -j "$(nproc)"
exec build-play/zathrowe "$@"
