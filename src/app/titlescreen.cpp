// The title screen: the river flows behind the title picture; start plays, back quits, and the
// controls action opens the controls screen. The rules answer the keys; the screen only shows.
#include "app/app.h"
#include "render/render.h"

// The title's key panel, a line per thing a newcomer does there, with the keys in force.
struct TitlePanelLine {
    ControlAction actions[4]; // the steering line shows four
    int count;
    const char *does;
};
static const TitlePanelLine titlePanelLines[] = {
    {{ActionStart}, 1, "start a game"},
    {{ActionUp, ActionDown, ActionLeft, ActionRight}, 4, "swim"},
    {{ActionDive}, 1, "dive under trunks"},
    {{ActionPause}, 1, "pause"},
    {{ActionScores}, 1, "best scores"},
    {{ActionWorld}, 1, "world table"},
    {{ActionControls}, 1, "controls"},
    {{ActionBack}, 1, "quit"},
};

// The four arrows at their defaults are one cap; otherwise each steering action's first key.
static std::vector<std::string> keysOfLine(const TitlePanelLine &line)
{
    if (line.count == 1)
        return keysInForce(controlBindings(), line.actions[0]);
    bool defaults = true;
    for (int a = 0; a < line.count; ++a)
        defaults = defaults && !controlBindings().actions[line.actions[a]].keysChosen;
    if (defaults)
        return {"arrows"};
    std::vector<std::string> keys;
    for (int a = 0; a < line.count; ++a) {
        const std::vector<std::string> bound = keysInForce(controlBindings(), line.actions[a]);
        if (!bound.empty())
            keys.push_back(bound.front());
    }
    return keys;
}

TitleView titleScreenView()
{
    TitleView view;
    for (const TitlePanelLine &line : titlePanelLines)
        view.lines.push_back(TitleKeyLine{keysOfLine(line), line.does});
    return view;
}

static void drawTitle(const World &) { drawTitleScreen(titleScreenView()); }

const ScreenInfo titleScreen = {
    .name = "title",
    .state = StateTitle,
    .enter = nullptr,
    .act = nullptr,
    .takeKey = nullptr,
    .takeButton = nullptr,
    .draw = drawTitle,
};
