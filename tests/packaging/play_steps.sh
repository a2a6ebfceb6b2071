# ./play.sh as a player sees it, with the build tools stood in for: the first launch says each
# step on one line, a relaunch with nothing to build says nothing, and a failed build shows the
# build's own words. The game itself starts with the arguments given.
set -u
root="${ZATHROWE_SOURCE_DIR:?}"
fail() {
  echo "play_steps: $*" >&2
  exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$root/play.sh" "$work/tree/play.sh"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/setup.sh"
chmod +x "$work/tree/scripts/setup.sh"
# A cmake that configures by making the cache, and builds by printing what make prints: the
# objects and the link the first time, "Built target" alone once built, an error when asked to.
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
if [ "$1" = "-S" ]; then
  mkdir -p build-play && echo "-- Configuring done" && touch build-play/CMakeCache.txt
  exit 0
fi
if [ -f ../fail-build ]; then
  echo "[ 50%] Building CXX object CMakeFiles/zathrowe_game.dir/src/game/tick.cpp.o"
  echo "tick.cpp:1:1: error: boom"
  exit 2
fi
if [ ! -f build-play/zathrowe ]; then
  echo "[  3%] Building CXX object CMakeFiles/zathrowe_game.dir/src/game/flow.cpp.o"
  echo "[ 51%] Building CXX object CMakeFiles/zathrowe_app.dir/src/app/main.cpp.o"
  echo "[100%] Linking CXX executable zathrowe"
  printf '#!/bin/sh\necho "the game with $*"\n' >build-play/zathrowe
  chmod +x build-play/zathrowe
fi
echo "[ 20%] Built target zathrowe_game"
echo "[100%] Built target zathrowe"
STUB
chmod +x "$work/bin/cmake"

play() { (cd "$work/tree" && PATH="$work/bin:$PATH" bash ./play.sh "$@" >"$work/out" 2>"$work/err"); }

play --window || fail "first launch: status $?: $(cat "$work/err")"
[ "$(cat "$work/out")" = "the game with --window" ] || fail "first launch ran: $(cat "$work/out")"
expected="play: configuring the build in build-play
play: building the game (the first build takes a few minutes)"
[ "$(cat "$work/err")" = "$expected" ] || fail "first launch said: $(cat "$work/err")"

play || fail "relaunch: status $?"
[ -s "$work/err" ] && fail "a relaunch with nothing to build said: $(cat "$work/err")"
[ "$(cat "$work/out")" = "the game with " ] || fail "relaunch ran: $(cat "$work/out")"

touch "$work/fail-build"
play && fail "a failed build started the game"
grep -q "^play: building failed:" "$work/err" || fail "a failed build said: $(cat "$work/err")"
grep -q "error: boom" "$work/err" || fail "a failed build hid the compiler's words: $(cat "$work/err")"
grep -q "the game" "$work/out" && fail "a failed build started the game"
echo "play_steps: ok"
