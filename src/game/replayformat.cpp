// The replay file's bytes: a fixed header, the key events as tick gaps and key codes, the check
// values, and a CRC-32 of everything, all little-endian. The reader trusts nothing it reads.
//
//   offset  bytes  field
//   0       8      magic 89 'Z' 'R' 'P' 0D 0A 1A 0A
//   8       2      file format version (1)
//   10      2      rules version
//   12      4      the file's length in bytes, trailer included
//   16      16     the game's version, ASCII, zero-padded
//   32      8      game id: microseconds since 1970 when the game started
//   40      8      date: seconds since 1970, UTC
//   48      12     the row's name as the table stores it; zeros before it is named
//   60      1      row earned when the game ended, 0..7, or FF
//   61      1      how it ended: 0 game over, 1 Escape, 2 window closed
//   62      1      arrows held at the start: bits up, down, right, left
//   63      1      reserved, 0
//   64      4      generator state at the start
//   68      8      water phases at the start (two floats)
//   76      4      final score
//   80      4      ticks played
//   84      4      number of events E
//   88      4      number of check values C
//   92      4      bytes of events B
//   96      B      E events: the ticks since the last event (7 bits a byte, high bit: more
//                  follow), then the key's code: its index below times two, plus one for a release
//   96+B    17 C   check values: tick, generator, score, CRC-32 of the positions, lives (1 byte)
//   end-4   4      CRC-32 of all the bytes before
#include <cstring>

#include "game/game_local.h"

// PNG's trick: the high byte catches 7-bit transfers, CR LF and the 0x1A catch text-mode
// conversions.
static const uint8_t ReplayMagic[8] = {0x89, 'Z', 'R', 'P', '\r', '\n', 0x1A, '\n'};
constexpr size_t MagicBytes = sizeof ReplayMagic;

bool startsAsReplay(const std::string &bytes)
{
    return bytes.size() >= MagicBytes && std::memcmp(bytes.data(), ReplayMagic, MagicBytes) == 0;
}
constexpr size_t HeaderBytes = 96;
constexpr size_t CheckBytes = 17;  // tick, generator, score, positions (4 each), lives (1)
constexpr size_t TrailerBytes = 4; // CRC-32 of all bytes before it
constexpr size_t FormatVersionOffset = 8;
constexpr size_t RulesVersionOffset = 10;
constexpr size_t FileLengthOffset = 12;
constexpr uint8_t ArrowUpBit = 1, ArrowDownBit = 2, ArrowRightBit = 4, ArrowLeftBit = 8;

// The recorded keys, by their code in the file: an event's byte is its index times two, plus one
// for a release. Its order is part of the format.
// Escape counts where it leaves a game in its dying seconds, whose hand-off then follows on the
// title screen.
static const int32_t recordedKeys[] = {KeyUp,        KeyDown,  KeyRight, KeyLeft,
                                       KeyRightCtrl, KeySpace, KeyEscape};
constexpr int RecordedKeyCount = sizeof recordedKeys / sizeof recordedKeys[0];

const char *gameVersionText() { return ZATHROWE_VERSION; }

static int recordedKeyIndex(int32_t key)
{
    for (int i = 0; i < RecordedKeyCount; ++i)
        if (recordedKeys[i] == key)
            return i;
    return -1;
}

bool keyIsRecorded(int32_t key) { return recordedKeyIndex(key) >= 0; }

// ---- writing ---------------------------------------------------------------------------------

static void putU8(std::string &out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFFu));
}

static void putU16(std::string &out, uint32_t value)
{
    putU8(out, value);
    putU8(out, value >> 8);
}

static void putU32(std::string &out, uint32_t value)
{
    putU16(out, value & 0xFFFFu);
    putU16(out, value >> 16);
}

static void putU64(std::string &out, uint64_t value)
{
    putU32(out, static_cast<uint32_t>(value));
    putU32(out, static_cast<uint32_t>(value >> 32));
}

static uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Gaps between events are small: seven bits a byte, the high bit saying more follow.
static void putGap(std::string &out, uint32_t gap)
{
    while (gap >= 0x80u) {
        putU8(out, (gap & 0x7Fu) | 0x80u);
        gap >>= 7;
    }
    putU8(out, gap);
}

