# The asset generator makes, byte for byte, the icons that packaging/icons holds: run twice into
# fresh folders, both runs must equal packaging/icons, and every icon must be the size its
# folder names.
set -u
generator="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-assets"
icons="${ZATHROWE_SOURCE_DIR:?}/packaging/icons"
source "${ZATHROWE_SOURCE_DIR:?}/tests/support/packaging.sh"
fail() { echo "icons_regenerate: $*" >&2; exit 1; }

[ -x "$generator" ] || fail "no generator at $generator (build the zathrowe-assets target)"
work=$(mktemp -d) || fail "no temporary folder"
trap 'rm -rf "$work"' EXIT

for run in first second; do
  "$generator" --icons "$work/$run" >/dev/null || fail "the $run run failed"
done

made=$(cd "$work/first" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
shipped=$(cd "$icons" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')
[ "$made" = "$shipped" ] || fail "made [$made] but packaging/icons holds [$shipped]"

problems=$(check_icon_folder "$work/first" zathrowe.png) || fail "$problems"
problems=$(check_icon_folder "$icons" zathrowe.png) || fail "$problems"

for file in $made; do
  cmp -s "$work/first/$file" "$work/second/$file" || fail "$file differs between two runs"
  cmp -s "$work/first/$file" "$icons/$file" ||
    fail "$file differs from packaging/icons/$file: run zathrowe-assets --icons packaging/icons"
done

echo "icons_regenerate: ok"
