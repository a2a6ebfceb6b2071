#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing Zathrowe need; does nothing
# when they are all there. Usage: scripts/setup.sh [game|test]   (default: test, which is a superset)
set -euo pipefail

game_packages=(build-essential cmake pkg-config libsdl1.2-compat-dev libgl-dev libx11-dev libxtst-dev
  libopenal-dev libvorbis-dev libpng-dev libgl1-mesa-dri)
# The world's score server: HTTP, JSON, its two databases and the hash of a replay's bytes.
game_packages+=(libcpp-httplib-dev nlohmann-json3-dev libsqlite3-dev libpq-dev libssl-dev)
# The game's own requests to a world score server, on the desktop.
game_packages+=(libcurl4-openssl-dev)
test_packages=(libgtest-dev libbenchmark-dev xvfb xauth xdotool x11-utils imagemagick sox ffmpeg
  clang libclang-rt-14-dev libfreetype-dev fonts-dejavu-core)
# The format check and the static analysis that ./test.sh runs before the tests.
test_packages+=(clang-format clang-tidy)
# Packaging: the validators of the installed desktop parts, and building and checking the .deb.
test_packages+=(desktop-file-utils appstream lintian mandoc dpkg-dev file)
# A window manager, so that fullscreen and the keyboard focus behave as on a desktop; the SDL 2
# library under sdl12-compat gives the gamepad test its virtual pad.
test_packages+=(openbox libsdl2-2.0-0)
# The game drawn natively on Wayland: a headless compositor, its screenshots and typed keys.
test_packages+=(sway grim wtype)
# The server's tests run against a real PostgreSQL of their own, as well as SQLite.
test_packages+=(postgresql-15 curl)

wanted=("${game_packages[@]}")
if [ "${1:-test}" = test ]; then
  wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
