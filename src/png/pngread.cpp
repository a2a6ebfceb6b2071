// PNG reader: decodes a PNG file or memory stream into a bottom-up block of 8-bit pixels.
#include "png/png_local.h"

#include <cstdio>
#include <cstring>
#include <memory>

constexpr png_byte OpaqueAlpha = 255;

// Ancillary chunks other than these cannot change our pixels, yet libpng would allocate and clear
// whatever length a chunk claims (a 57-byte file can ask for a gigabyte). Skipped chunks are read
// past in small pieces instead. gAMA stays so that a malformed one is still reported.
constexpr png_byte ChunksWeRead[] = "tRNS\0gAMA";
constexpr int ChunksWeReadCount = 2;

static png_structp createReadStruct(PngResult *result)
{
    // A version mismatch is reported through our error handler even before the structure exists.
    try {
        return png_create_read_struct(PNG_LIBPNG_VER_STRING, result, pngErrorHandler,
                                      pngWarningHandler);
    } catch (const PngFailure &) {
        return nullptr;
    }
}

static void attachSource(png_structp png, FILE *file, PngMemorySource *source)
{
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, source, pngMemoryRead);
}

static void closeFile(FILE *file)
{
    if (file)
        std::fclose(file);
}

static bool isKnownMode(int32_t mode)
{
    return mode == PngModeAsStored || mode == PngModeOneChannel || mode == PngModeRgb ||
           mode == PngModeRgba || mode == PngModeOneChannelRaw;
}

static void ignoreUnusedChunks(png_structp png)
{
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, ChunksWeRead, ChunksWeReadCount);
}

