# Where the game looks for its data, case by case, with no display: the option, then
# ZATHROWE_DATA, then the installed layout beside the program, then ./data. Every candidate
# folder here is empty, so the data check names the folder it chose in its message ("FOLDER/
# az1.png: missing"); when none exists the message lists every folder it looked in.
set -u
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The program in a prefix of its own, so that its installed data folder is ours to make.
prefix="$work/prefix"
mkdir -p "$prefix/bin"
cp "${ZATHROWE_BINARY_DIR:?}/zathrowe" "$prefix/bin/zathrowe"
installed="$prefix/bin/${ZATHROWE_DATA_FROM_PROGRAM:?}"
mkdir -p "$work/option" "$work/environment" "$work/cwd/data" "$work/bare"

# Runs the game from a folder with the given environment and arguments; sets status, said.
run() {
  local folder=$1; shift
  said=$(cd "$folder" && env -u DISPLAY -u ZATHROWE_DATA HOME="$work" "$@" 2>&1 >/dev/null)
  status=$?
}

check() { # what, expected status, expected message
  [ "$status" -eq "$2" ] || fail "$1: status $status, expected $2 (said: $said)"
  [ "$said" = "$3" ] || fail "$1: said '$said', expected '$3'"
}

mkdir -p "$installed"
run "$work/cwd" "$prefix/bin/zathrowe" --data-dir "$work/option"
check "the option comes first" 1 "Game data corrupted
$work/option/az1.png: missing"
run "$work/cwd" ZATHROWE_DATA="$work/environment" "$prefix/bin/zathrowe" --data-dir "$work/option"
check "the option beats the environment" 1 "Game data corrupted
$work/option/az1.png: missing"
run "$work/cwd" ZATHROWE_DATA="$work/environment" "$prefix/bin/zathrowe"
check "then the environment" 1 "Game data corrupted
$work/environment/az1.png: missing"
run "$work/cwd" "$prefix/bin/zathrowe"
check "then the installed layout" 1 "Game data corrupted
$prefix/bin/${ZATHROWE_DATA_FROM_PROGRAM}/az1.png: missing"
rmdir "$installed"
run "$work/cwd" "$prefix/bin/zathrowe"
check "then the working folder" 1 "Game data corrupted
./data/az1.png: missing"
run "$work/bare" "$prefix/bin/zathrowe"
check "none found" 1 "Game data not found
Looked in:
$prefix/bin/${ZATHROWE_DATA_FROM_PROGRAM}
./data"
run "$work/cwd" "$prefix/bin/zathrowe" --data-dir "$work/nowhere"
check "a named folder that is missing is not replaced by another" 1 "Game data not found
Looked in:
$work/nowhere"

# The program found through a link (as /usr/games/zathrowe might be) still finds its layout.
mkdir -p "$installed" "$work/links"
ln -s "$prefix/bin/zathrowe" "$work/links/zathrowe"
run "$work/bare" "$work/links/zathrowe"
check "through a link" 1 "Game data corrupted
$prefix/bin/${ZATHROWE_DATA_FROM_PROGRAM}/az1.png: missing"

# With /proc hidden (an empty folder mounted over it, in a mount namespace of the test's own) the
# program cannot tell where it is: the message says which folder it could not look in, and why.
hide_proc=(unshare --user --map-root-user --mount sh -c 'mount -t tmpfs none /proc && exec "$@"' sh)
if ! "${hide_proc[@]}" test ! -e /proc/self/exe 2>/dev/null; then
  echo "data_lookup: SKIPPED the case of a hidden /proc: this system lets no user make a mount namespace"
else
  run "$work/bare" "${hide_proc[@]}" "$prefix/bin/zathrowe"
  check "a hidden /proc" 1 "Game data not found
Looked in:
./data
Not looked in the installed data folder, ${ZATHROWE_DATA_FROM_PROGRAM} from the program's folder, which is unknown: cannot read /proc/self/exe: No such file or directory"
  run "$work/cwd" "${hide_proc[@]}" "$prefix/bin/zathrowe"
  check "a hidden /proc with data in the working folder" 1 "Game data corrupted
./data/az1.png: missing"
fi
echo "data_lookup: ok"