static std::string encodedEvents(const Replay &replay)
{
    std::string out;
    uint32_t previous = 0;
    for (const ReplayEvent &event : replay.events) {
        putGap(out, event.tick - previous);
        previous = event.tick;
        putU8(out, static_cast<uint32_t>(recordedKeyIndex(event.key) * 2 + (event.press ? 0 : 1)));
    }
    return out;
}

static void putHeader(std::string &out, const Replay &replay, size_t fileLength, size_t eventBytes)
{
    out.append(reinterpret_cast<const char *>(ReplayMagic), MagicBytes);
    putU16(out, replay.formatVersion);
    putU16(out, replay.rulesVersion);
    putU32(out, static_cast<uint32_t>(fileLength));
    std::string version = replay.gameVersion.substr(0, ReplayVersionBytes);
    version.resize(ReplayVersionBytes, '\0');
    out += version;
    putU64(out, replay.gameId);
    putU64(out, static_cast<uint64_t>(replay.date));
    out.append(reinterpret_cast<const char *>(replay.name), NameBytes);
    putU8(out, replay.row);
    putU8(out, replay.end);
    putU8(out, replay.startHeldArrows);
    putU8(out, 0); // reserved
    putU32(out, replay.startRandomState);
    putU32(out, bitsOf(replay.startWaterU));
    putU32(out, bitsOf(replay.startWaterV));
    putU32(out, replay.finalScore);
    putU32(out, replay.tickCount);
    putU32(out, static_cast<uint32_t>(replay.events.size()));
    putU32(out, static_cast<uint32_t>(replay.checks.size()));
    putU32(out, static_cast<uint32_t>(eventBytes));
}

std::string encodeReplay(const Replay &replay)
{
    const std::string events = encodedEvents(replay);
    const size_t length =
        HeaderBytes + events.size() + CheckBytes * replay.checks.size() + TrailerBytes;
    std::string out;
    out.reserve(length);
    putHeader(out, replay, length, events.size());
    out += events;
    for (const ReplayCheck &check : replay.checks) {
        putU32(out, check.tick);
        putU32(out, check.randomState);
        putU32(out, check.score);
        putU32(out, check.positions);
        putU8(out, static_cast<uint32_t>(check.lives));
    }
    buildCrcTable(crcTable);
    putU32(out, crcOfBuffer(crcTable, out.data(), out.size()));
    return out;
}

// ---- reading ---------------------------------------------------------------------------------

// A cursor over bytes already known to be there.
struct ByteReader {
    const uint8_t *bytes;
    size_t size;
    size_t at;
};

static uint32_t getU8(ByteReader &in) { return in.at < in.size ? in.bytes[in.at++] : 0u; }

static uint32_t getU16(ByteReader &in)
{
    const uint32_t low = getU8(in);
    return low | getU8(in) << 8;
}

static uint32_t getU32(ByteReader &in)
{
    const uint32_t low = getU16(in);
    return low | getU16(in) << 16;
}

static uint64_t getU64(ByteReader &in)
{
    const uint64_t low = getU32(in);
    return low | static_cast<uint64_t>(getU32(in)) << 32;
}

