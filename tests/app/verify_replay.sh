# zathrowe --verify-replay through the real program, with no display and no data: a good replay
# prints its one line and exits 0; every bad input prints one line on standard error and exits 1
# at once (a FIFO with no writer included), never a crash or a wait.
set -u
game="${ZATHROWE_BINARY_DIR:?}/zathrowe"
good="${ZATHROWE_SOURCE_DIR:?}/tests/replays/row.zrp"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# What it must print is what scripts/record-replays.sh found when it recorded the file.
recorded=$(grep '^row.zrp: ' "${ZATHROWE_SOURCE_DIR:?}/tests/replays/expected.txt")
out=$(env -u DISPLAY "$game" --verify-replay "$good" 2>"$work/err")
[ $? -eq 0 ] && [ "$out" = "$(dirname "$good")/$recorded" ] && [ ! -s "$work/err" ] ||
  fail "a good replay: '$out', '$(cat "$work/err")'"

size=$(stat -c %s "$good")
head -c $((size / 2)) "$good" >"$work/truncated.zrp"
{ head -c 30 "$good"; printf 'X'; tail -c +32 "$good"; } >"$work/header.zrp"
{ head -c 120 "$good"; printf 'X'; tail -c +122 "$good"; } >"$work/body.zrp"
{ head -c $((size - 10)) "$good"; printf 'X'; tail -c 9 "$good"; } >"$work/checks.zrp"
{ printf 'PNG'; tail -c +4 "$good"; } >"$work/magic.zrp"
truncate -s 100M "$work/large.zrp"
mkfifo "$work/fifo.zrp"
mkdir "$work/folder.zrp"

# file, start of what it must say
cases="truncated.zrp|truncated: $((size / 2)) of $size bytes
header.zrp|damaged: checksum mismatch
body.zrp|damaged: checksum mismatch
checks.zrp|damaged: checksum mismatch
magic.zrp|not a replay file (unknown format)
large.zrp|too large: 104857600 bytes
fifo.zrp|not a regular file but a FIFO
folder.zrp|not a regular file but a folder
missing.zrp|cannot read: no such file"
while IFS='|' read -r file said; do
  out=$(cd "$work" && env -u DISPLAY timeout 10 "$game" --verify-replay "$file" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  [ "$status" -eq 1 ] || fail "$file: status $status ($err)"
  [ -z "$out" ] || fail "$file: printed '$out' on standard output"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$file: not one line: $err"
  case "$err" in "zathrowe: $file: $said"*) ;; *) fail "$file: said '$err', not '$said'" ;; esac
done <<<"$cases"
echo "verify_replay: ok"
