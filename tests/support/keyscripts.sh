# Key scripts that the script tests share, for the real game and the headless runner alike.

# Enter, then the crocodile swims up and down the river for good, each leg the given number
# of ticks, the first in the given direction.
sweep_script() {
  local leg=$1 key=$2 other tick
  other=$([ "$key" = up ] && echo down || echo up)
  printf '5 down return\n6 up return\n'
  for ((tick = 7; tick < 3000; tick += 2 * leg)); do
    printf '%d down %s\n%d up %s\n' "$tick" "$key" "$((tick + leg))" "$key"
    printf '%d down %s\n%d up %s\n' "$((tick + leg))" "$other" "$((tick + 2 * leg))" "$other"
  done
}
