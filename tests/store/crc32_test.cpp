// The CRC-32 against its published check value, the standard table, and files read in pieces.
#include "store/store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Returned by value, so each test gets its own copy of the built table.
Crc32 freshTable()
{
    Crc32 table;
    std::memset(&table, 0xA5, sizeof table); // building must overwrite whatever was there
    buildCrcTable(table);
    return table;
}

// Byte i is (i * 131 + 7) mod 256, so 7, 138, 13, ... Because 131 is odd, every run of 256 bytes
// holds each byte value once.
std::string patternBytes(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<char>((i * 131 + 7) % 256);
    return bytes;
}

// The 0x1FF and 0x300 cases show that bits at or above n are dropped rather than folded in: only
// the low n bits are reversed.
TEST(Crc32, ReflectBitsReversesTheLowBitsAndDropsTheRest)
{
    struct Case {
        uint32_t value;
        int n;
        uint32_t expected;
    } cases[] = {
        {0x01, 8, 0x80},
        {0x80, 8, 0x01},
        {0xF0, 8, 0x0F},
        {0x1FF, 8, 0xFF},
        {0x300, 8, 0x00},
        {0x04C11DB7, 32, 0xEDB88320},
        {0x00000001, 32, 0x80000000},
        {0, 32, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reflectBits(c.value, c.n), c.expected) << "value " << c.value << " n " << c.n;
}

// Spot-checks the first, second, middle and last of the 256 entries against the standard reflected
// table.
TEST(Crc32, TableHoldsTheStandardReflectedEntries)
{
    Crc32 table = freshTable();
    struct Case {
        int index;
        uint32_t entry;
    } cases[] = {{0, 0x00000000}, {1, 0x77073096}, {128, 0xEDB88320}, {255, 0x2D02EF8D}};
    for (const Case &c : cases)
        EXPECT_EQ(table.entries[c.index], c.entry) << "entry " << c.index;
}

// The empty buffer gives 0 because the all-ones start is undone by the final all-ones XOR, as in
// crcByteAtATime.
TEST(Crc32, BuffersGiveTheirKnownChecksums)
{
    Crc32 table = freshTable();
    struct Case {
        std::string bytes;
        uint32_t crc;
    } cases[] = {
        {"123456789", 0xCBF43926},
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {std::string(32, '\0'), 0x190A55AD},
    };
    for (const Case &c : cases)
        EXPECT_EQ(crcOfBuffer(table, c.bytes.data(), c.bytes.size()), c.crc)
            << '"' << c.bytes << '"';
}

// crcUpdate only advances a caller-held register, seeded here with all ones and never finalised,
// so raw registers are compared. Splits at 0 and 3000 leave one call with an empty piece.
TEST(Crc32, UpdatingInTwoPiecesEqualsOnePass)
{
    Crc32 table = freshTable();
    std::string bytes = patternBytes(3000);
    uint32_t whole = 0xFFFFFFFF;
    crcUpdate(table, whole, bytes.data(), bytes.size());
    for (size_t split : {size_t(0), size_t(1), size_t(1024), size_t(2999), size_t(3000)}) {
        uint32_t pieces = 0xFFFFFFFF;
        crcUpdate(table, pieces, bytes.data(), split);
        crcUpdate(table, pieces, bytes.data() + split, bytes.size() - split);
        EXPECT_EQ(pieces, whole) << "split at " << split;
    }
    // A zero-length update must leave even an unusual register value as it was.
    uint32_t untouched = 0x12345678;
    crcUpdate(table, untouched, bytes.data(), 0);
    EXPECT_EQ(untouched, 0x12345678u);
}

// The sum a byte at a time, from the entries alone, as the check values define it.
uint32_t crcByteAtATime(const Crc32 &table, const std::string &bytes)
{
    // Each byte is XORed into the register's low byte, which picks an entry; the register shifts
    // right by 8 and takes that entry. For an empty string the result is 0xFFFFFFFF ^ 0xFFFFFFFF =
    // 0.
    uint32_t crcRegister = 0xFFFFFFFF;
    for (const char byte : bytes)
        crcRegister =
            (crcRegister >> 8) ^ table.entries[(crcRegister ^ static_cast<uint8_t>(byte)) & 0xFFu];
    return crcRegister ^ 0xFFFFFFFF;
}

// Eight bytes a step, then what is left a byte at a time: every length round the step, from
// every start within one (a start off the word's alignment reads its bytes all the same).
class CrcByTheEight : public ::testing::TestWithParam<size_t> {};

// The copied piece starts at the string's own allocation, while the in-place pointer starts 0 to 7
// bytes into it. Both must give the reference sum. The longest case reads from byte 7 up to byte
// 62, within the 64 bytes.
TEST_P(CrcByTheEight, EqualsTheSumAByteAtATime)
{
    Crc32 table = freshTable();
    const std::string bytes = patternBytes(64);
    for (size_t start = 0; start < 8; ++start) {
        const std::string piece = bytes.substr(start, GetParam());
        EXPECT_EQ(crcOfBuffer(table, piece.data(), piece.size()), crcByteAtATime(table, piece))
            << "from byte " << start;
        EXPECT_EQ(crcOfBuffer(table, bytes.data() + start, GetParam()),
                  crcByteAtATime(table, piece))
            << "in place from byte " << start;
    }
}

// The name generator turns each length into a test name such as Bytes55.
INSTANTIATE_TEST_SUITE_P(Lengths, CrcByTheEight,
                         ::testing::Values(0, 1, 7, 8, 9, 15, 16, 17, 23, 24, 25, 55),
                         [](const ::testing::TestParamInfo<size_t> &info) {
                             return "Bytes" + std::to_string(info.param);
                         });

TEST(Crc32, FilesOfAnyLengthMatchTheirBuffer)
{
    Crc32 table = freshTable();
    TempDir dir;
    // Lengths around the 1024-byte read size, where an off-by-one would show.
    for (size_t length : {size_t(0), size_t(1), size_t(1023), size_t(1024), size_t(1025),
                          size_t(2048), size_t(5000)}) {
        std::string bytes = patternBytes(length);
        std::string path = dir.file("data-" + std::to_string(length));
        writeWholeFile(path, bytes);
        EXPECT_EQ(crcOfFile(table, path.c_str()), crcOfBuffer(table, bytes.data(), bytes.size()))
            << length << " bytes";
    }
    // This reuses the empty file written in the loop. An empty file gives 0 like an empty buffer,
    // which sets it apart from the all-ones result of a file that cannot be opened.
    std::string empty = dir.file("data-0");
    EXPECT_EQ(crcOfFile(table, empty.c_str()), 0u);
}

TEST(Crc32, FileThatCannotBeOpenedGivesAllOnes)
{
    Crc32 table = freshTable();
    TempDir dir;
    EXPECT_EQ(crcOfFile(table, dir.file("missing").c_str()), 0xFFFFFFFFu);
    // The second path lies under a directory that does not exist.
    EXPECT_EQ(crcOfFile(table, dir.file("missing/below").c_str()), 0xFFFFFFFFu);
}

} // namespace
