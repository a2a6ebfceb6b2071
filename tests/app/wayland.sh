# The game drawn natively on Wayland, as most desktops now run: under sway's headless backend
# (no X server at all) it shows the title, paces its frames by the display's refresh through
# swap control, and quits on Escape. Skipped where sway, grim or wtype is missing.
set -u
for tool in sway grim wtype convert; do
  command -v "$tool" >/dev/null || { echo "wayland: no $tool here, skipped"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; [ -f "$work/sway.log" ] && tail -n 20 "$work/sway.log" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
sway_pid="" game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$sway_pid" ] && kill "$sway_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# sway refuses to run as root: the compositor and the game then run as nobody, who can read
# the build and the data but writes only in the test's folder.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
mkdir -p "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
[ ${#as_user[@]} -gt 0 ] && chown nobody "$work/runtime" "$work/home" && chmod 777 "$work"
printf 'xwayland disable\n' > "$work/sway.conf"
chmod 644 "$work/sway.conf"
session=(env -i PATH="$PATH" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime")

"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=1 \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway_pid=$!
socket=""
for _ in $(seq 1 100); do
  socket=$(cd "$work/runtime" && ls wayland-[0-9] 2>/dev/null | head -n 1)
  [ -n "$socket" ] && break
  kill -0 "$sway_pid" 2>/dev/null || fail "sway did not start"
  sleep 0.1
done
[ -n "$socket" ] || fail "sway opened no Wayland socket"
on_wayland=("${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY="$socket")

# No DISPLAY: the game cannot fall back to X.
"${on_wayland[@]}" SDL_VIDEODRIVER=wayland ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 \
  "${ZATHROWE_BINARY_DIR:?}/zathrowe" --fps --data-dir "${ZATHROWE_SOURCE_DIR:?}/data" \
  --scores "$work/home/scores" >"$work/game.out" 2>"$work/game.err" &
game_pid=$!
for _ in $(seq 1 100); do
  [ "$(grep -c ' fps$' "$work/game.out" 2>/dev/null)" -ge 4 ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended: $(cat "$work/game.err")"
  sleep 0.1
done

"${on_wayland[@]}" grim "$work/home/title.png" || fail "grim took no screenshot"
# The title's yellow lettering over the water.
yellow=$(convert "$work/home/title.png" -fx '(r>0.75 && g>0.6 && b<0.4) ? 1 : 0' -format '%[fx:mean]' info:)
awk -v y="$yellow" 'BEGIN { exit !(y > 0.005) }' || fail "no title on the screen ($yellow yellow)"

grep -q "frames drawn by the display's refresh" "$work/game.out" ||
  fail "frames not paced by the display: $(head -n 1 "$work/game.out")"
# Headless sway refreshes 60 times a second: swap control holds the game to that, however
# little a frame costs.
fastest=$(awk '/ fps$/ && NR > 2 { if ($1 > m) m = $1 } END { print m + 0 }' "$work/game.out")
awk -v f="$fastest" 'BEGIN { exit !(f > 0 && f < 66) }' || fail "frames faster than the display: $fastest fps"

# wtype's keyboard is new to the seat: the game is given it, and the key, only after a pause.
"${on_wayland[@]}" wtype -s 1000 -k Escape -s 1000 || fail "wtype could not type"
for _ in $(seq 1 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not quit on Escape"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with $status"
echo "wayland: ok (fastest second $fastest fps)"
