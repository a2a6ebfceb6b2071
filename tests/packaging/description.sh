# The game's description is said once, in packaging/description.txt: the README opens with its
# paragraph, and the desktop entry, the metainfo and the manual page the build makes carry its
# summary and paragraph, nothing older left over from when each said it in its own words.
set -u
fail() { echo "description: $*" >&2; exit 1; }
source_dir="${ZATHROWE_SOURCE_DIR:?}"
made="${ZATHROWE_BINARY_DIR:?}/packaging"
summary=$(sed -n 1p "$source_dir/packaging/description.txt")
paragraph=$(sed -n 2p "$source_dir/packaging/description.txt")
[ -n "$summary" ] && [ -n "$paragraph" ] || fail "description.txt lacks its summary or its paragraph"

# Words as one line, so that wrapping and markup between lines do not count.
flat() { tr '\n' ' ' | tr -s ' ' | sed 's/^ //; s/ $//'; }
readme_opening=$(awk 'NR > 1 && NF == 0 && started { exit } NR > 1 && NF { started = 1; print }' \
  "$source_dir/README.md" | flat)
case $readme_opening in "$paragraph"*) ;; *) fail "the README does not open with: $paragraph" ;; esac

grep -qxF "Comment=$summary" "$made/zathrowe.desktop" || fail "the desktop entry's comment is not the summary"
metainfo=$(ls "$made"/*.metainfo.xml)
grep -qF "<summary>$summary</summary>" "$metainfo" || fail "the metainfo's summary is not the summary"
grep -qF "<p>$paragraph</p>" "$metainfo" || fail "the metainfo does not hold the paragraph"
man_description=$(awk '/^\.Sh DESCRIPTION/ { on = 1; next } on && /^\./ { exit } on' "$made/zathrowe.6" | flat)
[ "$man_description" = "$paragraph" ] || fail "the manual page opens with '$man_description'"
grep -q '@ZATHROWE_' "$made/zathrowe.desktop" "$metainfo" "$made/zathrowe.6" && fail "a template's name was left unfilled"
echo "description: ok"