static float floatOf(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

static bool getGap(ByteReader &in, size_t end, uint32_t &gap)
{
    gap = 0;
    for (int shift = 0; shift < 32; shift += 7) {
        if (in.at >= end)
            return false;
        const uint32_t byte = getU8(in);
        gap |= (byte & 0x7Fu) << shift;
        if ((byte & 0x80u) == 0) // the shortest form only, and no bits beyond 32
            return (byte != 0 || shift == 0) && (shift < 28 || byte < 0x10u);
    }
    return false;
}

// The counts of events and checks the header gives, with the file's own length.
struct ReplayLayout {
    uint32_t eventCount;
    uint32_t checkCount;
    uint32_t eventBytes;
    uint32_t reserved; // 0 in this format
};

static void readHeader(ByteReader &in, Replay &replay, ReplayLayout &layout)
{
    in.at = FormatVersionOffset;
    replay.formatVersion = static_cast<uint16_t>(getU16(in));
    in.at = RulesVersionOffset;
    replay.rulesVersion = static_cast<uint16_t>(getU16(in));
    getU32(in); // the file's length, checked before
    const char *version = reinterpret_cast<const char *>(in.bytes + in.at);
    replay.gameVersion.assign(version, strnlen(version, ReplayVersionBytes));
    in.at += ReplayVersionBytes;
    replay.gameId = getU64(in);
    replay.date = static_cast<int64_t>(getU64(in));
    std::memcpy(replay.name, in.bytes + in.at, NameBytes);
    in.at += NameBytes;
    replay.row = static_cast<uint8_t>(getU8(in));
    replay.end = static_cast<ReplayEnd>(getU8(in));
    replay.startHeldArrows = static_cast<uint8_t>(getU8(in));
    layout.reserved = getU8(in);
    replay.startRandomState = getU32(in);
    replay.startWaterU = floatOf(getU32(in));
    replay.startWaterV = floatOf(getU32(in));
    replay.finalScore = getU32(in);
    replay.tickCount = getU32(in);
    layout.eventCount = getU32(in);
    layout.checkCount = getU32(in);
    layout.eventBytes = getU32(in);
}

static bool readEvents(ByteReader &in, const ReplayLayout &layout, Replay &replay, std::string &why)
{
    const size_t end = in.at + layout.eventBytes;
    uint32_t tick = 0;
    replay.events.clear();
    replay.events.reserve(layout.eventCount);
    for (uint32_t i = 0; i < layout.eventCount; ++i) {
        uint32_t gap = 0;
        if (!getGap(in, end, gap) || in.at >= end || gap > replay.tickCount - tick) {
            why = "damaged: event " + std::to_string(i + 1) + " is out of place";
            return false;
        }
        tick += gap;
        const uint32_t code = getU8(in);
        if (code >= 2u * RecordedKeyCount) {
            why = "damaged: event " + std::to_string(i + 1) + " has an unknown key";
            return false;
        }
        replay.events.push_back({tick, recordedKeys[code / 2], (code & 1u) == 0});
    }
    if (in.at != end) {
        why = "damaged: the events do not fill their space";
        return false;
    }
    return true;
}

static bool readChecks(ByteReader &in, const ReplayLayout &layout, Replay &replay, std::string &why)
{
    replay.checks.clear();
    replay.checks.reserve(layout.checkCount);
    uint32_t previous = 0;
    for (uint32_t i = 0; i < layout.checkCount; ++i) {
        ReplayCheck check{};
        check.tick = getU32(in);
        check.randomState = getU32(in);
        check.score = getU32(in);
        check.positions = getU32(in);
        const uint32_t lives = getU8(in); // a signed byte: the lives never leave -128..127
        check.lives =
            lives < 0x80u ? static_cast<int32_t>(lives) : static_cast<int32_t>(lives) - 0x100;
        if (check.tick <= previous || check.tick > replay.tickCount) {
            why = "damaged: check value " + std::to_string(i + 1) + " is out of place";
            return false;
        }
        previous = check.tick;
        replay.checks.push_back(check);
    }
    return true;
}

// What is wrong with the file's frame: magic, version, length and checksum; "" when it is whole.
static std::string frameProblem(const std::string &bytes, ByteReader &in)
{
    if (bytes.size() < MagicBytes || std::memcmp(bytes.data(), ReplayMagic, MagicBytes) != 0)
        return "not a replay file (unknown format)";
    if (bytes.size() < HeaderBytes + TrailerBytes)
        return "truncated: " + std::to_string(bytes.size()) + " bytes, less than a header";
    in.at = FormatVersionOffset;
    const uint32_t format = getU16(in);
    if (format > ReplayFormatVersion)
        return "made by a newer version of the game: replay format " + std::to_string(format) +
               ", this game reads format " + std::to_string(ReplayFormatVersion);
    in.at = FileLengthOffset;
    const uint32_t length = getU32(in);
    if (format == 0 || length < HeaderBytes + TrailerBytes)
        return "damaged: the header is broken";
    if (bytes.size() < length)
        return "truncated: " + std::to_string(bytes.size()) + " of " + std::to_string(length) +
               " bytes";
    if (bytes.size() > length)
        return "damaged: " + std::to_string(bytes.size() - length) + " bytes after its end";
    in.at = length - TrailerBytes;
    const uint32_t stored = getU32(in);
    buildCrcTable(crcTable);
    if (crcOfBuffer(crcTable, bytes.data(), length - TrailerBytes) != stored)
        return "damaged: checksum mismatch";
    return "";
}

// What this format writes is what it reads: anything else is damage, never a second spelling.
static bool headerIsCanonical(const Replay &replay, const ReplayLayout &layout,
                              const std::string &bytes)
{
    const size_t versionAt = FileLengthOffset + 4;
    for (size_t i = replay.gameVersion.size(); i < ReplayVersionBytes; ++i)
        if (bytes[versionAt + i] != '\0')
            return false;
    return layout.reserved == 0 && replay.end <= ReplayEndClosed &&
           (replay.startHeldArrows & ~0x0Fu) == 0 &&
           (replay.row == NoReplayRow || replay.row < HighScoreRows);
}

static bool layoutFits(const ReplayLayout &layout, size_t length)
{
    const uint64_t body = static_cast<uint64_t>(layout.eventBytes) +
                          static_cast<uint64_t>(layout.checkCount) * CheckBytes;
    return HeaderBytes + body + TrailerBytes == length && layout.eventCount <= layout.eventBytes;
}

// The recorder writes phases as the tick leaves them, wrapped into 0 to WaterWrap; anything else
// (not a number, an infinity, a huge value) no game ever had.
static bool waterPhaseRecordable(float phase) { return phase >= 0.0f && phase <= WaterWrap; }

// What no recording can hold, though the file itself is whole; "" when there is nothing.
static std::string impossibleStart(const Replay &replay)
{
    if (replay.tickCount > MaxReplayTicks)
        return "damaged: " + std::to_string(replay.tickCount) + " ticks, more than the " +
               std::to_string(MaxReplayTicks) + " (24 hours of play) a replay may hold";
    if (!waterPhaseRecordable(replay.startWaterU) || !waterPhaseRecordable(replay.startWaterV))
        return "damaged: the water's phases at the start are out of range";
    return "";
}

bool decodeReplay(const std::string &bytes, Replay &replay, std::string &why)
{
    ByteReader in{reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size(), 0};
    why = frameProblem(bytes, in);
    if (!why.empty())
        return false;
    ReplayLayout layout{};
    readHeader(in, replay, layout);
    if (!layoutFits(layout, bytes.size()) || !headerIsCanonical(replay, layout, bytes)) {
        why = "damaged: the header does not match the body";
        return false;
    }
    if (replay.rulesVersion != RulesVersion) {
        why = "made with rules version " + std::to_string(replay.rulesVersion) +
              ", this game plays rules version " + std::to_string(RulesVersion);
        return false;
    }
    why = impossibleStart(replay);
    if (!why.empty())
        return false;
    return readEvents(in, layout, replay, why) && readChecks(in, layout, replay, why);
}

bool loadReplayFile(const std::string &path, Replay &replay, std::string &why)
{
    std::string bytes;
    return readRegularFileBytes(path, MaxReplayFileBytes, bytes, why) &&
           decodeReplay(bytes, replay, why);
}

// The held-arrow bits of the start, both ways.
uint8_t heldArrowBits(const RunState &run)
{
    return static_cast<uint8_t>((run.upHeld ? ArrowUpBit : 0) | (run.downHeld ? ArrowDownBit : 0) |
                                (run.rightHeld ? ArrowRightBit : 0) |
                                (run.leftHeld ? ArrowLeftBit : 0));
}

void holdArrowsOf(uint8_t bits, RunState &run)
{
    run.upHeld = (bits & ArrowUpBit) != 0;
    run.downHeld = (bits & ArrowDownBit) != 0;
    run.rightHeld = (bits & ArrowRightBit) != 0;
    run.leftHeld = (bits & ArrowLeftBit) != 0;
}
