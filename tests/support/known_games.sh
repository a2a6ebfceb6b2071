# The known games' table (tests/known_games, made by scripts/find-known-games.sh), for the
# script tests: a seed and a key script that play a game of a known kind, and how it ends.
known_games="${ZATHROWE_SOURCE_DIR:?}/tests/known_games"

# Field N of a known game's line: 2 its seed, 3 the tick of its game over, 4 the state that
# follows (nameEntry or scoreList), 5 its score.
known_game_field() { awk -v g="$1" -v f="$2" '$1 == g { print $f }' "$known_games/games.txt"; }
