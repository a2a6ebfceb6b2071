# The controls screen with real keys: dive rebound to x is saved at once as "dive = x", x then
# dives in a game and Right Ctrl no longer does; a key taken from another action is swapped with
# it and both rows are marked; the reset line puts every default back. The screen's lettering
# and the title's key panel are checked on screenshots.
set -u
. "${ZATHROWE_SOURCE_DIR:?}/tests/support/x11.sh"
make_game_folder
game_speed=1
settings_file="$game_dir/home/.config/zathrowe/settings"
cues="$test_dir/cues.log"
game_log="$test_dir/game.log"
printf '' >"$test_dir/empty.keys"
actions="$test_dir/actions.txt"
set_game_command ZATHROWE_TEST_SEED=5 ZATHROWE_TEST_SCRIPT="$test_dir/empty.keys" \
  ZATHROWE_TEST_LOG="$game_log" ZATHROWE_TEST_CUES="$cues" ZATHROWE_TEST_ACTIONS="$actions" \
  "$scripted_binary"
launch_game "${game_command[@]}"

# Lettering is yellow, white for the row under the cursor, green for rows a choice changed. The
# cursor is a blue band across its row; a changed row has a green stripe at the left edge.
lettering='((r>0.75 && g>0.75 && b<0.35) || (r>0.9 && g>0.9 && b>0.9) || (r<0.45 && g>0.75 && b<0.6)) ? 1 : 0'
green='(r<0.45 && g>0.75 && b<0.6) ? 1 : 0'
band='(b>0.3 && b-r>0.15) ? 1 : 0'
# The screen's rows are the actions in the order of their table, which the game wrote out, and
# the reset line and the sharing line after them.
action_row() { awk -v name="$1" '$0 == name { print NR - 1; found = 1 } END { exit !found }' "$actions"; }
reset_row() { wc -l <"$actions"; }
# Presses Down to go from one row to another below it.
down_from_to() { local n; for ((n = $1; n < $2; ++n)); do keys Down; done; }
# The rows stand closer the more there are, so where they are is found on the screen: the action
# column's capitals, all of one height, lit in runs of pixel rows, the heading's run first; a
# row's lettering runs 17 pixels high from the top of its run. The keys column from x = 216.
find_rows() {
  mapfile -t line_tops < <(convert "$1" -crop "180x600+28+0" +repage -fx "$lettering" \
    -scale '1x600!' -threshold 0 -depth 8 txt:- |
    awk -F'[,: ]+' 'NR > 1 { lit = $0 ~ /#FFFFFF|gray\(255\)|white/
      if (lit && !was) print $2; was = lit }')
  [ "${#line_tops[@]}" -ge $(($(reset_row) + 2)) ] || fail "found ${#line_tops[@]} lettered lines, not a heading, $(reset_row) actions and the reset line"
}
row_top() { echo "${line_tops[$(($1 + 1))]}"; }
# How far right the lettering of the keys column of row R reaches, in pixels from its start.
keys_reach() {
  local box
  box=$(convert "$1" -crop "400x17+216+$(row_top "$2")" +repage -fx "$lettering" -trim -format '%@' info: 2>/dev/null)
  case $box in 0x0*|"") echo 0 ;; *) echo $((${box%%x*} + $(echo "$box" | sed -E 's/^[0-9]+x[0-9]+\+([0-9]+)\+.*/\1/'))) ;; esac
}
marked() { at_least "$(region_share "$1" 4 12 9 $(($(row_top "$2") + 3)) "$green")" 0.5; }
# Between the keys and the pad columns, where no row of the game's own table has lettering.
cursor_on() { at_least "$(region_share "$1" 60 12 480 $(($(row_top "$2") + 3)) "$band")" 0.5; }
settings_hold() { grep -qxF "$1" "$settings_file" 2>/dev/null; }
dives_heard() { awk '$2 == 4' "$cues" 2>/dev/null | wc -l; } # 4: the dive's cue
dive_heard() { [ "$(dives_heard)" -ge 1 ]; }
controls_part_gone() { ! grep -q '^\[controls\]' "$settings_file"; }
# The title's key panel letters the keys in force on light key caps, start's (Return) first.
enter_cap_shown() { at_least "$(bright_share "$1" 70 20 335 345)" 0.3; }

title_shown() { shoot "$test_dir/title.png" && at_least "$(region_share "$test_dir/title.png" 400 60 200 100 "$yellow")" 0.1; }
wait_until 20 title_shown || fail "no title"
enter_cap_shown "$test_dir/title.png" || fail "the title's key panel is not shown while nothing is rebound"
# The panel's controls line: its C cap, a light key cap, where every line's caps end.
at_least "$(bright_share "$test_dir/title.png" 18 18 392 472)" 0.3 ||
  fail "the title's key panel does not show the controls key"

