#!/usr/bin/env bash
# The source checks ./test.sh runs: `check.sh format` fails on any file that .clang-format would
# change; `check.sh tidy BUILD` runs clang-tidy (.clang-tidy) over src/ and tools/ with BUILD's
# compile_commands.json. Both name every file at fault.
set -euo pipefail
cd "$(dirname "$0")/.."

# The C and C++ files below the given folders; the browser tests' installed packages are
# others' sources, not ours.
sources() {
  find "$@" -name node_modules -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' -o -name '*.c' \) -print | sort
}

case "${1:-}" in
format)
  mapfile -t files < <(sources src tools tests bench)
  clang-format --dry-run --Werror "${files[@]}"
  ;;
tidy)
  build=${2:?usage: check.sh tidy BUILD}
  [ -f "$build/compile_commands.json" ] || { echo "check: no $build/compile_commands.json" >&2; exit 2; }
  # Only the files this build compiles: another platform's part is checked by its own build.
  mapfile -t files < <(sources src tools | grep '\.cpp$' |
    while read -r file; do grep -qF "\"$PWD/$file\"" "$build/compile_commands.json" && echo "$file"; done)
  # The compile commands are GCC's: clang leaves alone the warning options only GCC knows.
  printf '%s\n' "${files[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet \
    --extra-arg=-Wno-unknown-warning-option 2>/dev/null
  ;;
*)
  echo "usage: check.sh format | tidy BUILD" >&2
  exit 2
  ;;
esac
