// The window's icon: the desktop icon's picture, built into the program, so that the window
// shows it wherever the game was started from and with no file to find.
#include <cstring>
#include <vector>

#include <SDL/SDL.h>

#include "app/app.h"
#include "png/pngcodec.h"

// Channel masks that place the bytes R, G, B, A, in this order in memory, into a 32-bit pixel.
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
constexpr Uint32 IconRedMask = 0xFF000000u, IconGreenMask = 0x00FF0000u, IconBlueMask = 0x0000FF00u,
                 IconAlphaMask = 0x000000FFu;
#else
constexpr Uint32 IconRedMask = 0x000000FFu, IconGreenMask = 0x0000FF00u, IconBlueMask = 0x00FF0000u,
                 IconAlphaMask = 0xFF000000u;
#endif

// The reader hands rows bottom-up, as textures take them; a surface holds them top-down.
static std::vector<uint8_t> rowsTopDown(const PngImage &image)
{
    const size_t rowBytes = static_cast<size_t>(image.width) * image.channels;
    std::vector<uint8_t> rows(rowBytes * image.height);
    for (int32_t row = 0; row < image.height; ++row)
        std::memcpy(&rows[rowBytes * row], image.pixels + rowBytes * (image.height - 1 - row),
                    rowBytes);
    return rows;
}

void setWindowIcon()
{
    PngImage image{};
    // A damaged icon costs the window its picture, not the game its start.
    if (!readPngMemory(image, windowIconPng, windowIconPngSize, PngModeRgba))
        return;
    std::vector<uint8_t> rows = rowsTopDown(image);
    SDL_Surface *surface =
        SDL_CreateRGBSurfaceFrom(rows.data(), image.width, image.height, 32, image.width * 4,
                                 IconRedMask, IconGreenMask, IconBlueMask, IconAlphaMask);
    if (surface) {
        // No mask: the picture's own alpha channel says which pixels show.
        SDL_WM_SetIcon(surface, nullptr);
        SDL_FreeSurface(surface);
    }
    releasePngImage(image);
}
