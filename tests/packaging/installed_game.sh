# The installed game as a desktop starts it: from / with a home of its own, it finds its data
# through its own place and opens its window on the title screen, with the game's icon; moved
# with its whole prefix to another folder, it still does; and it writes nothing into the
# folder it was started from.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/packaging.sh"

work=$(mktemp -d) || fail "no temporary folder"
trap '[ -n "$game_pid" ] && kill $game_pid 2>/dev/null; rm -rf "$work"' EXIT
install_build "$work/stage" /usr/local || fail "cmake --install failed"
mkdir "$work/home"
root_before=$(ls -A /)
wm_class=$(sed -n 's/^StartupWMClass=//p' "$ZATHROWE_SOURCE_DIR/packaging/zathrowe.desktop.in")

# Starts the installed program, checks the title screen, the icon and the window class, and
# quits with Escape.
see_title_and_quit() {
  local program=$1 where=$2
  start_installed_game "$program" "$work/home"
  # A loaded machine may take a while to draw the first frame.
  wait_until 15 window_shows_title "$work/title.png" || fail "$where: no title screen"
  window_icon_is "$game_window" "$ZATHROWE_SOURCE_DIR/packaging/icons/48x48/zathrowe.png" ||
    fail "$where: the window's icon is not packaging/icons/48x48/zathrowe.png"
  # A desktop ties the window to its entry by this class (StartupWMClass).
  xprop -id "$game_window" WM_CLASS | grep -q "\"$wm_class\"" || fail "$where: the window's class is not $wm_class"
  keys Escape
  wait_for_exit
  [ "$game_status" -eq 0 ] || fail "$where: Escape on the title ended with $game_status"
  game_window=""
}

see_title_and_quit "$work/stage/usr/local/bin/zathrowe" "installed in /usr/local"

mkdir -p "$work/elsewhere"
mv "$work/stage/usr/local" "$work/elsewhere/prefix" || fail "cannot move the installation"
see_title_and_quit "$work/elsewhere/prefix/bin/zathrowe" "moved to another folder"

[ "$(ls -A /)" = "$root_before" ] || fail "the game wrote into /: $(diff <(echo "$root_before") <(ls -A /) | grep '^>')"
stray=$(cd "$work/home" && find . -mindepth 1 ! -path './.local*' ! -path './.config*')
[ -z "$stray" ] || fail "the game wrote outside its XDG folders in the home: $stray"
echo "installed_game: ok"
