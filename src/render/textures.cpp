// Start-up loading: the pictures of the data folder become textures and frame sets, once, for
// good; and the map from the game's picture sets to them.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "png/pngcodec.h"
#include "render/render_local.h"

Textures textures;

// How one member of the loader family reads and uploads its picture.
struct TextureLayout {
    int32_t readMode;
    int32_t bytesPerPixel; // as uploaded
    GLint internalFormat;
    GLenum pixelFormat;
    bool coverageAsWhite; // one channel read, uploaded as white of that opacity
};

// The internal formats are named, not counted (3, 4): WebGL takes only the names.
static const TextureLayout RgbLayout{PngModeRgb, 3, GL_RGB, GL_RGB, false};
static const TextureLayout RgbaLayout{PngModeRgba, 4, GL_RGBA, GL_RGBA, false};
// A one-channel picture (the letters) is coverage: white whose opacity is the channel, so that
// the colour it is drawn with shows through. White and alpha, not an alpha-only texture: the
// browser's fixed-function emulation samples an alpha-only texture's colour as black, and
// modulating by a white of exactly 1 leaves the pixels as they were. Uploaded as RGBA, the
// pictures' own format, the letters draw in the state the pictures already have: software
// OpenGL compiles every further state, texture formats among them, the first time it draws.
static const TextureLayout CoverageLayout{PngModeOneChannel, 4, GL_RGBA, GL_RGBA, true};

// The pass a loader makes over the whole picture before it uploads it.
enum PixelPassKind { PassNone, PassRedShift, PassColourKey };

struct PixelPass {
    PixelPassKind kind;
    uint32_t key;         // colour key: red in the lowest byte, then green, blue, alpha
    uint32_t replacement; // the whole pixel written where the key matches
};

static const PixelPass NoPass{PassNone, 0, 0};
static const PixelPass RedShift{PassRedShift, 0, 0};

static bool readSucceeded(const PngImage &image)
{
    return image.width != 0 && image.height != 0 && image.channels != 0 && image.pixels != nullptr;
}

// Pictures read beside the window's opening, each waiting for its upload: taken once, by the
// first load of the same file in the same mode.
struct DecodedPicture {
    std::string path;
    int32_t mode = 0;
    PngImage image{0, 0, 0, nullptr};
};
static std::vector<DecodedPicture> decodedPictures; // filled before loadTextures, emptied by it

static bool takeDecodedPicture(const char *path, int32_t mode, PngImage &image)
{
    for (DecodedPicture &decoded : decodedPictures) {
        if (decoded.image.pixels == nullptr || decoded.mode != mode || decoded.path != path)
            continue;
        image = decoded.image;
        decoded.image = PngImage{0, 0, 0, nullptr};
        return true;
    }
    return false;
}

static void releaseDecodedPictures()
{
    for (DecodedPicture &decoded : decodedPictures)
        releasePngImage(decoded.image);
    decodedPictures.clear();
}

// Reads the picture; on failure the image is left empty. An exception other than the codec's
// own (which it catches itself) leaves with the block released.
static bool readPicture(PngImage &image, const char *path, int32_t mode)
{
    image = PngImage{0, 0, 0, nullptr};
    if (takeDecodedPicture(path, mode, image))
        return true;
    std::vector<uint8_t> checked;
    try {
        if (takeCheckedDataBytes(path, checked))
            readPngMemory(image, checked.data(), static_cast<uint32_t>(checked.size()), mode);
        else
            readPngFile(image, path, mode);
    } catch (...) {
        releasePngImage(image);
        throw;
    }
    if (readSucceeded(image))
        return true;
    releasePngImage(image);
    return false;
}

// The one walk over RGBA pixels that the passes share.
template <typename Change>
static void changeRgbaPixels(PngImage &image, Change change)
{
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (size_t i = 0; i < count; ++i)
        change(image.pixels + i * 4);
}

static void shiftToRed(PngImage &image)
{
    // Green becomes red of the same strength: the green crocodile turns red, transparency stays.
    changeRgbaPixels(image, [](uint8_t *p) {
        p[0] = p[1];
        p[1] = 0;
        p[2] = 0;
    });
}

static void replaceKeyColour(PngImage &image, uint32_t key, uint32_t replacement)
{
    changeRgbaPixels(image, [key, replacement](uint8_t *p) {
        bool matches =
            p[0] == (key & 0xFFu) && p[1] == ((key >> 8) & 0xFFu) && p[2] == ((key >> 16) & 0xFFu);
        if (!matches) {
            p[3] = 255;
            return;
        }
        for (int byte = 0; byte < 4; ++byte)
            p[byte] = static_cast<uint8_t>(replacement >> (8 * byte));
    });
}

static void applyPixelPass(PngImage &image, const PixelPass &pass)
{
    if (pass.kind == PassRedShift)
        shiftToRed(image);
    else if (pass.kind == PassColourKey)
        replaceKeyColour(image, pass.key, pass.replacement);
}

