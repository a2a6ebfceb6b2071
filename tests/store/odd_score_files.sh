#!/usr/bin/env bash
# Score files as a whole game meets them (the headless runner loses a game, names the row and
# goes on to the list) and as zathrowe-scores reports them: the tool's verdict and words match
# what the game does with the same file, and the tool finds the file as the game does.
set -u
sim="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-sim"
tool="${ZATHROWE_BINARY_DIR:?}/tools/zathrowe-scores"
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
chmod 711 "$work" # nobody plays in a folder of its own below it
status=0
fail() {
  echo "odd_score_files: $*" >&2
  status=1
}
warning="zathrowe: high scores will not be saved: "
kept_warning="zathrowe: the high-score file hiscores.dat was damaged: kept it as hiscores.dat.damaged and began a new table"

# The known idle_row game loses its last life with a few points; "z" and Enter then name the row
# and show the list. A table that cannot be read counts as empty, so the points always earn a
# row.
source "${ZATHROWE_SOURCE_DIR:?}/tests/support/known_games.sh"
seed=$(known_game_field idle_row 2)
score=$(known_game_field idle_row 5)
named=$(($(known_game_field idle_row 3) + 10))
{
  cat "$known_games/idle_row.keys"
  printf '%d down z\n%d up z\n%d down return\n' "$named" "$named" "$((named + 2))"
} >"$work/lose.script"
ticks=$((named + 10))

# Root reads whatever the mode says: as root, the unreadable file's owner plays as nobody.
as_player() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi
}

# Plays one lost game in $work/$1, as the player of an unreadable file when $2 is "player".
# Leaves $1.jsonl, $1.err and $1.rc in $work.
play() {
  local name=$1 who=${2:-} run=()
  cp "$work/lose.script" "$work/$name/lose.script"
  [ "$who" = player ] && run=(as_player)
  (cd "$work/$name" && "${run[@]}" timeout 120 "$sim" --ticks $ticks --every $ticks --seed "$seed" \
    --script lose.script >"$work/$name.jsonl" 2>"$work/$name.err")
  echo $? >"$work/$name.rc"
  rm -f "$work/$name/lose.script"
}

# zathrowe-scores on $work/$1/hiscores.dat from inside that folder: $1.out, $1.tool-err, $1.tool-rc.
read_scores() {
  local name=$1 who=${2:-} run=()
  [ "$who" = player ] && run=(as_player)
  (cd "$work/$name" && "${run[@]}" timeout 60 "$tool" --scores hiscores.dat >"$work/$name.out" \
    2>"$work/$name.tool-err")
  echo $? >"$work/$name.tool-rc"
}

# Names, types, modes, inodes, sizes, change times and link targets: equal when nothing was
# touched. The change time, because two saves in a row may hand the old inode number back. The
# replays folder beside the table is the game's own and gets the last game whatever the table.
snapshot() {
  (cd "$work/$1" && find . -mindepth 1 -path ./replays -prune -o -exec stat -c '%n %F %a %i %s %z %N' {} + |
    sort)
}

rows_scored() { awk 'NR > 1 && $2 > 0' "$work/$1.out" | wc -l; }

# A valid file to start from: the first game in an empty folder writes it.
mkdir "$work/first"
play first
[ "$(cat "$work/first.rc")" = 0 ] || fail "first game exited $(cat "$work/first.rc")"
read_scores first
[ "$(head -n 1 "$work/first.out")" = valid ] && grep -qx "0 $score z" "$work/first.out" ||
  fail "the first game wrote no valid file holding '0 $score z'"
[ "$(cat "$work/first.tool-rc")" = 0 ] || fail "an intact file: the tool exited $(cat "$work/first.tool-rc")"
valid="$work/valid.dat"
cp "$work/first/hiscores.dat" "$valid"
damaged="$work/damaged.dat"
cp "$valid" "$damaged" && printf '\x55' | dd of="$damaged" bs=1 seek=5 conv=notrunc status=none
cmp -s "$valid" "$damaged" && fail "the damaged copy equals the valid file"

