// Decoding cost of the PNG reader against libpng's simplified decoder on the same bytes.
#include "png/pngcodec.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Times the reader's RGBA decode against libpng's simplified decoder on two inputs: every basic
// test-suite file the reader accepts, with its colour-space chunks removed, and one generated
// 2048-pixel-square picture written by writePngVector. Both inputs are built on first use through
// function-local statics, and each benchmark fetches its input before its timed loop. Any failed
// decode aborts the process, so every reported time is for decodes that all succeeded. The suite
// benchmarks also report throughput as the suite's total file size times the iteration count.
typedef std::vector<uint8_t> Bytes;

constexpr int32_t LargeSide = 2048; // pixels

constexpr size_t SignatureBytes = 8;
// A chunk's frame is 4 length bytes, 4 type bytes and a 4-byte CRC around its data.
constexpr size_t ChunkFrameBytes = 12;

static bool isColourSpaceChunk(const uint8_t *type)
{
    // Reads only the 4 type bytes; the caller's loop guarantees a whole frame's worth remains.
    for (const char *name : {"gAMA", "cHRM", "sRGB", "iCCP"})
        if (std::memcmp(type, name, 4) == 0)
            return true;
    return false;
}

// Without colour-space chunks libpng's simplified decoder does no gamma work, so both sides
// decode the same samples the same way.
static Bytes withoutColourSpace(const Bytes &png)
{
    Bytes out(png.begin(), png.begin() + SignatureBytes);
    size_t offset = SignatureBytes;
    while (offset + ChunkFrameBytes <= png.size()) {
        // The length is big-endian.
        size_t length = size_t(png[offset]) << 24 | size_t(png[offset + 1]) << 16 |
                        size_t(png[offset + 2]) << 8 | png[offset + 3];
        // Clamped to the file's size, so a truncated last chunk is copied as far as it goes and
        // the loop then ends; for a 13-byte IHDR at offset 8, end is 8 + 12 + 13 = 33.
        size_t end = std::min(png.size(), offset + ChunkFrameBytes + length);
        // Every other chunk is copied whole, CRC included, so the output stays a valid PNG.
        if (!isColourSpaceChunk(&png[offset + 4]))
            out.insert(out.end(), png.begin() + long(offset), png.begin() + long(end));
        offset = end;
    }
    return out;
}

static Bytes readBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The basics our reader takes in RGBA mode; the others fail at once and would say nothing.
static std::vector<Bytes> loadSuite()
{
    std::string folder = std::string(ZATHROWE_SOURCE_DIR) + "/tests/png/pngsuite/basic";
    std::vector<std::string> paths;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".png")
            paths.push_back(entry.path().string());
    // Sorted so the suite's order, and thus each run's work, is the same from run to run.
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> suite;
    for (const std::string &path : paths) {
        Bytes png = withoutColourSpace(readBytes(path));
        // A trial decode: a file stays in the suite only if it decodes, and the image is released
        // either way.
        PngImage probe{};
        if (readPngMemory(probe, png.data(), uint32_t(png.size()), PngModeRgba))
            suite.push_back(png);
        releasePngImage(probe);
    }
    return suite;
}

// Smooth gradients with a little noise, so it compresses about as well as a drawn sprite sheet.
static Bytes makeLargePicture()
{
    size_t side = LargeSide;
    Bytes pixels(side * side * 4);
    uint32_t noise = 1;
    for (size_t y = 0; y < side; ++y) {
        for (size_t x = 0; x < side; ++x) {
            // A linear congruential step; the top 2 bits add 0 to 3 to red and the top 3 take 0 to
            // 7 from alpha, so x = 100 gives red 12 to 15.
            noise = noise * 1664525u + 1013904223u;
            uint8_t *pixel = &pixels[(y * side + x) * 4];
            pixel[0] = uint8_t(x / 8 + (noise >> 30));
            pixel[1] = uint8_t(y / 8);
            pixel[2] = uint8_t((x + y) / 16);
            pixel[3] = uint8_t(255 - (noise >> 29));
        }
    }
    PngImage image{LargeSide, LargeSide, 4, pixels.data()};
    Bytes png;
    writePngVector(image, png);
    return png;
}

static const std::vector<Bytes> &suite()
{
    // Built on the first call; later calls, including the other benchmark's, share it.
    static const std::vector<Bytes> files = loadSuite();
    return files;
}

static const Bytes &largePicture()
{
    static const Bytes png = makeLargePicture();
    return png;
}

static void decodeWithOurReader(const Bytes &png)
{
    PngImage image{};
    if (!readPngMemory(image, png.data(), uint32_t(png.size()), PngModeRgba))
        std::abort();
    // Keeps the decode from being optimised away.
    benchmark::DoNotOptimize(image.pixels);
    releasePngImage(image);
}

static void decodeWithLibpng(const Bytes &png)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        std::abort();
    image.format = PNG_FORMAT_RGBA;
    // With the RGBA format set, PNG_IMAGE_SIZE is width × height × 4; allocating and freeing it is
    // part of each timed call.
    uint8_t *pixels = new uint8_t[PNG_IMAGE_SIZE(image)];
    // A row stride of 0 lets libpng derive the stride from the width and format.
    if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr))
        std::abort();
    benchmark::DoNotOptimize(pixels);
    delete[] pixels;
}

static void suiteBytes(benchmark::State &state)
{
    size_t bytes = 0;
    for (const Bytes &png : suite())
        bytes += png.size();
    // For example, 100 iterations over 50,000 bytes of files report 5,000,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

// Each benchmark fetches its input before timing so that loading it is never measured.
static void BM_SuiteOurReader(benchmark::State &state)
{
    const std::vector<Bytes> &files = suite();
    for (auto _ : state)
        for (const Bytes &png : files)
            decodeWithOurReader(png);
    suiteBytes(state);
}

static void BM_SuiteLibpngSimplified(benchmark::State &state)
{
    const std::vector<Bytes> &files = suite();
    for (auto _ : state)
        for (const Bytes &png : files)
            decodeWithLibpng(png);
    suiteBytes(state);
}

static void BM_LargeOurReader(benchmark::State &state)
{
    const Bytes &png = largePicture();
    for (auto _ : state)
        decodeWithOurReader(png);
}

static void BM_LargeLibpngSimplified(benchmark::State &state)
{
    const Bytes &png = largePicture();
    for (auto _ : state)
        decodeWithLibpng(png);
}

// The suite runs in microseconds, the large picture in milliseconds.
BENCHMARK(BM_SuiteOurReader)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuiteLibpngSimplified)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LargeOurReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeLibpngSimplified)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
