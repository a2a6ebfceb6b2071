# The reference replays in tests/replays play to their recorded ends through the real game's
# --verify-replay: a change that alters how a game goes fails here until RulesVersion is bumped
# and the replays are recorded again on purpose (scripts/record-replays.sh).
set -u
source_dir="${ZATHROWE_SOURCE_DIR:?}"
game="${ZATHROWE_BINARY_DIR:?}/zathrowe"
cd "$source_dir/tests/replays" || exit 1
status=0
while read -r line; do
  file=${line%%:*}
  got=$(env -i PATH="$PATH" HOME=/nonexistent "$game" --verify-replay "$file" 2>&1)
  code=$?
  if [ "$code" -ne 0 ] || [ "$got" != "$line" ]; then
    echo "FAIL: $file: status $code, said: $got; expected: $line" >&2
    status=1
  fi
done <expected.txt
[ "$(wc -l <expected.txt)" -ge 3 ] || { echo "FAIL: fewer than three reference replays" >&2; status=1; }
exit $status
