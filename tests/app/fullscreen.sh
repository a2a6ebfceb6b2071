# F11 between the window and fullscreen, --fullscreen and --window, the remembered choice and a
# resized window: in each the title keeps its proportions, centred between black bars. Runs
# openbox, as SDL's fullscreen changes nothing on an X server without a window manager.
set -u

# A 16:9 screen rather than the usual 4:3 one, so that fullscreen has bars to show beside the
# picture; fullscreen_tall.sh runs the same on a 5:4 screen, with bars above and below.
x_screen=${fullscreen_screen:-1280x720}x24
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder

screen_width=${x_screen%%x*}
screen_height=${x_screen#*x}
screen_height=${screen_height%%x*}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
wait_until 10 wm_running || fail "openbox did not start"

# The game window's size and place on the screen: WxH+X+Y.
window_geometry() {
  xwininfo -id "$game_window" |
    awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2}
         END{print w "x" h "+" x "+" y}'
}
covers_screen() { [ "$(window_geometry)" = "${screen_width}x${screen_height}+0+0" ]; }
window_size_is() { [ "$(window_geometry | cut -d+ -f1)" = "$1" ]; }
away_from_corner() { read -r _ x y <<<"$(window_geometry | tr + ' ')" && [ "$x" -gt 100 ] && [ "$y" -gt 50 ]; }
# The window has the size and, within the few pixels a window manager's frame may shift it, the
# place of a geometry WxH+X+Y.
back_at() {
  awk -v a="$(window_geometry)" -v b="$1" 'BEGIN { split(a, n, /[x+]/); split(b, o, /[x+]/)
    if (n[1] != o[1] || n[2] != o[2]) exit 1
    for (i = 3; i <= 4; i++) if (n[i] - o[i] > 4 || o[i] - n[i] > 4) exit 1 }'
}

# Bounding box "W H X Y" of the pixels of a shot that are not black, or that are near the
# given colour: the picture in its bars, or the gold name on the title.
box_of_lit() {
  convert "$1" -bordercolor black -border 1 -fuzz 2% -trim -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info:
}
# The name lies in the top band of the title's panel; only that band is searched, since the river
# flowing outside the panel may carry a stone of a like colour.
box_of_gold() { # SHOT, then the picture's box W H X Y
  local bw=$(($2 * 3 / 5)) bh=$(($3 * 3 / 10)) bx=$(($4 + $2 / 5)) by=$(($5 + $3 / 20))
  convert "$1" -crop "${bw}x${bh}+${bx}+${by}" +repage -fuzz 12% -fill black +opaque 'rgb(255,214,77)' \
    -bordercolor black -border 1 -trim -format "%w %h %[fx:page.x-1+$bx] %[fx:page.y-1+$by]" info:
}
# Brightest channel value in a region W H X Y of a shot: 0 where it is all black.
region_max() { convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -format '%[max]' info:; }

# The gold name's box as shares of the picture's box: the same on every screen when the picture
# keeps its proportions.
gold_in_picture() {
  local pw ph px py gw gh gx gy
  read -r pw ph px py <<<"$(box_of_lit "$1")"
  read -r gw gh gx gy <<<"$(box_of_gold "$1" "$pw" "$ph" "$px" "$py")"
  awk -v pw="$pw" -v ph="$ph" -v px="$px" -v py="$py" -v gw="$gw" -v gh="$gh" -v gx="$gx" -v gy="$gy" \
    'BEGIN { printf "%.4f %.4f %.4f %.4f\n", (gx - px) / pw, (gy - py) / ph, gw / pw, gh / ph }'
}

# The picture's box "W H X Y" in a WxH window: the largest 4:3 box, centred.
picture_box() {
  local width=$1 height=$2
  if [ $((width * 3)) -gt $((height * 4)) ]; then
    echo "$((height * 4 / 3)) $height $(((width - height * 4 / 3) / 2)) 0"
  else
    echo "$width $((width * 3 / 4)) 0 $(((height - width * 3 / 4) / 2))"
  fi
}
boxes_match() {
  awk -v a="$1" -v b="$2" 'BEGIN { split(a, p); split(b, e)
    for (i = 1; i <= 4; i++) if (p[i] - e[i] > 1 || e[i] - p[i] > 1) exit 1 }'
}

# Shoots the window (or with "root" the whole screen) until the shot shows the picture in the
# box a WxH window gives it, for up to ten seconds: right after a switch, or at start-up, the
# game may not have drawn at the new size yet. expect_letterboxed then says what is wrong.
shoot_letterboxed() {
  local shot=$1 width=$2 height=$3 source=${4:-window}
  for _ in $(seq 1 50); do
    if [ "$source" = root ]; then
      timeout 20 import -quality 10 -window root "$shot" 2>/dev/null || fail "no screenshot"
    else
      shoot "$shot"
    fi
    boxes_match "$(box_of_lit "$shot")" "$(picture_box "$width" "$height")" && return 0
    sleep 0.2
  done
}

