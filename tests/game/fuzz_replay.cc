// libFuzzer target: arbitrary bytes through the replay reader, as they are and resealed (their
// length and checksum made right, so that the fuzzer reaches past the checksum into the events
// and checks). A replay the reader takes must encode back to exactly the bytes it came from.
#include "game/game.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t LengthOffset = 12;
constexpr size_t MinimumResealed = 100;

static void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

static void decodeAndCheck(const std::string &bytes)
{
    Replay replay;
    std::string why;
    if (!decodeReplay(bytes, replay, why)) {
        require(!why.empty() && why.find('\n') == std::string::npos);
        return;
    }
    require(encodeReplay(replay) == bytes);
    require(replay.checks.size() <= bytes.size() && replay.events.size() <= bytes.size());
}

static std::string resealed(std::string bytes)
{
    const uint32_t length = static_cast<uint32_t>(bytes.size());
    for (size_t i = 0; i < 4; ++i)
        bytes[LengthOffset + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    bytes.resize(bytes.size() - 4);
    buildCrcTable(crcTable);
    const uint32_t crc = crcOfBuffer(crcTable, bytes.data(), bytes.size());
    for (size_t i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    decodeAndCheck(bytes);
    if (size >= MinimumResealed)
        decodeAndCheck(resealed(bytes));
    return 0;
}
