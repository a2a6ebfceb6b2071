// The world's table: its best rows with their ranks, names and scores, the player's own best row
// under them, and in their place a word while they load or when the table cannot be reached.
#include "render/render_local.h"

constexpr Colour HeadingWhite{1.0f, 1.0f, 1.0f};
constexpr Colour RowYellow{1.0f, 0.9f, 0.2f};
constexpr Colour OwnGreen{0.4f, 1.0f, 0.5f};
constexpr Colour RankGrey{0.7f, 0.75f, 0.8f};
constexpr Colour HintGrey{0.8f, 0.85f, 0.9f};
// World units, in the score list's places so that the two pages read alike.
constexpr float PanelLeft = -9.6f, PanelRight = 9.6f;
constexpr float PanelBottom = -3.4f, PanelTop = 5.05f;
constexpr float HeadingX = -8.0f, HeadingY = 4.2f;
constexpr float RankX = -9.4f, NameX = -7.0f, ScoreRight = 2.6f;
constexpr float FirstRowY = 3.0f, RowPitch = 0.62f;
constexpr float OwnRowY = -2.3f;
constexpr float WordsY = 1.2f; // the loading or unreachable words, over the rows' place
constexpr float HintX = -9.4f, HintY = -3.0f, HintScale = 0.6f;
constexpr float RowScale = 0.8f;

static void drawRow(const WorldTableLine &line, float y, const Colour &colour)
{
    drawLetteringShadowed(std::to_string(line.rank), RankX, y, RowScale, RankGrey);
    drawLetteringShadowed(line.name, NameX, y, RowScale, colour);
    const std::string score = std::to_string(line.score);
    drawLetteringShadowed(score, ScoreRight - letteringWidth(score, RowScale), y, RowScale, colour);
}

static std::string headingOf(const WorldTableView &view)
{
    if (view.state != WorldTableShown)
        return "world table";
    return "world table  " + std::to_string(view.total) + (view.total == 1 ? " game" : " games");
}

void drawWorldTableScreen(const WorldTableView &view)
{
    drawDarkBand(PanelLeft, PanelRight, PanelBottom, PanelTop);
    drawLetteringShadowed(headingOf(view), HeadingX, HeadingY, 1.0f, HeadingWhite);
    if (view.state == WorldTableLoading)
        drawLetteringShadowed("loading world table...", HeadingX, WordsY, RowScale, HeadingWhite);
    else if (view.state == WorldTableUnreachable)
        drawLetteringShadowed("the world table cannot be reached", HeadingX, WordsY, RowScale,
                              HeadingWhite);
    else if (view.best.empty())
        drawLetteringShadowed("no game shared yet", HeadingX, WordsY, RowScale, HeadingWhite);
    for (size_t r = 0; r < view.best.size(); ++r)
        drawRow(view.best[r], FirstRowY - RowPitch * static_cast<float>(r), RowYellow);
    if (view.ownShown) {
        drawLetteringShadowed("you", ScoreRight + 0.6f, OwnRowY, RowScale, OwnGreen);
        drawRow(view.own, OwnRowY, OwnGreen);
    }
    const std::string back = view.backKeys.empty() ? "" : shownKeyName(view.backKeys.front());
    const std::string watch =
        view.best.empty() ? "" : "1 to " + std::to_string(view.best.size()) + ": watch   ";
    drawLetteringShadowed(watch + (back.empty() ? "" : back + ": back"), HintX, HintY, HintScale,
                          HintGrey);
}
