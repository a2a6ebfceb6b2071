// PNG reader: decodes a PNG file or memory stream into a bottom-up block of 8-bit pixels.
#include "png/pngcodec.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Far above any picture the game loads (an 8192 x 8192 RGBA block), yet small enough that a
// forged header cannot make us ask for gigabytes before libpng notices the data is missing.
constexpr uint64_t maxPixelBlockBytes = uint64_t(256) << 20;

constexpr png_byte opaqueAlpha = 255;

png_structp createReadStruct(PngResult *result)
{
    // A version mismatch is reported through our error handler even before the structure exists.
    try {
        return png_create_read_struct(PNG_LIBPNG_VER_STRING, result, pngErrorHandler,
                                      pngWarningHandler);
    } catch (const PngFailure &) {
        return nullptr;
    }
}

void attachSource(png_structp png, FILE *file, PngMemorySource *source)
{
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, source, pngMemoryRead);
}

void closeFile(FILE *file)
{
    if (file)
        std::fclose(file);
}

bool isKnownMode(int32_t mode)
{
    return mode == PngModeAsStored || mode == PngModeOneChannel || mode == PngModeRgb ||
           mode == PngModeRgba || mode == PngModeOneChannelRaw;
}

// Ancillary chunks other than these cannot change our pixels, yet libpng would allocate and clear
// whatever length a chunk claims (a 57-byte file can ask for a gigabyte). Skipped chunks are read
// past in small pieces instead. gAMA stays so that a malformed one is still reported.
const png_byte chunksWeRead[] = "tRNS\0gAMA";
constexpr int chunksWeReadCount = 2;

void ignoreUnusedChunks(png_structp png)
{
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, chunksWeRead,
                                chunksWeReadCount);
}

// Palettes, grey below 8 bits and transparency chunks all become plain 8-bit samples.
void requestExpansion(png_structp png, png_infop info)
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
void requestTransformations(png_structp png, png_infop info, int32_t mode)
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
        png_set_filler(png, opaqueAlpha, PNG_FILLER_AFTER);
}

bool isAcceptedPixelDepth(int32_t mode, unsigned bitsPerPixel)
{
    if (mode == PngModeRgb)
        return bitsPerPixel == 8 || bitsPerPixel == 24;
    if (mode == PngModeRgba)
        return bitsPerPixel == 8 || bitsPerPixel == 32;
    return bitsPerPixel == 8 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

// Returns the bytes per decoded pixel once libpng's transformations have been applied.
size_t checkDecodedFormat(png_structp png, png_infop info, int32_t mode)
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

int32_t channelsForMode(int32_t mode, size_t decodedBytesPerPixel)
{
    switch (mode) {
    case PngModeRgb:
        return 3;
    case PngModeRgba:
        return 4;
    case PngModeOneChannel:
    case PngModeOneChannelRaw:
        return 1;
    default:
        return static_cast<int32_t>(decodedBytesPerPixel);
    }
}

// libpng takes sizes up to a million by a million, whose product would wrap a 32-bit count.
void refuseHugeBlock(png_structp png, uint64_t pixelCount, size_t bytesPerPixel)
{
    if (pixelCount > maxPixelBlockBytes || pixelCount * bytesPerPixel > maxPixelBlockBytes)
        png_error(png, "user(r): image too large");
}

// OpenGL wants the bottom row first, so file row i lands at row height - 1 - i.
void readRowsBottomUp(png_structp png, uint8_t *target, size_t height, size_t stride)
{
    std::vector<png_bytep> rows(height);
    for (size_t i = 0; i < height; ++i)
        rows[i] = target + (height - 1 - i) * stride;
    png_read_image(png, rows.data());
}

void takeFirstChannel(uint8_t *pixels, const uint8_t *decoded, size_t pixelCount,
                      size_t bytesPerPixel)
{
    for (size_t k = 0; k < pixelCount; ++k)
        pixels[k] = decoded[k * bytesPerPixel];
}

// Walking from the end lets each grey byte be read before its spread overwrites it.
void spreadGreyToRgb(uint8_t *pixels, size_t pixelCount)
{
    for (size_t k = pixelCount; k-- > 0;) {
        uint8_t grey = pixels[k];
        pixels[3 * k] = grey;
        pixels[3 * k + 1] = grey;
        pixels[3 * k + 2] = grey;
    }
}

void spreadGreyToRgba(uint8_t *pixels, size_t pixelCount)
{
    for (size_t k = pixelCount; k-- > 0;) {
        uint8_t grey = pixels[k];
        pixels[4 * k] = grey;
        pixels[4 * k + 1] = grey;
        pixels[4 * k + 2] = grey;
        pixels[4 * k + 3] = opaqueAlpha;
    }
}

void decodeInto(png_structp png, png_infop info, PngImage &image, int32_t mode,
                PngResult &result)
{
    ignoreUnusedChunks(png);
    png_read_info(png, info);
    if (png_get_bit_depth(png, info) < 8)
        png_set_packing(png);
    requestTransformations(png, info, mode);
    // libpng 1.6 de-interlaces inside png_read_image only when asked before the update, and
    // warns otherwise, which would flag every interlaced file as suspect.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t decodedBytes = checkDecodedFormat(png, info, mode);

    size_t width = png_get_image_width(png, info);
    size_t height = png_get_image_height(png, info);
    int32_t channels = channelsForMode(mode, decodedBytes);
    uint64_t pixelCount = uint64_t(width) * height;
    refuseHugeBlock(png, pixelCount, decodedBytes > size_t(channels) ? decodedBytes : channels);

    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.channels = channels;
    image.pixels = new uint8_t[pixelCount * channels];

    bool extractChannel = channels == 1 && decodedBytes > 1;
    std::unique_ptr<uint8_t[]> decoded;
    if (extractChannel)
        decoded.reset(new uint8_t[pixelCount * decodedBytes]);
    uint8_t *target = extractChannel ? decoded.get() : image.pixels;
    readRowsBottomUp(png, target, height, width * decodedBytes);

    if (extractChannel) {
        takeFirstChannel(image.pixels, decoded.get(), pixelCount, decodedBytes);
        result |= PngResultConverted;
    } else if (mode == PngModeRgb && decodedBytes == 1) {
        spreadGreyToRgb(image.pixels, pixelCount);
        result |= PngResultConverted;
    } else if (mode == PngModeRgba && decodedBytes == 1) {
        spreadGreyToRgba(image.pixels, pixelCount);
        result |= PngResultConverted;
    }
    png_read_end(png, info);
}

bool isComplete(const PngImage &image)
{
    return image.width != 0 && image.height != 0 && image.channels != 0 && image.pixels;
}

} // namespace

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

void pngErrorHandler(png_struct_def *, const char *)
{
    // libpng must never regain control after an error; the codec catches this and cleans up.
    throw PngFailure{};
}

void pngWarningHandler(png_struct_def *png, const char *)
{
    auto *result = static_cast<PngResult *>(png_get_error_ptr(png));
    if (result)
        *result |= PngResultWarned;
}

void pngMemoryRead(png_struct_def *png, uint8_t *destination, size_t length)
{
    auto *source = static_cast<PngMemorySource *>(png_get_io_ptr(png));
    // Compared against what is left rather than position + length, which could wrap.
    if (length > source->size - source->position)
        png_error(png, "user(r): unexpected end of stream");
    std::memcpy(destination, source->data + source->position, length);
    source->position += static_cast<uint32_t>(length);
}
