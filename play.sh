#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root, where data/
# lives; any arguments go to the game (see --help). The game is built in a folder of its own,
# with every option set, so that it never changes what ./test.sh builds and runs. Each step that
# has work to do says so on one line (the build's percentage kept up to date on it on a
# terminal); a relaunch with nothing to build says nothing. A failed step shows its own output.
set -euo pipefail
cd "$(dirname "$0")"
log=$(mktemp)
trap 'rm -f "$log"' EXIT

fail_with_log() {
  echo "play: $1 failed:" >&2
  cat "$log" >&2
  exit 1
}

scripts/setup.sh game
if [ ! -f build-play/CMakeCache.txt ]; then
  echo "play: configuring the build in build-play" >&2
fi
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DZATHROWE_TESTS=OFF -DZATHROWE_BENCH=OFF \
  -DZATHROWE_SANITIZE=OFF -DZATHROWE_FUZZ=OFF -DZATHROWE_WERROR=OFF >"$log" 2>&1 ||
  fail_with_log "configuring"

# The build's own lines go to the log; the step's one line shows how far it is.
show_build_progress() {
  local line percent shown=""
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    [[ "$line" =~ ^\[\ *([0-9]+)%\]\ Building ]] || continue
    percent=${BASH_REMATCH[1]}
    if [ -z "$shown" ]; then
      [ -t 2 ] || echo "play: building the game (the first build takes a few minutes)" >&2
      shown=yes
    fi
    [ -t 2 ] && printf '\rplay: building the game (the first build takes a few minutes): %s%%' \
      "$percent" >&2
  done
  if [ -n "$shown" ] && [ -t 2 ]; then
    printf '\n' >&2
  fi
  return 0
}
: >"$log"
# pipefail: the build's own status decides.
cmake --build build-play --target zathrowe -j "$(nproc)" 2>&1 | show_build_progress ||
  fail_with_log "building"
exec build-play/zathrowe "$@"