// The pixels as the layout uploads them: the picture's own block, or its coverage expanded into
// `expanded` as (white, opacity) pairs.
static const uint8_t *uploadPixels(const TextureLayout &layout, const PngImage &image,
                                   std::vector<uint8_t> &expanded)
{
    if (!layout.coverageAsWhite)
        return image.pixels;
    size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    expanded.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
        expanded[i * 4] = expanded[i * 4 + 1] = expanded[i * 4 + 2] = 255;
        expanded[i * 4 + 3] = image.pixels[i];
    }
    return expanded.data();
}

static bool powerOfTwo(int32_t side) { return side > 0 && (side & (side - 1)) == 0; }

static void uploadBound(const TextureLayout &layout, int32_t width, int32_t height,
                        const uint8_t *pixels)
{
    // Rows whose length is not a multiple of 4 bytes would make OpenGL read past the end of the
    // block at its default alignment; such pictures are uploaded byte-aligned instead.
    bool unaligned = (static_cast<size_t>(width) * layout.bytesPerPixel) % 4 != 0;
    if (unaligned)
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, width, height, 0, layout.pixelFormat,
                 GL_UNSIGNED_BYTE, pixels);
    if (unaligned)
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // WebGL 1 samples a picture whose sides are not powers of two only when it is clamped.
    if (!powerOfTwo(width) || !powerOfTwo(height)) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

static TextureName loadTexture(const char *path, const TextureLayout &layout, const PixelPass &pass)
{
    PngImage image;
    if (!readPicture(image, path, layout.readMode))
        return 0;
    applyPixelPass(image, pass);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    std::vector<uint8_t> expanded;
    uploadBound(layout, image.width, image.height, uploadPixels(layout, image, expanded));
    releasePngImage(image);
    return name;
}

static void clearFrames(TextureName *destination, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = 0;
}

// Frame i is the i-th strip from the bottom of the picture, which is where the reader's
// bottom-up block starts; rows left over by the division are at the top and go unused.
static void loadSheet(TextureName *destination, int32_t count, const char *path,
                      const TextureLayout &layout, const PixelPass &pass)
{
    if (count < 1)
        return;
    PngImage image;
    if (!readPicture(image, path, layout.readMode)) {
        clearFrames(destination, count);
        return;
    }
    applyPixelPass(image, pass);
    glGenTextures(count, destination);
    int32_t frameHeight = image.height / count;
    size_t frameBytes = static_cast<size_t>(frameHeight) * image.width * layout.bytesPerPixel;
    std::vector<uint8_t> expanded;
    const uint8_t *pixels = uploadPixels(layout, image, expanded);
    for (int32_t i = 0; i < count; ++i) {
        glBindTexture(GL_TEXTURE_2D, destination[i]);
        uploadBound(layout, image.width, frameHeight, pixels + i * frameBytes);
    }
    releasePngImage(image);
}

TextureName loadTextureRgb(const char *path) { return loadTexture(path, RgbLayout, NoPass); }

TextureName loadTextureRgba(const char *path) { return loadTexture(path, RgbaLayout, NoPass); }

void loadSheetRgba(TextureName *destination, int32_t count, const char *path)
{
    loadSheet(destination, count, path, RgbaLayout, NoPass);
}

void loadSheetAlpha(TextureName *destination, int32_t count, const char *path)
{
    loadSheet(destination, count, path, CoverageLayout, NoPass);
}

void loadSheetRed(TextureName *destination, int32_t count, const char *path)
{
    loadSheet(destination, count, path, RgbaLayout, RedShift);
}

TextureName loadTextureKeyed(const char *path, uint32_t key, uint32_t replacement)
{
    return loadTexture(path, RgbaLayout, PixelPass{PassColourKey, key, replacement});
}

void loadSheetKeyed(TextureName *destination, int32_t count, const char *path, uint32_t key,
                    uint32_t replacement)
{
    loadSheet(destination, count, path, RgbaLayout, PixelPass{PassColourKey, key, replacement});
}

// The order is the game's loading order; the crocodile's red frames are its green ones turned.
constexpr PictureFile pictureFiles[] = {
    {.set = PicturesEffect, .file = FileEffectPng},
    {.set = PicturesWater, .file = FileWaterPng, .load = LoadRgb},
    {.set = PicturesCroco, .file = FileCrocoPng, .frames = 5},
    {.set = PicturesCrocoRed, .file = FileCrocoPng, .frames = 5, .load = LoadRedShifted},
    {.set = PicturesPiranha, .file = FilePiranhaPng, .frames = 3, .load = LoadAlpha},
    {.set = PicturesDigits, .file = FileDigitsPng, .frames = 10},
    {.set = PicturesPlus, .file = FilePlusPng},
    {.set = PicturesCombo, .file = FileComboPng},
    {.set = PicturesScore, .file = FileScorePng},
    {.set = PicturesHeart, .file = FileHeartPng},
    {.set = PicturesStone, .file = FileStonePng, .frames = 3},
    {.set = PicturesTrunk, .file = FileTrunkPng, .frames = 3},
    {.set = PicturesLetters, .file = FileAz1Png, .frames = 8, .load = LoadAlpha},
    {.set = PicturesLetters, .file = FileAz2Png, .firstFrame = 8, .frames = 8, .load = LoadAlpha},
    {.set = PicturesLetters, .file = FileAz3Png, .firstFrame = 16, .frames = 8, .load = LoadAlpha},
    {.set = PicturesLetters, .file = FileAz4Png, .firstFrame = 24, .frames = 2, .load = LoadAlpha},
    {.set = PicturesTitle, .file = FileTitlePng},
    {.set = PicturesTable, .file = FileNonvPng},
};
const int PictureFileCount = static_cast<int>(std::size(pictureFiles));

