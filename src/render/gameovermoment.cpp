// The moment between the death and the score table: GAME OVER and the final score, large, over
// the fading crocodile, so that the end of a game reads as one before the table takes over.
#include <string>

#include "render/render_local.h"

constexpr Colour GameOverWhite{1.0f, 1.0f, 1.0f};
constexpr Colour FinalScoreYellow{1.0f, 1.0f, 0.0f}; // the HUD's score colour
constexpr float GameOverScale = 2.0f;                // of the table's lettering
constexpr float GameOverY = 2.6f; // world units, the words' bottom edge: above the crocodile's row
constexpr float FinalScoreScale = 1.4f;
constexpr float FinalScoreY = 1.0f;

bool showsGameOverMoment(const GameVariables &game)
{
    return !game.playerAlive && !game.gameOverHandled;
}

void drawGameOverMoment(const GameVariables &game)
{
    const std::string words = "game over";
    const std::string score = std::to_string(game.score);
    drawLetteringShadowed(words, -letteringWidth(words, GameOverScale) / 2.0f, GameOverY,
                          GameOverScale, GameOverWhite);
    drawLetteringShadowed(score, -letteringWidth(score, FinalScoreScale) / 2.0f, FinalScoreY,
                          FinalScoreScale, FinalScoreYellow);
}
