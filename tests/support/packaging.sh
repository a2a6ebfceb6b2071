# Shell helpers for the packaging tests (sourced, not run): installing the build into a
# temporary folder, checking what desktops read from it, and looking at the installed game's
# window. Needs ImageMagick, desktop-file-validate, appstreamcli, mandoc and xprop.

# The sizes a hicolor theme folder of ours holds, one NxN folder each.
icon_sizes="16 32 48 64 128 256"

# Checks a folder of NxN/NAME.png icons: exactly the expected size folders, each picture as
# large as its folder says, with an alpha channel whose corners are clear and whose centre is
# opaque (a round picture on a transparent ground). Prints what is wrong and returns 1.
check_icon_folder() {
  local folder=$1 name=$2 size found expected problems=0
  expected=$(for size in $icon_sizes; do echo "${size}x${size}"; done | sort | tr '\n' ' ')
  found=$(ls "$folder" 2>/dev/null | sort | tr '\n' ' ')
  if [ "$found" != "$expected" ]; then
    echo "$folder holds [$found] instead of [$expected]"
    problems=1
  fi
  for size in $icon_sizes; do
    local file="$folder/${size}x${size}/$name"
    [ -f "$file" ] || { echo "no $file"; problems=1; continue; }
    local shape
    shape=$(identify -format '%m %wx%h %[channels]' "$file" 2>/dev/null)
    [ "$shape" = "PNG ${size}x${size} srgba" ] || { echo "$file is [$shape], not a ${size}x${size} PNG with alpha"; problems=1; continue; }
    local corner centre
    corner=$(convert "$file" -format '%[fx:p{0,0}.a]' info:)
    centre=$(convert "$file" -format "%[fx:p{$((size / 2)),$((size / 2))}.a]" info:)
    [ "$corner" = 0 ] || { echo "$file: corner alpha $corner, not clear"; problems=1; }
    [ "$centre" = 1 ] || { echo "$file: centre alpha $centre, not opaque"; problems=1; }
  done
  return $problems
}

# The application's id, the name of its desktop entry and metainfo (cmake/Install.cmake).
app_id=io.github.zathrowe.Zathrowe

# Installs the build into DESTDIR $1 with prefix $2 the way a user or a package would, printing
# cmake's messages only when it fails.
install_build() {
  local stage=$1 prefix=$2 log
  log=$(DESTDIR="$stage" cmake --install "${ZATHROWE_BINARY_DIR:?}" --prefix "$prefix" 2>&1) || {
    echo "$log"
    return 1
  }
}

# The files an installation must hold below its prefix, one a line, sorted: the program, the
# data files as data/ has them, and the desktop's parts. $1: bindir, $2: datadir, $3: the share
# root of desktop entries, metainfo, icons and manual pages, $4: the manual page's file name.
expected_install_files() {
  local bindir=$1 datadir=$2 share=$3 manual=$4 size file
  {
    echo "$bindir/zathrowe"
    echo "$bindir/zathrowe-server"
    echo "lib/systemd/system/zathrowe-server.service"
    for file in "${ZATHROWE_SOURCE_DIR:?}"/data/*; do echo "$datadir/zathrowe/$(basename "$file")"; done
    echo "$share/applications/$app_id.desktop"
    echo "$share/metainfo/$app_id.metainfo.xml"
    for size in $icon_sizes; do echo "$share/icons/hicolor/${size}x${size}/apps/zathrowe.png"; done
    echo "$share/man/man6/$manual"
    echo "$share/man/man6/${manual/zathrowe/zathrowe-server}"
  } | sort
}

# Checks the parts of an installed prefix that desktops read: the desktop entry and metainfo
# pass their validators and name each other, the program and the icon that are really there;
# the manual page passes mandoc's lint; every icon is the size its folder names. $1: the
# installed prefix, $2: bindir, $3: share root, $4: the manual page's file name.
check_desktop_parts() {
  local root=$1 bindir=$2 share=$3 manual=$4 desktop metainfo output problems=0
  desktop="$root/$share/applications/$app_id.desktop"
  metainfo="$root/$share/metainfo/$app_id.metainfo.xml"
  output=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$output" ] ||
    { echo "desktop-file-validate: $output"; problems=1; }
  output=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    { echo "appstreamcli validate: $output"; problems=1; }
  output=$(mandoc -Tlint "$root/$share/man/man6/$manual" 2>&1) && [ -z "$output" ] ||
    { echo "mandoc -Tlint: $output"; problems=1; }
  # The server's page names the game's, which a staged installation's man path does not reach.
  output=$(mandoc -Tlint -Wwarning "$root/$share/man/man6/${manual/zathrowe/zathrowe-server}" 2>&1) &&
    [ -z "$output" ] || { echo "mandoc -Tlint: $output"; problems=1; }
  local exec icon
  exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -x "$root/$bindir/$exec" ] || { echo "the desktop entry starts '$exec', which $bindir lacks"; problems=1; }
  [ "$(ls "$root/$share/icons/hicolor"/*/apps/"$icon".png 2>/dev/null | wc -l)" -eq "$(echo $icon_sizes | wc -w)" ] ||
    { echo "the desktop entry's icon '$icon' is not in every size"; problems=1; }
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    { echo "the metainfo does not launch $app_id.desktop"; problems=1; }
  grep -q "<binary>$exec</binary>" "$metainfo" || { echo "the metainfo does not provide $exec"; problems=1; }
  output=$(check_icon_folder "$root/$share/icons/hicolor" apps/zathrowe.png) || { echo "$output"; problems=1; }
  return $problems
}

# ---- the installed game under X (needs tests/support/x11.sh sourced first) -----------------

# Starts an installed program from / (where no data folder is) with the given home and none of
# the game's or XDG's variables, as a desktop's launcher would; waits for its window and sets
# game_pid, game_window.
start_installed_game() {
  local program=$1 home=$2
  (cd / && exec env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_DATA_DIRS -u ZATHROWE_DATA \
    -u ZATHROWE_SCORES HOME="$home" "$program") &
  game_pid=$!
  game_window=$(find_game_window "$window_caption") || fail "$program: no window captioned '$window_caption'"
  focus_window "$game_window"
}

# The title screen: the name in yellow letters across the top of the title picture.
title_shown() { at_least "$(region_share "$1" 400 60 200 100 "$yellow")" 0.1; }
# Whether the game window shows it now; the screenshot is kept in the given file.
window_shows_title() { shoot "$1" && title_shown "$1"; }

# The window's icon as X holds it (_NET_WM_ICON: width, height, then one ARGB value a pixel, rows
# top-down) against a PNG file's pixels; true when they are the same.
window_icon_is() {
  local window=$1 png=$2 shown expected
  shown=$(xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null |
    sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n')
  expected=$(identify -format '%w\n%h\n' "$png"
    convert "$png" -depth 8 rgba:- | od -An -v -tu1 -w4 |
      awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }')
  [ -n "$shown" ] && [ "$shown" = "$expected" ]
}
