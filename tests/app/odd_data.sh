# Data files that are not what they should be, with no display: the game ends within seconds
# with status 1 and a message whose first line is the verdict and whose second names the file
# and its trouble. A FIFO or an endless device in a file's place must not hang it.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
game="${ZATHROWE_BINARY_DIR:?}/zathrowe"
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT

# A fresh copy of the shipped data, damaged by the given command run inside it.
damaged_copy() {
  rm -rf "$work/data"
  cp -r "${ZATHROWE_SOURCE_DIR:?}/data" "$work/data"
  chmod -R a+rX "$work/data"
  (cd "$work/data" && eval "$1")
}

change_byte() { printf 'x' | dd of="$1" bs=1 seek=100 conv=notrunc status=none; }

# Runs the game on the copy (as the given user, so that permissions bite even for root).
run_game() {
  local user=$1
  local as=()
  [ "$user" = nobody ] && as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  said=$(cd "$work" && env -u DISPLAY HOME="$work" timeout 10 "${as[@]}" "$game" --data-dir "$work/data" 2>&1 >/dev/null)
  status=$?
}

while IFS='|' read -r what user damage trouble; do
  damaged_copy "$damage"
  run_game "$user"
  [ "$status" -ne 124 ] || fail "$what: still running after 10 s"
  [ "$status" -eq 1 ] || fail "$what: status $status, expected 1 (said: $said)"
  expected="Game data corrupted
$work/data/$trouble"
  [ "$said" = "$expected" ] || fail "$what: said '$said', expected '$expected'"
done <<'TABLE'
a missing file|root|rm jungle.ogg|jungle.ogg: missing
a zero-byte file|root|: > croco.png|croco.png: wrong contents
one changed byte|root|change_byte water.png|water.png: wrong contents
a file nobody may read|nobody|chmod 000 heart.png|heart.png: unreadable: Permission denied
a FIFO in a picture's place|root|rm water.png && mkfifo water.png|water.png: not a regular file
a folder in a picture's place|root|rm title.png && mkdir title.png|title.png: not a regular file
a link to an endless device|root|rm az1.png && ln -s /dev/zero az1.png|az1.png: not a regular file
a file far too large|root|rm az2.png && truncate -s 64M az2.png|az2.png: far larger than any file of the game
TABLE
echo "odd_data: ok"
