# Shell helpers for the packaging tests (sourced, not run): installing the build into a
# temporary folder and checking icons. Needs ImageMagick's identify.

# The sizes a hicolor theme folder of ours holds, one NxN folder each.
icon_sizes="16 32 48 64 128 256"

# Checks a folder of NxN/NAME.png icons: exactly the expected size folders, each picture as
# large as its folder says, with an alpha channel whose corners are clear and whose centre is
# opaque (a round picture on a transparent ground). Prints what is wrong and returns 1.
check_icon_folder() {
  local folder=$1 name=$2 size found expected problems=0
  expected=$(for size in $icon_sizes; do echo "${size}x${size}"; done | sort | tr '\n' ' ')
  found=$(ls "$folder" 2>/dev/null | sort | tr '\n' ' ')
  if [ "$found" != "$expected" ]; then
    echo "$folder holds [$found] instead of [$expected]"
    problems=1
  fi
  for size in $icon_sizes; do
    local file="$folder/${size}x${size}/$name"
    [ -f "$file" ] || { echo "no $file"; problems=1; continue; }
    local shape
    shape=$(identify -format '%m %wx%h %[channels]' "$file" 2>/dev/null)
    [ "$shape" = "PNG ${size}x${size} srgba" ] || { echo "$file is [$shape], not a ${size}x${size} PNG with alpha"; problems=1; continue; }
    local corner centre
    corner=$(convert "$file" -format '%[fx:p{0,0}.a]' info:)
    centre=$(convert "$file" -format "%[fx:p{$((size / 2)),$((size / 2))}.a]" info:)
    [ "$corner" = 0 ] || { echo "$file: corner alpha $corner, not clear"; problems=1; }
    [ "$centre" = 1 ] || { echo "$file: centre alpha $centre, not opaque"; problems=1; }
  done
  return $problems
}
