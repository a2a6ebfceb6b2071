# ./play.sh, ./test.sh and scripts/bench.sh each set every option of the build on every
# configure, and play.sh builds in a folder of its own: whichever ran before, a test run builds
# the tests from the current sources and never runs old test programs left in a folder that
# another script configured without them.
set -u
root="${ZATHROWE_SOURCE_DIR:?}"
fail() {
  echo "build_scripts: $*" >&2
  exit 1
}
options=$(sed -n 's/^option(\(ZATHROWE_[A-Z_]*\) .*/\1/p' "$root/CMakeLists.txt")
[ -n "$options" ] || fail "no options found in CMakeLists.txt"

# The configure commands of a script, each joined from its continued lines.
configure_lines() {
  sed -e ':a' -e '/\\$/{N; s/\\\n//; ba' -e '}' "$1" | grep -E '^\s*cmake -S '
}
folder_of() { sed -n 's/.*-B \([^ ]*\).*/\1/p'; }

for script in play.sh test.sh scripts/bench.sh; do
  lines=$(configure_lines "$root/$script")
  [ -n "$lines" ] || fail "$script configures no build"
  while IFS= read -r line; do
    for option in $options; do
      [[ "$line" == *"-D$option="* ]] || fail "$script leaves $option as the folder had it: $line"
    done
  done <<<"$lines"
done
play_folder=$(configure_lines "$root/play.sh" | folder_of)
for script in test.sh scripts/bench.sh; do
  configure_lines "$root/$script" | folder_of | grep -qx "$play_folder" &&
    fail "play.sh shares its build folder $play_folder with $script"
done
echo "build_scripts: ok"
