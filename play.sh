#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root, where data/
# lives; any arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh game
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZATHROWE_TESTS=OFF -DZATHROWE_BENCH=OFF >/dev/null
cmake --build build --target zathrowe -j "$(nproc)"
exec build/zathrowe "$@"
