// PNG writer: encodes a bottom-up pixel block as an 8-bit PNG into a file or a byte vector.
#include "png/png_local.h"

#include <cstdio>
#include <vector>

constexpr int PngBitDepth = 8; // bits per sample of every file we write

// -1 when the count has no PNG colour type; the caller turns that into a libpng error.
static int colourTypeForChannels(int32_t channels)
{
    switch (channels) {
    case 1: return PNG_COLOR_TYPE_GRAY;
    case 3: return PNG_COLOR_TYPE_RGB;
    case 4: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return -1;
    }
}

static png_structp createWriteStruct(PngResult *result)
{
    // A version mismatch is reported through our error handler even before the structure exists.
    try {
        return png_create_write_struct(PNG_LIBPNG_VER_STRING, result, pngErrorHandler,
                                       pngWarningHandler);
    } catch (const PngFailure &) {
        return nullptr;
    }
}

static void attachTarget(png_structp png, FILE *file, std::vector<uint8_t> *out)
{
    if (file)
        png_init_io(png, file);
    else
        png_set_write_fn(png, out, pngVectorWrite, pngNoFlush);
}

// Everything is checked before the header goes out, so a refused record leaves the target empty.
static void writeHeader(png_structp png, png_infop info, const PngImage &image)
{
    int colourType = colourTypeForChannels(image.channels);
    if (colourType < 0)
        png_error(png, "user(r): unsupported bit depth");
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), PngBitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    // Only after libpng has vetted the size may we trust it to walk the block.
    if (!image.pixels)
        png_error(png, "user(r): no pixels");
    png_write_info(png, info);
}

// PNG stores the top row first; our blocks hold it last.
static std::vector<png_bytep> topDownRows(const PngImage &image)
{
    size_t height = static_cast<size_t>(image.height);
    size_t stride = static_cast<size_t>(image.width) * static_cast<size_t>(image.channels);
    std::vector<png_bytep> rows(height);
    for (size_t i = 0; i < height; ++i)
        rows[i] = image.pixels + (height - 1 - i) * stride;
    return rows;
}

static void writeImage(png_structp png, png_infop info, const PngImage &image)
{
    writeHeader(png, info, image);
    std::vector<png_bytep> rows = topDownRows(image);
    png_write_image(png, rows.data());
    png_write_end(png, info);
}

// A buffered write that only fails when the stream is flushed must not pass for success.
static bool closeFile(FILE *file) { return !file || std::fclose(file) == 0; }

PngResult writePngFile(const PngImage &image, const char *path)
{
    return encodePng(image, true, path, nullptr);
}

PngResult writePngVector(const PngImage &image, std::vector<uint8_t> &out)
{
    return encodePng(image, false, nullptr, &out);
}

PngResult encodePng(const PngImage &image, bool toFile, const char *path, std::vector<uint8_t> *out)
{
    FILE *file = nullptr;
    if (toFile) {
        file = std::fopen(path, "wb");
        if (!file)
            return 0;
    } else {
        out->clear();
    }
    PngResult result = PngResultOk;
    png_structp png = createWriteStruct(&result);
    if (!png) {
        closeFile(file);
        return 0;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        closeFile(file);
        return 0;
    }
    try {
        attachTarget(png, file, out);
        writeImage(png, info, image);
    } catch (const PngFailure &) {
        result = 0;
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        closeFile(file);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    if (!closeFile(file))
        result = 0;
    return result;
}

void pngVectorWrite(png_structp png, png_bytep data, size_t length)
{
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void pngNoFlush(png_structp) {}
