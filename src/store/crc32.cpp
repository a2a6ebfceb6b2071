// The game's own CRC-32 (the reflected 0xEDB88320 one of zlib and PNG), built at run time.
#include "store/store_local.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

Crc32 crcTable;

static constexpr uint32_t CrcPolynomial = 0x04C11DB7u; // in its unreflected form
static constexpr uint32_t CrcPreset = 0xFFFFFFFFu;
static constexpr uint32_t CrcOfUnopenableFile = 0xFFFFFFFFu;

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

static uint32_t afterByte(const Crc32 &table, uint32_t crcRegister, uint8_t byte)
{
    return (crcRegister >> 8) ^ table.entries[(crcRegister ^ byte) & 0xFFu];
}

void buildCrcTable(Crc32 &table)
{
    for (uint32_t i = 0; i < 256; ++i)
        table.entries[i] = tableEntry(i);
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t carried = table.entries[i];
        for (uint32_t *slice : table.slices) {
            carried = afterByte(table, carried, 0);
            slice[i] = carried;
        }
    }
}

static uint32_t littleEndianWord(const uint8_t *bytes)
{
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

// Eight bytes in one step: each byte's entry carried through the bytes after it, which is what
// the byte-at-a-time loop gives, in a quarter of the time. The start-up check sums every data
// file, the music among them, before the window opens.
void crcUpdate(const Crc32 &table, uint32_t &crcRegister, const void *data, size_t length)
{
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    const uint32_t(&s)[7][256] = table.slices;
    for (; length >= 8; bytes += 8, length -= 8) {
        const uint32_t low = littleEndianWord(bytes) ^ crcRegister;
        const uint32_t high = littleEndianWord(bytes + 4);
        crcRegister = s[6][low & 0xFFu] ^ s[5][(low >> 8) & 0xFFu] ^ s[4][(low >> 16) & 0xFFu] ^
                      s[3][low >> 24] ^ s[2][high & 0xFFu] ^ s[1][(high >> 8) & 0xFFu] ^
                      s[0][(high >> 16) & 0xFFu] ^ table.entries[high >> 24];
    }
    for (; length > 0; ++bytes, --length)
        crcRegister = afterByte(table, crcRegister, *bytes);
}

uint32_t crcOfBuffer(const Crc32 &table, const void *data, size_t length)
{
    uint32_t crcRegister = CrcPreset;
    crcUpdate(table, crcRegister, data, length);
    return crcRegister ^ 0xFFFFFFFFu;
}

// Read only when it is a regular file no larger than the limit, so that a FIFO, a device or an
// endless file in a data file's place cannot hang the program. The words follow the file's path
// in the start-up error, so they are shorter than the score file's.
static int openCheckedFile(const char *path, uint64_t maxBytes, std::string &problem)
{
    const OpenedFile opened = openRegularFile(path, maxBytes);
    if (opened.check == FileMissing)
        problem = "missing";
    else if (opened.check == FileUnreadable)
        problem = std::string("unreadable: ") + std::strerror(opened.error);
    else if (opened.check == FileIrregular)
        problem = "not a regular file";
    else if (opened.check == FileTooLarge)
        problem = "far larger than any file of the game";
    return opened.fd;
}

static bool crcOfOpenFile(const Crc32 &table, int fd, uint32_t &crc, std::string &problem)
{
    uint32_t crcRegister = CrcPreset;
    const int error = readEachChunk(fd, [&](const uint8_t *bytes, size_t n) {
        crcUpdate(table, crcRegister, bytes, n);
        return true;
    });
    if (error != 0) {
        problem = std::string("unreadable: ") + std::strerror(error);
        return false;
    }
    crc = crcRegister ^ 0xFFFFFFFFu;
    return true;
}

bool crcOfRegularFile(const Crc32 &table, const char *path, uint64_t maxBytes, uint32_t &crc,
                      std::string &problem)
{
    const int fd = openCheckedFile(path, maxBytes, problem);
    if (fd < 0)
        return false;
    const bool read = crcOfOpenFile(table, fd, crc, problem);
    close(fd);
    return read;
}

bool readRegularFileBytes(const char *path, uint64_t maxBytes, std::vector<uint8_t> &bytes,
                          std::string &problem)
{
    bytes.clear();
    const int fd = openCheckedFile(path, maxBytes, problem);
    if (fd < 0)
        return false;
    // Room for the whole file at once: the music's megabytes grown chunk by chunk were copied
    // over and over at every start.
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0)
        bytes.reserve(static_cast<size_t>(info.st_size));
    const int error = readEachChunk(fd, [&bytes](const uint8_t *chunk, size_t n) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        return true;
    });
    close(fd);
    if (error != 0)
        problem = std::string("unreadable: ") + std::strerror(error);
    return error == 0;
}

uint32_t crcOfFile(const Crc32 &table, const char *path)
{
    uint32_t crc = 0;
    std::string problem;
    if (!crcOfRegularFile(table, path, UINT64_MAX, crc, problem))
        return CrcOfUnopenableFile;
    return crc;
}
