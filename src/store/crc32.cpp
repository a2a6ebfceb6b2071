// The game's own CRC-32 (the reflected 0xEDB88320 one of zlib and PNG), built at run time.
#include "store/store.h"

#include <cstdio>

Crc32 crcTable;

static constexpr uint32_t CrcPolynomial = 0x04C11DB7u; // in its unreflected form
static constexpr uint32_t CrcPreset = 0xFFFFFFFFu;
static constexpr uint32_t CrcOfUnopenableFile = 0xFFFFFFFFu;
static constexpr size_t FileChunkBytes = 1024; // read through the stack, so any size needs no heap

uint32_t reflectBits(uint32_t value, int n)
{
    uint32_t result = 0;
    for (int i = 1; i <= n; ++i) {
        if (value & 1u)
            result |= 1u << (n - i);
        value >>= 1;
    }
    return result;
}

static uint32_t tableEntry(uint32_t byteValue)
{
    uint32_t r = reflectBits(byteValue, 8) << 24;
    for (int bit = 0; bit < 8; ++bit)
        r = (r & 0x80000000u) ? (r << 1) ^ CrcPolynomial : r << 1;
    return reflectBits(r, 32);
}

void buildCrcTable(Crc32 &table)
{
    for (uint32_t i = 0; i < 256; ++i)
        table.entries[i] = tableEntry(i);
}

void crcUpdate(const Crc32 &table, uint32_t &crcRegister, const void *data, size_t length)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < length; ++i)
        crcRegister = (crcRegister >> 8) ^ table.entries[(crcRegister ^ bytes[i]) & 0xFFu];
}

uint32_t crcOfBuffer(const Crc32 &table, const void *data, size_t length)
{
    uint32_t crcRegister = CrcPreset;
    crcUpdate(table, crcRegister, data, length);
    return crcRegister ^ 0xFFFFFFFFu;
}

uint32_t crcOfFile(const Crc32 &table, const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        return CrcOfUnopenableFile;
    uint32_t crcRegister = CrcPreset;
    uint8_t chunk[FileChunkBytes];
    size_t got;
    do {
        got = std::fread(chunk, 1, sizeof chunk, file);
        crcUpdate(table, crcRegister, chunk, got);
    } while (got == sizeof chunk);
    std::fclose(file);
    return crcRegister ^ 0xFFFFFFFFu;
}
