// Helpers of the PNG codec tests, built directly on libpng and plain byte handling.
#include "png/png_testing.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Chunks start right after the 8-byte signature; the signature itself is not checked.
constexpr size_t SignatureBytes = 8;
constexpr size_t ChunkFrameBytes = 12; // length, type and CRC around the data

// Reads a big-endian 32-bit value; the caller must make sure four bytes exist at offset.
static uint32_t bigEndianAt(const Bytes &bytes, size_t offset)
{
    return uint32_t(bytes[offset]) << 24 | uint32_t(bytes[offset + 1]) << 16 |
           uint32_t(bytes[offset + 2]) << 8 | uint32_t(bytes[offset + 3]);
}

// libpng's error handler must not return; throwing carries the message out through
// writeThroughLibpng's catch to the caller.
static void throwOnError(png_structp, png_const_charp message)
{
    throw std::runtime_error(message);
}

// Write callback: appends each buffer libpng emits to the Bytes given as its io pointer.
static void appendToBytes(png_structp png, png_bytep data, size_t length)
{
    auto *out = static_cast<Bytes *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output goes to memory, so a flush has nothing to do.
static void flushNothing(png_structp) {}

static bool isColourSpaceChunk(const PngChunk &chunk)
{
    return chunk.type == "gAMA" || chunk.type == "cHRM" || chunk.type == "sRGB" ||
           chunk.type == "iCCP";
}

// Runs a write through libpng with errors thrown, and hands back what it produced.
template <typename Body>
static Bytes writeThroughLibpng(Body body)
{
    Bytes out;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, throwOnError, nullptr);
    png_infop info = png_create_info_struct(png);
    try {
        png_set_write_fn(png, &out, appendToBytes, flushNothing);
        body(png, info);
    } catch (...) {
        png_destroy_write_struct(&png, &info);
        throw;
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string pngSuiteBasicDir()
{
    return std::string(ZATHROWE_SOURCE_DIR) + "/tests/png/pngsuite/basic";
}

std::string pngSuiteCrashersDir()
{
    return std::string(ZATHROWE_SOURCE_DIR) + "/tests/png/pngsuite/crashers";
}

std::vector<std::string> pngFilesIn(const std::string &dir)
{
    std::vector<std::string> paths;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".png")
            paths.push_back(entry.path().string());
    // directory_iterator order is unspecified, so sorting gives a stable test order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

Bytes readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    // Checked after the write, so a failed open and a failed write both throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<PngChunk> splitChunks(const Bytes &png)
{
    std::vector<PngChunk> chunks;
    size_t offset = SignatureBytes;
    // Stops when fewer than twelve bytes remain, so trailing bytes too short for a chunk are
    // ignored; the condition also keeps the subtraction below from wrapping.
    while (offset + ChunkFrameBytes <= png.size()) {
        uint32_t length = bigEndianAt(png, offset);
        if (length > png.size() - offset - ChunkFrameBytes)
            throw std::runtime_error("chunk runs past the end");
        PngChunk chunk;
        chunk.type.assign(png.begin() + long(offset) + 4, png.begin() + long(offset) + 8);
        // CRCs are neither checked nor kept. Worked: a 13-byte chunk at offset 8 moves the next
        // offset to 8 + 12 + 13 = 33.
        chunk.data.assign(png.begin() + long(offset) + 8, png.begin() + long(offset + 8 + length));
        chunks.push_back(chunk);
        offset += ChunkFrameBytes + length;
    }
    return chunks;
}

Bytes joinChunks(const std::vector<PngChunk> &chunks)
{
    return writeThroughLibpng([&](png_structp png, png_infop) {
        // png_write_chunk frames each chunk with its length and a freshly computed CRC, so edited
        // data yields matching CRCs.
        png_write_sig(png);
        for (const PngChunk &chunk : chunks)
            png_write_chunk(png, reinterpret_cast<png_const_bytep>(chunk.type.c_str()),
                            chunk.data.data(), chunk.data.size());
    });
}

PngHeader headerOf(const Bytes &png)
{
    PngHeader header{};
    for (const PngChunk &chunk : splitChunks(png)) {
        // IHDR bytes: width at 0, height at 4, bit depth at 8, colour type at 9, interlace method
        // at 12; a later IHDR overwrites an earlier one.
        if (chunk.type == "IHDR") {
            header.width = bigEndianAt(chunk.data, 0);
            header.height = bigEndianAt(chunk.data, 4);
            header.bitDepth = chunk.data[8];
            header.colourType = chunk.data[9];
            header.interlaced = chunk.data[12] != 0;
        }
        if (chunk.type == "tRNS")
            header.hasTransparency = true;
        if (chunk.type == "PLTE")
            header.palette = chunk.data;
    }
    return header;
}

Bytes referenceDecode(const Bytes &png, uint32_t format)
{
    std::vector<PngChunk> chunks = splitChunks(png);
    // Colour-space chunks are dropped, so the reference pixels do not depend on the file's
    // colour-space data.
    chunks.erase(std::remove_if(chunks.begin(), chunks.end(), isColourSpaceChunk), chunks.end());
    Bytes plain = joinChunks(chunks);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // An empty result marks a file libpng refuses.
    if (!png_image_begin_read_from_memory(&image, plain.data(), plain.size()))
        return Bytes();
    image.format = format;
    // Sized for packed top-down rows, matching the row stride 0 passed below.
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return Bytes();
    }
    return pixels;
}

Bytes encodeWithLibpng(uint32_t width, uint32_t height, int colourType, int interlaceType,
                       const Bytes &topDownRows)
{
    // Rows are packed back to back, so the stride is the total divided by the row count; height
    // must be non-zero, and bit depth is fixed at 8.
    size_t stride = topDownRows.size() / height;
    // libpng only reads the rows, yet its row type is not const.
    std::vector<png_bytep> rows(height);
    for (uint32_t row = 0; row < height; ++row)
        rows[row] = const_cast<png_bytep>(topDownRows.data() + row * stride);
    return writeThroughLibpng([&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, width, height, 8, colourType, interlaceType,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, info);
    });
}