// Every set of the game has a file that loads its first frame; a set without one would draw
// nothing.
static constexpr bool everySetHasItsFile()
{
    for (int32_t set = PicturesNone + 1; set < PictureSetCount; ++set)
        if (std::none_of(std::begin(pictureFiles), std::end(pictureFiles),
                         [set](const PictureFile &picture) {
                             return picture.set == set && picture.firstFrame == 0;
                         }))
            return false;
    return true;
}
static_assert(everySetHasItsFile(), "pictureFiles needs a file for every PictureSet");
static_assert(std::all_of(std::begin(pictureFiles), std::end(pictureFiles),
                          [](const PictureFile &picture) { return picture.file < DataFileCount; }),
              "every row of pictureFiles names its file's row of dataFileTable");

static bool fitsTheStore(const PictureFile &picture)
{
    return picture.set > PicturesNone && picture.set < PictureSetCapacity && picture.file >= 0 &&
           picture.file < DataFileCount && picture.firstFrame >= 0 && picture.frames >= 1 &&
           picture.firstFrame + picture.frames <= MaxFramesPerSet;
}

// A single frame is loaded whole, a sheet cut into strips: a picture's height need not divide.
void loadPictureFile(const PictureFile &picture)
{
    if (!fitsTheStore(picture))
        return;
    TextureName *frames = textures.frames[picture.set] + picture.firstFrame;
    const std::string path = dataFilePathOf(picture.file);
    switch (picture.load) {
    case LoadRgb: frames[0] = loadTextureRgb(path.c_str()); break;
    case LoadRgba:
        if (picture.frames == 1)
            frames[0] = loadTextureRgba(path.c_str());
        else
            loadSheetRgba(frames, picture.frames, path.c_str());
        break;
    case LoadAlpha: loadSheetAlpha(frames, picture.frames, path.c_str()); break;
    case LoadRedShifted: loadSheetRed(frames, picture.frames, path.c_str()); break;
    }
}

static int32_t readModeOf(PictureLoad load)
{
    switch (load) {
    case LoadRgb: return RgbLayout.readMode;
    case LoadAlpha: return CoverageLayout.readMode;
    case LoadRgba:
    case LoadRedShifted: break;
    }
    return RgbaLayout.readMode;
}

// Decoding needs no OpenGL, and the uploads then take a fraction of the loading: the first is
// done where it overlaps the window's opening. A file two rows load (the crocodile's green and
// red frames) is read once and decoded for each.
void decodePictures()
{
    releaseDecodedPictures();
    std::string lastPath;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < PictureFileCount; ++i) {
        DecodedPicture decoded;
        decoded.path = dataFilePathOf(pictureFiles[i].file);
        decoded.mode = readModeOf(pictureFiles[i].load);
        if (decoded.path != lastPath && !takeCheckedDataBytes(decoded.path, bytes))
            bytes.clear(); // not checked beforehand: loadTextures reads the file itself
        lastPath = decoded.path;
        if (bytes.empty())
            continue;
        readPngMemory(decoded.image, bytes.data(), static_cast<uint32_t>(bytes.size()),
                      decoded.mode);
        if (!readSucceeded(decoded.image)) {
            releasePngImage(decoded.image);
            continue;
        }
        decodedPictures.push_back(std::move(decoded));
    }
}

// With software OpenGL every distinct drawing state is compiled the first time it draws, and the
// first frame waits for each. Plain shapes drawn through a white texel share the pictures' state.
static TextureName makePlainTexel()
{
    const uint8_t white[4] = {255, 255, 255, 255};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    uploadBound(RgbaLayout, 1, 1, white);
    return name;
}

void loadTextures()
{
    textures.plain = makePlainTexel();
    for (int i = 0; i < PictureFileCount; ++i)
        loadPictureFile(pictureFiles[i]);
    releaseDecodedPictures();
}

const TextureName *picturesOf(PictureSet set)
{
    // Every set has its row: one never loaded, PicturesNone among them, shows texture 0.
    if (set < 0 || set >= PictureSetCapacity)
        set = PicturesNone;
    return textures.frames[set];
}
