// The title screen's display: the title picture and the word on the keys below it.
#include "render/render_local.h"

void drawTitleScreen(const TitleView &view)
{
    drawTitlePicture();
    drawTitleControlsNote(view);
}