# Checks a shot of a WxH window: the picture is the largest centred 4:3 box (within a pixel),
# the rest black, and the title's name sits where it sat in the start window.
expect_letterboxed() {
  local shot=$1 width=$2 height=$3 what=$4 pw ph px py ew eh ex ey
  read -r ew eh ex ey <<<"$(picture_box "$width" "$height")"
  read -r pw ph px py <<<"$(box_of_lit "$shot")"
  boxes_match "$pw $ph $px $py" "$ew $eh $ex $ey" ||
    fail "$what: the picture is ${pw}x${ph}+${px}+${py}, not ${ew}x${eh}+${ex}+${ey}"
  [ "$ex" -eq 0 ] || {
    [ "$(region_max "$shot" $((ex - 1)) "$height" 0 0)" = 0 ] || fail "$what: the left bar is not black"
    [ "$(region_max "$shot" $((ex - 1)) "$height" $((ex + ew + 1)) 0)" = 0 ] || fail "$what: the right bar is not black"
  }
  [ "$ey" -eq 0 ] || {
    [ "$(region_max "$shot" "$width" $((ey - 1)) 0 0)" = 0 ] || fail "$what: the top bar is not black"
    [ "$(region_max "$shot" "$width" $((ey - 1)) 0 $((ey + eh + 1)))" = 0 ] || fail "$what: the bottom bar is not black"
  }
  local gold
  gold=$(gold_in_picture "$shot")
  awk -v a="$gold" -v b="$start_gold" 'BEGIN {
    split(a, g); split(b, s)
    for (i = 1; i <= 4; i++) if (g[i] - s[i] > 0.01 || s[i] - g[i] > 0.01) exit 1 }' ||
    fail "$what: the name sits at $gold of the picture, in the start window at $start_gold"
  note "$what: picture ${pw}x${ph}+${px}+${py}, name at $gold"
}

shoot_screen() { timeout 20 import -quality 10 -window root "$1" 2>/dev/null || fail "no screenshot"; }

start_game
wait_until 10 window_size_is 800x600 || fail "the start window is $(window_geometry)"
shoot_letterboxed "$test_dir/start.png" 800 600
read -r width height _ _ <<<"$(box_of_lit "$test_dir/start.png")"
[ "$width $height" = "800 600" ] || fail "the start window's picture is ${width}x${height}, not 800x600"
start_gold=$(gold_in_picture "$test_dir/start.png")
read -r _ _ gold_width gold_height <<<"$start_gold"
at_least "$gold_width" 0.2 || fail "no gold name on the title ($start_gold)"

# Away from the corner where a window manager puts a new window, so that F11's way back has a
# place of the player's own to return to.
xdotool windowmove --sync "$game_window" 230 90
wait_until 10 away_from_corner || fail "xdotool windowmove left the window at $(window_geometry)"
start_place=$(window_geometry)

keys F11
wait_until 10 covers_screen || fail "after F11 the window is $(window_geometry), not the whole screen"
shoot_letterboxed "$test_dir/full.png" $screen_width $screen_height root
expect_letterboxed "$test_dir/full.png" $screen_width $screen_height "fullscreen"

keys F11
wait_until 10 window_size_is 800x600 || fail "after a second F11 the window is $(window_geometry)"
shoot_letterboxed "$test_dir/back.png" 800 600
expect_letterboxed "$test_dir/back.png" 800 600 "back in the window"
wait_until 10 back_at "$start_place" || fail "after a second F11 the window is at $(window_geometry), not $start_place"
note "back in the window at $(window_geometry), left at $start_place"

for size in "1000 500" "600 700"; do
  read -r width height <<<"$size"
  xdotool windowsize --sync "$game_window" "$width" "$height"
  wait_until 10 window_size_is "${width}x${height}" || fail "resized to $size, the window is $(window_geometry)"
  shoot_letterboxed "$test_dir/resized.png" "$width" "$height"
  expect_letterboxed "$test_dir/resized.png" "$width" "$height" "resized to ${width}x${height}"
done

# The choice made with F11 holds at the next start; the command line overrides it for a run.
keys F11
wait_until 10 covers_screen || fail "F11 from a resized window did not go fullscreen"
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape in fullscreen ended the game with $game_status"
start_game
wait_until 10 covers_screen || fail "fullscreen was not remembered: the window is $(window_geometry)"
keys Escape
wait_for_exit

set_game_command "$game_binary" --window
launch_game "${game_command[@]}"
wait_until 10 window_size_is 800x600 || fail "--window opened $(window_geometry)"
keys F11 F11 Escape
wait_for_exit
start_game
wait_until 10 window_size_is 800x600 || fail "the window was not remembered: $(window_geometry)"
keys Escape
wait_for_exit

set_game_command "$game_binary" --fullscreen
launch_game "${game_command[@]}"
wait_until 10 covers_screen || fail "--fullscreen opened $(window_geometry)"
shoot_letterboxed "$test_dir/option.png" $screen_width $screen_height root
expect_letterboxed "$test_dir/option.png" $screen_width $screen_height "--fullscreen"

# A game in progress goes on through F11: the switch is no looking away.
expect_running() {
  local changed
  shoot_screen "$test_dir/run1.png"
  sleep 0.5
  shoot_screen "$test_dir/run2.png"
  changed=$(compare -metric AE "$test_dir/run1.png" "$test_dir/run2.png" null: 2>&1)
  # ImageMagick writes a count past a million as 1.2e+06, which only awk compares.
  at_least "${changed%% *}" 1001 || fail "$1: the game stands still ($changed pixels changed)"
}
keys Return
expect_running "a game in fullscreen"
keys F11
wait_until 10 window_size_is 800x600 || fail "F11 in a game left the window at $(window_geometry)"
wait_until 10 screen_shows_play || fail "no game in progress in the window"
expect_running "a game after F11"
keys F11
wait_until 10 covers_screen || fail "F11 in a game did not go fullscreen"
expect_running "a game after a second F11"
keys Escape Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape after --fullscreen ended the game with $game_status"

kill "$wm_pid" 2>/dev/null
echo "fullscreen: ok"
