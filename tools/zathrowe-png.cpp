// zathrowe-png: decodes a picture in one reader mode and writes the block back, to inspect it.
#include "png/pngcodec.h"
#include "store/store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char *const usage = "usage: zathrowe-png MODE IN.png OUT.png   (MODE: 0, 1, 3, 4 or 9)";

int fail(const std::string &message)
{
    std::fprintf(stderr, "zathrowe-png: %s\n", message.c_str());
    return 1;
}

// Only whole decimal numbers count; the reader itself decides which of them are modes.
bool parseMode(const char *text, int32_t &mode)
{
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    mode = static_cast<int32_t>(value);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("%s\n", usage);
        return finishStandardOutput("zathrowe-png", 0);
    }
    int32_t mode = 0;
    if (argc != 4 || !parseMode(argv[1], mode))
        return fail(usage);
    PngImage image{};
    PngResult readResult = readPngFile(image, argv[2], mode);
    if (readResult == 0)
        return fail(std::string("cannot read ") + argv[2] + " in mode " + argv[1]);
    std::printf("%d\n", readResult);
    PngResult writeResult = writePngFile(image, argv[3]);
    releasePngImage(image);
    if (writeResult == 0)
        return fail(std::string("cannot write ") + argv[3]);
    return finishStandardOutput("zathrowe-png", 0);
}
