#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under a virtual X server with
# OpenAL Soft's silent backend. Prints the CTest summary; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh test
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
status=0
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 || status=$?
exit $status
