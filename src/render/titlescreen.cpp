// The title screen's display: the title picture and its key panel, lettered from the bindings.
#include "render/render_local.h"

void drawTitleScreen(const TitleView &view)
{
    drawTitleFrame(view.lines.size());
    drawTitlePicture();
    drawTitleKeyPanel(view.lines);
}