keys c
wait_for_state controls 10
sleep 0.3
shoot "$test_dir/controls.png"
find_rows "$test_dir/controls.png"
dive=$(action_row dive) && pause=$(action_row pause) && controls=$(action_row controls) ||
  fail "the game names no dive, pause or controls action: $(cat "$actions")"
reach=$(keys_reach "$test_dir/controls.png" "$dive")
[ "$reach" -gt 150 ] || fail "dive's row shows ${reach} pixels of keys, not right ctrl and space"
reach=$(keys_reach "$test_dir/controls.png" "$controls")
[ "$reach" -gt 5 ] && [ "$reach" -le 14 ] || fail "the controls row shows ${reach} pixels of keys, not c"
cursor_on "$test_dir/controls.png" 0 || fail "no cursor on the first row"
cursor_on "$test_dir/controls.png" 1 && fail "the cursor's band is on the second row too"
marked "$test_dir/controls.png" 0 && fail "the cursor is marked as a changed row"
# Down, left, right and pause are both the action's name and its key's: the key column letters
# SDL's key name exactly as the action column letters the name, glyph for glyph (the lettering's
# pixels compared, not the river behind them).
for name in down left right pause; do
  row=$(action_row "$name") || fail "the game names no $name action"

  convert "$test_dir/controls.png" -crop "64x17+28+$(row_top $row)" +repage -fx "$lettering" "$test_dir/name.png"
  convert "$test_dir/controls.png" -crop "64x17+216+$(row_top $row)" +repage -fx "$lettering" "$test_dir/key.png"
  same=$(compare -metric AE "$test_dir/name.png" "$test_dir/key.png" null: 2>&1)
  [ "${same%% *}" -lt 20 ] || fail "row $row's key is not lettered as its name ($same pixels differ)"
done

down_from_to 0 "$dive"
keys Return
sleep 0.3
shoot "$test_dir/capture.png"
[ "$(keys_reach "$test_dir/capture.png" "$dive")" -gt 240 ] || fail "no word that a key is awaited"
keys x
wait_until 5 settings_hold "dive = x" || fail "the settings file does not hold dive = x:
$(cat "$settings_file" 2>/dev/null)"
sleep 0.3
shoot "$test_dir/bound.png"
reach=$(keys_reach "$test_dir/bound.png" "$dive")
[ "$reach" -gt 5 ] && [ "$reach" -le 14 ] || fail "dive's row shows ${reach} pixels of keys, not one letter"

keys Escape
wait_for_state title 10
sleep 0.3
shoot "$test_dir/title2.png"
enter_cap_shown "$test_dir/title2.png" || fail "the title's key panel lost the start key after dive was rebound"

keys Return
wait_for_state playing 10
# No dive runs yet, so a key that still dived would be heard.
keys Control_R space
sleep 1
[ "$(dives_heard)" -eq 0 ] || fail "Right Ctrl or Space still dive: $(dives_heard) dives heard"
keys x
wait_until 5 dive_heard || fail "x did not dive"

keys Escape
wait_for_state title 10
keys c
wait_for_state controls 10
# Pause takes x from dive; dive takes pause's keys in exchange.
down_from_to 0 "$pause"
keys Return x
wait_until 5 settings_hold "pause = x" || fail "no swap: $(cat "$settings_file")"
settings_hold "dive = pause, p" || fail "dive did not take pause's keys: $(cat "$settings_file")"
sleep 0.3
shoot "$test_dir/swapped.png"
at_least "$(region_share "$test_dir/swapped.png" 60 17 29 "$(row_top "$dive")" "$green")" 0.1 ||
  fail "the row that gave its key up is not marked"
marked "$test_dir/swapped.png" "$dive" && marked "$test_dir/swapped.png" "$pause" ||
  fail "the swapped rows are not both marked"
marked "$test_dir/swapped.png" "$((dive - 1))" && fail "a row the choice left alone is marked"
cursor_on "$test_dir/swapped.png" "$pause" || fail "no cursor band on the row just chosen"

down_from_to "$pause" "$(reset_row)" # past the last action to the reset line
keys Return
wait_until 5 controls_part_gone || fail "the reset left: $(cat "$settings_file")"
sleep 0.3
shoot "$test_dir/reset.png"
[ "$(keys_reach "$test_dir/reset.png" "$dive")" -gt 150 ] || fail "dive's row does not show its defaults after the reset"

keys Escape
wait_for_state title 10
sleep 0.3
shoot "$test_dir/title3.png"
enter_cap_shown "$test_dir/title3.png" || fail "the key panel did not come back with the defaults"
keys Escape
wait_for_exit
[ "$game_status" -eq 0 ] || fail "Escape on the title ended with $game_status"
echo "e2e_controls: ok"
