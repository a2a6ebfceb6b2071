// The moment between the death and the score table: GAME OVER and the final score, large, beside
// the fading crocodile, so that the end of a game reads as one before the table takes over.
#include <string>

#include "render/render_local.h"

constexpr Colour GameOverWhite{1.0f, 1.0f, 1.0f};
constexpr Colour FinalScoreYellow{1.0f, 1.0f, 0.0f}; // the HUD's score colour
constexpr float GameOverScale = 2.0f;                // of the table's lettering
constexpr float GameOverY = 2.6f; // world units, the words' bottom edge: above the crocodile's row
constexpr float FinalScoreScale = 1.4f;
constexpr float FinalScoreY = 1.0f;
// Where the words would cover the crocodile's last moment they stand this far lower, in the
// river's lower half above the HUD.
constexpr float BelowTheCrocodile = -5.4f; // world units
constexpr float WordsClearance = 0.1f;     // world units kept between the words and the crocodile
constexpr float PictureShiftX = 0.5f;      // the crocodile's picture sits left of its position

// The words' lowest and highest edges where they stand by default.
constexpr float WordsBottom = FinalScoreY - 0.2f * FinalScoreScale;
constexpr float WordsTop = GameOverY + LetterSlotHeight * GameOverScale + 0.1f * GameOverScale;

constexpr float WordsHalfWidth = 4.5f; // world units: GAME OVER and its band, centred

float gameOverWordsShift(const Actor &player)
{
    const float halfHeight = player.drawHeight / 2.0f + WordsClearance;
    const float halfWidth = player.drawWidth / 2.0f + WordsClearance;
    const float centreX = player.x - PictureShiftX;
    const bool covers = player.y + halfHeight > WordsBottom && player.y - halfHeight < WordsTop &&
                        centreX + halfWidth > -WordsHalfWidth &&
                        centreX - halfWidth < WordsHalfWidth;
    return covers ? BelowTheCrocodile : 0.0f;
}

bool showsGameOverMoment(const GameVariables &game)
{
    return !game.playerAlive && !game.gameOverHandled;
}

void drawGameOverMoment(const GameVariables &game)
{
    const std::string words = "game over";
    const std::string score = std::to_string(game.score);
    const float shift = gameOverWordsShift(game.player);
    drawLetteringOnBand(words, -letteringWidth(words, GameOverScale) / 2.0f, GameOverY + shift,
                        GameOverScale, GameOverWhite);
    drawLetteringOnBand(score, -letteringWidth(score, FinalScoreScale) / 2.0f, FinalScoreY + shift,
                        FinalScoreScale, FinalScoreYellow);
}