Bytes encodeUniformWithLibpng(uint32_t width, uint32_t height, int colourType, const Bytes &pixel)
{
    Bytes row;
    // One row is built by repeating the pixel width times, then written height times.
    for (uint32_t column = 0; column < width; ++column)
        row.insert(row.end(), pixel.begin(), pixel.end());
    return writeThroughLibpng([&](png_structp png, png_infop info) {
        png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
        // Each row repeats the one above, so the Up filter leaves zeros that run-length matching
        // packs several times faster than zlib's default search would.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_strategy(png, Z_RLE);
        png_write_info(png, info);
        for (uint32_t line = 0; line < height; ++line)
            png_write_row(png, row.data());
        png_write_end(png, info);
    });
}

Bytes withClaimedSize(const Bytes &png, uint32_t width, uint32_t height)
{
    std::vector<PngChunk> chunks = splitChunks(png);
    for (PngChunk &chunk : chunks) {
        if (chunk.type != "IHDR")
            continue;
        for (int i = 0; i < 4; ++i) {
            // Writes width and height big-endian into IHDR bytes 0-3 and 4-7, for example width
            // 65536 as 00 01 00 00; joinChunks then makes a new CRC, so libpng reads the claimed
            // size.
            chunk.data[i] = uint8_t(width >> (24 - 8 * i));
            chunk.data[4 + i] = uint8_t(height >> (24 - 8 * i));
        }
    }
    return joinChunks(chunks);
}

// A 2 x 2 one-channel image whose four bytes come from new[], for tests that need a record already
// holding pixels.
PngImage occupiedImage() { return PngImage{2, 2, 1, new uint8_t[4]{1, 2, 3, 4}}; }

bool isEmpty(const PngImage &image)
{
    // Empty means every field is zero and there is no pixel block.
    return image.width == 0 && image.height == 0 && image.channels == 0 && !image.pixels;
}
