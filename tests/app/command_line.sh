# The command line, with no display: --help and --version answer and exit 0 before anything
# else happens, --help naming each action at the start of a line of its own with its default
# keys, and no line wider than a terminal; an unknown option or a missing
# value says so on one line of standard error, points to --help and exits 2.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
game="${ZATHROWE_BINARY_DIR:?}/zathrowe"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the game in an empty folder (no data: nothing past the command line could succeed).
run() {
  out=$(cd "$work" && env -u DISPLAY HOME="$work" "$game" "$@" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
}

run --version
[ "$status" -eq 0 ] && [ "$out" = "zathrowe 0.9" ] && [ -z "$err" ] || fail "--version: $status '$out' '$err'"
run --help
[ "$status" -eq 0 ] && [ -z "$err" ] || fail "--help: status $status, stderr '$err'"
for option in --data-dir --scores --nosound --fullscreen --window --replay --verify-replay --record --record-over \
  --help --version; do
  echo "$out" | grep -q -- "$option" || fail "--help does not mention $option"
done
echo "$out" | head -n 1 | grep -q '^Usage: zathrowe' || fail "--help does not start with the usage"
for action in "up  *up" "dive  *right ctrl, space; pad a" "volume down  *-, \\[-\\]" "volume up" controls; do
  echo "$out" | grep -q "^  $action" || fail "--help does not list the action '$action' on a line"
done
wide=$(echo "$out" | awk 'length > 80')
[ -z "$wide" ] || fail "--help has lines wider than 80 columns: $wide"
options_column=$(echo "$out" | grep -- '^  --data-dir' | sed 's/read.*//' | wc -c)
actions_column=$(echo "$out" | grep '^  dive  ' | sed 's/right ctrl.*//' | wc -c)
[ "$options_column" -eq "$actions_column" ] || fail "--help: options and actions in different columns"


while IFS='|' read -r what args message; do
  # shellcheck disable=SC2086
  run $args
  [ "$status" -eq 2 ] || fail "$what: status $status, expected 2"
  [ -z "$out" ] || fail "$what: printed '$out' on standard output"
  [ "$(echo "$err" | head -n 1)" = "zathrowe: $message" ] || fail "$what: said '$(echo "$err" | head -n 1)'"
  [ "$(echo "$err" | sed -n 2p)" = "Try 'zathrowe --help' for the options." ] ||
    fail "$what: no pointer to --help"
  [ "$(echo "$err" | wc -l)" -eq 2 ] || fail "$what: said more than the fault and the pointer: $err"
done <<'TABLE'
an unknown option|--fast|unknown option --fast
a stray word|play|unknown option play
a missing folder|--data-dir|option --data-dir needs a value
a missing file|--scores|option --scores needs a value
TABLE
run --scores ""
[ "$status" -eq 2 ] && [ "$(echo "$err" | head -n 1)" = "zathrowe: option --scores needs a value" ] ||
  fail "an empty file name: status $status, said '$err'"
[ -z "$(ls -A "$work" | grep -v '^err$')" ] || fail "the runs left files behind: $(ls -A "$work")"

# --record leaves a file that holds no replay alone, before anything else is touched.
printf 'my notes\n' >"$work/notes.txt"
run --record notes.txt
[ "$status" -eq 1 ] || fail "--record over a text file: status $status"
[ "$(cat "$work/notes.txt")" = "my notes" ] || fail "--record changed the text file"
echo "$err" | grep -q -- "notes.txt: holds no replay; --record-over FILE replaces it" ||
  fail "--record over a text file said '$err'"
rm "$work/notes.txt"
echo "command_line: ok"
