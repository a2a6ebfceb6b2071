#!/usr/bin/env bash
# Installs what is missing, checks the format, builds everything with warnings as errors, runs
# clang-tidy over src/ and tools/, and runs every test under a virtual X server with OpenAL
# Soft's silent backend: first the release build (all tests, the real game under X included),
# then the unit tests and the headless soak again in an AddressSanitizer +
# UndefinedBehaviorSanitizer build. The browser version is built too (scripts/web.sh) and its
# tests (label web) run in headless Chromium with the release build's. Prints the CTest
# summaries; exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh test
jobs=$(nproc)

echo "== format"
scripts/check.sh format

echo "== browser build"
scripts/web.sh

# Every option set each time: a folder configured otherwise before (by hand, or by an older
# script) must not leave the tests unbuilt while CTest runs the old test programs.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZATHROWE_WERROR=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DZATHROWE_TESTS=ON -DZATHROWE_BENCH=ON -DZATHROWE_SANITIZE=OFF -DZATHROWE_FUZZ=OFF \
  -DZATHROWE_WEB_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
echo "== clang-tidy"
scripts/check.sh tidy build
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
  -DZATHROWE_SANITIZE=ON -DZATHROWE_BENCH=OFF -DZATHROWE_WERROR=ON -DZATHROWE_TESTS=ON \
  -DZATHROWE_FUZZ=OFF >/dev/null
cmake --build build-sanitize -j "$jobs" --target test_app test_game test_render test_audio test_store test_png \
  test_server

export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
echo "== release build: every test"
# Twice as many tests as cores: the games under X spend most of their time waiting on the game.
# -noreset keeps the shared server from resetting whenever its last client leaves, which would
# drop a test program caught in the middle of connecting.
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
  ctest --test-dir build --output-on-failure -j $((jobs * 2)) --timeout 900 || status=1
echo "== sanitized build: unit tests and soak"
xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 900 -LE script || status=1
exit $status
