# Runs the zathrowe-png tool on PngSuite pictures and checks its output, files and failures.
set -u

tool="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-png"
suite="${ZATHROWE_SOURCE_DIR:?}/tests/png/pngsuite/basic"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[ -x "$tool" ] || { echo "FAIL: $tool is not built" >&2; exit 1; }

# run MODE IN OUT: sets status, out (standard output) and err (standard error).
run() {
  "$tool" "$@" >"$work/stdout" 2>"$work/stderr"
  status=$?
  out=$(cat "$work/stdout")
  err=$(cat "$work/stderr")
}

expect_success() { # MODE FILE WORD CHANNEL-TYPE
  local mode=$1 name=$2 word=$3 type=$4 target="$work/$2-$1.png"
  run "$mode" "$suite/$name" "$target"
  [ "$status" -eq 0 ] || fail "mode $mode $name: exit $status ($err)"
  [ "$out" = "$word" ] || fail "mode $mode $name: printed '$out', wanted '$word'"
  [ -z "$err" ] || fail "mode $mode $name: unexpected message '$err'"
  local seen
  seen=$(identify -format '%w %h %[channels]' "$target" 2>/dev/null)
  [ "$seen" = "32 32 $type" ] || fail "mode $mode $name: wrote '$seen', wanted '32 32 $type'"
}

expect_failure() { # DESCRIPTION ARGS...
  local what=$1
  shift
  run "$@"
  [ "$status" -eq 1 ] || fail "$what: exit $status, wanted 1"
  [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$what: message is not one line: '$err'"
  case "$err" in
    "zathrowe-png: "*) ;;
    *) fail "$what: message '$err' does not name the tool" ;;
  esac
}

expect_success 4 basn6a08.png 1 srgba
expect_success 3 basn0g08.png 3 srgb
expect_success 0 basn0g04.png 1 gray
expect_success 1 basn2c08.png 3 gray
expect_success 9 basn3p04.png 1 gray
expect_success 0 basn3p08.png 1 srgb

# A written file read back in the same mode gives the same file again.
run 4 "$work/basn6a08.png-4.png" "$work/again.png"
[ "$status" -eq 0 ] && cmp -s "$work/basn6a08.png-4.png" "$work/again.png" ||
  fail "rewriting a written file changed it"

expect_failure "16-bit picture" 0 "$suite/basn0g16.png" "$work/sixteen.png"
[ -e "$work/sixteen.png" ] && fail "a failed read still wrote its target"
[ -z "$out" ] || fail "a failed read printed '$out'"
expect_failure "unknown mode" 2 "$suite/basn6a08.png" "$work/mode2.png"
expect_failure "missing input" 4 "$work/absent.png" "$work/absent-out.png"
expect_failure "unwritable target" 4 "$suite/basn6a08.png" "$work/no/such/folder.png"
[ "$out" = 1 ] || fail "the read result was not printed before the failed write"
expect_failure "mode not a number" four "$suite/basn6a08.png" "$work/x.png"
expect_failure "too few arguments" 4 "$suite/basn6a08.png"

[ "$failures" -eq 0 ] || exit 1
echo "zathrowe-png: all checks passed"