# Makes $work/$1 with the case's kind of hiscores.dat.
prepare() {
  local name=$1 file="$work/$1/hiscores.dat"
  mkdir "$work/$name"
  case $name in
  intact) cp "$valid" "$file" ;;
  damaged) cp "$damaged" "$file" ;;
  long) cp "$valid" "$file" && printf 'x' >>"$file" ;;
  short) head -c 131 "$valid" >"$file" ;;
  empty) : >"$file" ;;
  missing) ;;
  unreadable)
    cp "$valid" "$file" && chmod 000 "$file"
    [ "$(id -u)" -eq 0 ] && chown -R 65534:65534 "$work/$name"
    ;;
  fifo) mkfifo "$file" ;;
  device) ln -s /dev/zero "$file" ;;
  folder) mkdir "$file" ;;
  readonly) cp "$valid" "$file" && chmod 444 "$file" ;;
  linked)
    mkdir "$work/$name/synced" && cp "$valid" "$work/$name/synced/real.dat"
    ln -s synced/real.dat "$file"
    ;;
  esac
}

# name tool-rc tool-says game-does rows-after
#   tool-says: the first line of a readable file, or the message (after "zathrowe-scores: ")
#   game-does: keeps (the file is left alone and the game says why once, in the words the tool
#   has for it on standard error) or saves (a valid file with rows-after scored rows afterwards,
#   no warning; a damaged file is kept aside first, and the game says so once)
cases="
intact     0 valid                                              saves 2
damaged    1 invalid                                            saves 1
long       1 invalid                                            keeps -
short      1 invalid                                            keeps -
empty      1 invalid                                            keeps -
missing    1 cannot_read_hiscores.dat:_No_such_file_or_directory  saves 1
unreadable 1 cannot_read_hiscores.dat:_Permission_denied        keeps -
fifo       1 hiscores.dat_is_not_a_regular_file_but_a_FIFO      keeps -
device     1 hiscores.dat_is_not_a_regular_file_but_a_device    keeps -
folder     1 hiscores.dat_is_not_a_regular_file_but_a_folder    keeps -
readonly   0 valid                                              keeps -
linked     0 valid                                              saves 2
"
while read -r name tool_rc says game rows; do
  [ -n "$name" ] || continue
  says=${says//_/ }
  who=""
  [ "$name" = unreadable ] && who=player
  prepare "$name"

  read_scores "$name" "$who"
  got_rc=$(cat "$work/$name.tool-rc")
  [ "$got_rc" = "$tool_rc" ] || fail "$name: the tool exited $got_rc, want $tool_rc"
  if [ "$says" = valid ] || [ "$says" = invalid ]; then
    first=$(head -n 1 "$work/$name.out")
    [ "$first" = "$says" ] || fail "$name: the tool said '$first', want '$says'"
    [ "$(wc -l <"$work/$name.out")" = 9 ] || fail "$name: the tool printed no eight rows"
  else
    [ "$(cat "$work/$name.tool-err")" = "zathrowe-scores: $says" ] ||
      fail "$name: the tool said '$(cat "$work/$name.tool-err")', want 'zathrowe-scores: $says'"
    [ -s "$work/$name.out" ] && fail "$name: rows printed for a file that cannot be read"
  fi

  before=$(snapshot "$name")
  play "$name" "$who"
  [ "$(cat "$work/$name.rc")" = 0 ] || fail "$name: the game exited $(cat "$work/$name.rc") (124: it hung)"
  grep -q '"gameState":2,' "$work/$name.jsonl" || fail "$name: the game did not go on to the list"
  warnings=$(grep -c "^$warning" "$work/$name.err")
  kept_aside=$(grep -c "^$kept_warning" "$work/$name.err")
  others=$(grep -v "^$warning" "$work/$name.err" | grep -vc "^$kept_warning")
  [ "$others" = 0 ] || fail "$name: the game said more: $(cat "$work/$name.err")"
  [ -n "$(find "$work/$name" \( -name 'hiscores.dat.*' -o -name 'real.dat.*' \) ! -name hiscores.dat.damaged)" ] &&
    fail "$name: a temporary was left"
  if [ "$name" = damaged ]; then
    [ "$kept_aside" = 1 ] || fail "damaged: the game said $kept_aside times that it kept the file aside"
    cmp -s "$work/damaged/hiscores.dat.damaged" "$damaged" || fail "damaged: the damaged table was not kept aside"
  else
    [ "$kept_aside" = 0 ] || fail "$name: the game kept a file aside"
    [ -e "$work/$name/hiscores.dat.damaged" ] && fail "$name: a copy was kept aside"
  fi

  if [ "$game" = keeps ]; then
    [ "$warnings" = 1 ] || fail "$name: the game said why $warnings times, want once"
    [ "$(snapshot "$name")" = "$before" ] || fail "$name: the file was touched"
    reason=$(sed -n "s/^$warning//p" "$work/$name.err")
    if [ "$says" = valid ]; then
      [ "$reason" = "hiscores.dat is read-only" ] || fail "$name: the game said '$reason'"
    elif [ "$says" = invalid ]; then
      [ "zathrowe-scores: $reason" = "$(cat "$work/$name.tool-err")" ] ||
        fail "$name: the game said '$reason', the tool '$(cat "$work/$name.tool-err")'"
    else
      [ "$reason" = "$says" ] || fail "$name: the game said '$reason', the tool '$says'"
    fi
  else
    [ "$warnings" = 0 ] || fail "$name: the game warned: $(cat "$work/$name.err")"
    read_scores "$name"
    [ "$(head -n 1 "$work/$name.out")" = valid ] || fail "$name: no valid file after the game"
    [ "$(rows_scored "$name")" = "$rows" ] || fail "$name: $(rows_scored "$name") rows after the game, want $rows"
  fi
done <<<"$cases"
[ -L "$work/linked/hiscores.dat" ] && [ "$(readlink "$work/linked/hiscores.dat")" = synced/real.dat ] ||
  fail "linked: the link was not kept"
cmp -s "$work/linked/synced/real.dat" "$work/intact/hiscores.dat" || fail "linked: the target was not saved"

# Which file the tool reads: --scores, else $ZATHROWE_SCORES, else the user's data folder, as the
# game chooses. The current folder's hiscores.dat is no longer read by default.
home="$work/home"
mkdir -p "$home/.local/share/zathrowe" "$work/xdg/zathrowe" "$work/here"
cp "$valid" "$home/.local/share/zathrowe/hiscores.dat"
cp "$damaged" "$work/xdg/zathrowe/hiscores.dat"
cp "$damaged" "$work/here/hiscores.dat"
expect_tool() {
  local want_rc=$1 want=$2 got_rc=0
  shift 2
  (cd "$work/here" && env -i "$@") >"$work/chosen.out" 2>"$work/chosen.err" || got_rc=$?
  [ "$got_rc" = "$want_rc" ] || fail "$*: exit $got_rc, want $want_rc"
  grep -qF -- "$want" "$work/chosen.out" "$work/chosen.err" || fail "$*: no '$want' in what the tool printed"
}
expect_tool 0 valid HOME="$home" "$tool"
expect_tool 1 invalid HOME="$home" XDG_DATA_HOME="$work/xdg" "$tool"
expect_tool 0 valid HOME="$home" XDG_DATA_HOME=relative/is/ignored "$tool"
expect_tool 1 "cannot read $work/none.dat: No such file or directory" \
  HOME="$home" ZATHROWE_SCORES="$work/none.dat" "$tool"
expect_tool 0 valid HOME="$home" ZATHROWE_SCORES="$work/none.dat" "$tool" --scores "$valid"
expect_tool 1 invalid HOME="$home" "$tool" --scores hiscores.dat
expect_tool 1 "zathrowe-scores: no score file: neither XDG_DATA_HOME nor HOME names an absolute folder" "$tool"
expect_tool 2 usage HOME="$home" "$tool" --scores
expect_tool 2 usage HOME="$home" "$tool" "$valid"

[ "$status" = 0 ] && echo "odd_score_files: ok"
exit $status