// Palettes, grey below 8 bits and transparency chunks all become plain 8-bit samples.
static void requestExpansion(png_structp png, png_infop info)
{
    png_byte colourType = png_get_color_type(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_expand(png);
}

// The raw one-channel mode keeps palette indices and unscaled grey levels, so it asks for nothing.
static void requestTransformations(png_structp png, png_infop info, int32_t mode)
{
    if (!isKnownMode(mode))
        png_error(png, "user(r): unsupported mode");
    if (mode == PngModeOneChannelRaw)
        return;
    requestExpansion(png, info);
    if (mode == PngModeRgb)
        png_set_strip_alpha(png);
    // Grey is spread to RGBA by us after decoding, where the filler would only be in the way.
    if (mode == PngModeRgba && png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY)
        png_set_filler(png, OpaqueAlpha, PNG_FILLER_AFTER);
}

static bool isAcceptedPixelDepth(int32_t mode, unsigned bitsPerPixel)
{
    if (mode == PngModeRgb)
        return bitsPerPixel == 8 || bitsPerPixel == 24;
    if (mode == PngModeRgba)
        return bitsPerPixel == 8 || bitsPerPixel == 32;
    return bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

// Returns the bytes per decoded pixel once libpng's transformations have been applied.
static size_t checkDecodedFormat(png_structp png, png_infop info, int32_t mode)
{
    unsigned bitDepth = png_get_bit_depth(png, info);
    unsigned bitsPerPixel = bitDepth * png_get_channels(png, info);
    if (bitDepth != 8 || !isAcceptedPixelDepth(mode, bitsPerPixel))
        png_error(png, "user(r): unsupported bit or pixel depth");
    size_t bytesPerPixel = png_get_rowbytes(png, info) / png_get_image_width(png, info);
    if (bitsPerPixel != 8 * bytesPerPixel)
        png_error(png, "user(r): bit depth is not matching the row size");
    return bytesPerPixel;
}

static int32_t channelsForMode(int32_t mode, size_t decodedBytesPerPixel)
{
    switch (mode) {
    case PngModeRgb: return 3;
    case PngModeRgba: return 4;
    case PngModeOneChannel:
    case PngModeOneChannelRaw: return 1;
    default: return static_cast<int32_t>(decodedBytesPerPixel);
    }
}

// The cap covers the result and the full-colour row a one-channel read decodes into, as both are
// held at once. libpng takes sizes up to a million by a million, whose product would wrap a
// 32-bit count.
static void refuseHugeBlocks(png_structp png, uint64_t pixelCount, int32_t channels,
                             uint64_t decodedRowBytes)
{
    if (pixelCount > MaxPixelBlockBytes ||
        pixelCount * uint64_t(channels) + decodedRowBytes > MaxPixelBlockBytes)
        png_error(png, "user(r): image too large");
}

// OpenGL wants the bottom row first, so file row y lands at row height - 1 - y. An interlaced
// file passes over every row once per pass, each time filling in only that pass's pixels.
static void readRowsBottomUp(png_structp png, uint8_t *target, size_t height, size_t stride,
                             int passCount)
{
    for (int pass = 0; pass < passCount; ++pass)
        for (size_t y = 0; y < height; ++y)
            png_read_row(png, target + (height - 1 - y) * stride, nullptr);
}

// Decoding a row at a time into one full-colour row keeps the block of full-colour pixels a whole
// picture would need from ever existing; of each row only the pixels the pass filled in are new.
static void readFirstChannelBottomUp(png_structp png, uint8_t *target, size_t width, size_t height,
                                     size_t decodedBytes, int passCount)
{
    std::unique_ptr<uint8_t[]> decoded(new uint8_t[width * decodedBytes]);
    bool interlaced = passCount > 1;
    for (int pass = 0; pass < passCount; ++pass) {
        size_t firstColumn = interlaced ? PNG_PASS_START_COL(pass) : 0;
        size_t columnStep = interlaced ? PNG_PASS_COL_OFFSET(pass) : 1;
        for (size_t y = 0; y < height; ++y) {
            png_read_row(png, decoded.get(), nullptr);
            if (interlaced && !PNG_ROW_IN_INTERLACE_PASS(y, pass))
                continue;
            uint8_t *row = target + (height - 1 - y) * width;
            for (size_t x = firstColumn; x < width; x += columnStep)
                row[x] = decoded[x * decodedBytes];
        }
    }
}

// Walking from the end lets each grey byte be read before its spread overwrites it.
static void spreadGreyToRgb(uint8_t *pixels, size_t pixelCount)
{
    for (size_t k = pixelCount; k-- > 0;) {
        uint8_t grey = pixels[k];
        pixels[3 * k] = grey;
        pixels[3 * k + 1] = grey;
        pixels[3 * k + 2] = grey;
    }
}

static void spreadGreyToRgba(uint8_t *pixels, size_t pixelCount)
{
    for (size_t k = pixelCount; k-- > 0;) {
        uint8_t grey = pixels[k];
        pixels[4 * k] = grey;
        pixels[4 * k + 1] = grey;
        pixels[4 * k + 2] = grey;
        pixels[4 * k + 3] = OpaqueAlpha;
    }
}

static void decodeInto(png_structp png, png_infop info, PngImage &image, int32_t mode,
                       PngResult &result)
{
    ignoreUnusedChunks(png);
    png_read_info(png, info);
    if (png_get_bit_depth(png, info) < 8)
        png_set_packing(png);
    requestTransformations(png, info, mode);
    // libpng de-interlaces only when asked before the update; otherwise each row read would hand
    // us one pass's pixels packed together.
    int passCount = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t decodedBytes = checkDecodedFormat(png, info, mode);

    size_t width = png_get_image_width(png, info);
    size_t height = png_get_image_height(png, info);
    int32_t channels = channelsForMode(mode, decodedBytes);
    bool extractChannel = channels == 1 && decodedBytes > 1;
    uint64_t pixelCount = uint64_t(width) * height;
    refuseHugeBlocks(png, pixelCount, channels, extractChannel ? width * decodedBytes : 0);

    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.channels = channels;
    image.pixels = new uint8_t[pixelCount * channels];

    if (extractChannel) {
        readFirstChannelBottomUp(png, image.pixels, width, height, decodedBytes, passCount);
        result |= PngResultConverted;
    } else {
        readRowsBottomUp(png, image.pixels, height, width * decodedBytes, passCount);
        if (mode == PngModeRgb && decodedBytes == 1) {
            spreadGreyToRgb(image.pixels, pixelCount);
            result |= PngResultConverted;
        } else if (mode == PngModeRgba && decodedBytes == 1) {
            spreadGreyToRgba(image.pixels, pixelCount);
            result |= PngResultConverted;
        }
    }
    png_read_end(png, info);
}

static bool isComplete(const PngImage &image)
{
    return image.width != 0 && image.height != 0 && image.channels != 0 && image.pixels;
}

void releasePngImage(PngImage &image)
{
    delete[] image.pixels;
    image = PngImage{0, 0, 0, nullptr};
}

PngResult readPngFile(PngImage &image, const char *path, int32_t mode)
{
    return decodePng(image, true, path, nullptr, 0, mode);
}

PngResult readPngMemory(PngImage &image, const uint8_t *data, uint32_t size, int32_t mode)
{
    return decodePng(image, false, nullptr, data, size, mode);
}

PngResult decodePng(PngImage &image, bool fromFile, const char *path, const uint8_t *data,
                    uint32_t size, int32_t mode)
{
    releasePngImage(image);
    FILE *file = nullptr;
    if (fromFile) {
        file = std::fopen(path, "rb");
        if (!file)
            return 0;
    }
    PngMemorySource source{data, size, 0};
    PngResult result = PngResultOk;
    png_structp png = createReadStruct(&result);
    if (!png) {
        closeFile(file);
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        closeFile(file);
        return 0;
    }
    try {
        attachSource(png, file, &source);
        decodeInto(png, info, image, mode, result);
    } catch (const PngFailure &) {
        result = 0;
    } catch (...) {
        // Even an allocation failure must not leave a half-filled record or libpng's memory.
        releasePngImage(image);
        png_destroy_read_struct(&png, &info, nullptr);
        closeFile(file);
        throw;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    closeFile(file);
    if (result == 0 || !isComplete(image)) {
        releasePngImage(image);
        return 0;
    }
    return result;
}

void pngErrorHandler(png_structp, png_const_charp)
{
    // libpng must never regain control after an error; the codec catches this and cleans up.
    throw PngFailure{};
}

void pngWarningHandler(png_structp png, png_const_charp)
{
    auto *result = static_cast<PngResult *>(png_get_error_ptr(png));
    if (result)
        *result |= PngResultWarned;
}

void pngMemoryRead(png_structp png, png_bytep destination, size_t length)
{
    auto *source = static_cast<PngMemorySource *>(png_get_io_ptr(png));
    // Compared against what is left rather than position + length, which could wrap.
    if (length > source->size - source->position)
        png_error(png, "user(r): unexpected end of stream");
    std::memcpy(destination, source->data + source->position, length);
    source->position += static_cast<uint32_t>(length);
}
