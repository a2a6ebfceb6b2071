// Decoding Ogg Vorbis files into OpenAL buffers, and files that cannot be decoded.
#include "audio/audio_fixtures.h"
#include "audio/audio_local.h"
#include "support/test_support.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

// Every test opens the audio device in SetUp and closes it in TearDown, and the ASSERT ends a test
// before its body when opening fails. With OpenAL Soft, ALSOFT_DRIVERS=null picks its null
// backend, so no sound hardware is needed.
struct OggLoader : ::testing::Test {
    TempDir dir;
    void SetUp() override
    {
        ASSERT_TRUE(openAudioDevice()) << "needs ALSOFT_DRIVERS=null or a device";
    }
    void TearDown() override { closeAudioDevice(); }
};

// The value starts at -1, so a query that writes nothing reads as -1. No channel count, bit depth,
// rate or size can take that value.
ALint bufferValue(uint32_t buffer, ALenum what)
{
    ALint value = -1;
    alGetBufferi(buffer, what, &value);
    return value;
}

// Counts the descriptors this process holds open, as Linux lists them in /proc/self/fd. The
// iterator's own descriptor is counted too, but it is there on every call, so two counts still
// compare.
size_t openFileCount()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST_F(OggLoader, BufferHoldsTheWholeFileAtItsFormatAndRate)
{
    struct Case {
        const char *name;
        int channels;
        int rate;
        double seconds;
    } cases[] = {
        {"mono-22050", 1, 22050, 0.5},
        {"stereo-44100", 2, 44100, 0.5},
        {"mono-8000-short", 1, 8000, 0.013},
        {"stereo-48000-many-chunks", 2, 48000, 2.37}, // about 14 reads of 32,768 bytes
    };
    for (const Case &c : cases) {
        std::string path = dir.file(std::string(c.name) + ".ogg");
        makeOgg(path, c.channels, c.rate, c.seconds, "sine 440 vol 0.5");
        OggFacts facts = oggFacts(path);
        ASSERT_EQ(facts.channels, c.channels);
        uint32_t buffer = loadOggBuffer(path.c_str());
        ASSERT_NE(buffer, 0u) << c.name;
        EXPECT_EQ(bufferValue(buffer, AL_CHANNELS), c.channels) << c.name;
        EXPECT_EQ(bufferValue(buffer, AL_BITS), 16) << c.name;
        EXPECT_EQ(bufferValue(buffer, AL_FREQUENCY), c.rate) << c.name;
        // Samples are 16-bit, so a frame takes channels × 2 bytes: stereo-44100 at 0.5 s is about
        // 22,050 frames and 88,200 bytes.
        EXPECT_EQ(bufferValue(buffer, AL_SIZE), facts.frames * c.channels * 2) << c.name;
        EXPECT_GT(facts.frames, 0) << c.name;
    }
    // alGetError reports the first error left since its last call, so this one check covers every
    // load and query in the loop.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OggLoader, GameSoundsDecodeWhole)
{
    for (const char *name : {"jungle", "bite", "crash", "death", "eat", "dive"}) {
        std::string path = sourcePath(std::string("data/") + name + ".ogg");
        OggFacts facts = oggFacts(path);
        uint32_t buffer = loadOggBuffer(path.c_str());
        ASSERT_NE(buffer, 0u) << name;
        // The expected rate and channels are read from each file by oggFacts, so each shipped
        // sound is checked against its own format, not a fixed one.
        EXPECT_EQ(bufferValue(buffer, AL_FREQUENCY), facts.rate) << name;
        EXPECT_EQ(bufferValue(buffer, AL_CHANNELS), facts.channels) << name;
        EXPECT_EQ(bufferValue(buffer, AL_SIZE), facts.frames * facts.channels * 2) << name;
    }
}

TEST_F(OggLoader, FilesThatCannotBeDecodedGiveSilenceAndStayClosed)
{
    writeWholeFile(dir.file("text.ogg"), "this is not an Ogg Vorbis stream\n");
    writeWholeFile(dir.file("empty.ogg"), "");
    std::filesystem::create_directory(dir.file("folder.ogg"));
    // This is a valid Ogg Vorbis file, but with six channels it is among the inputs that must give
    // 0.
    makeOgg(dir.file("six.ogg"), 6, 22050, 0.2, "sine 440 vol 0.5");
    std::string whole = readWholeFile(dir.file("six.ogg"));
    writeWholeFile(dir.file("head.ogg"), whole.substr(0, 40)); // cut inside the first page
    // The count is taken after every file is written, so only the six load attempts can change it.
    // A descriptor left open by a failed load raises it.
    size_t filesBefore = openFileCount();
    for (const char *name :
         {"missing.ogg", "text.ogg", "empty.ogg", "folder.ogg", "six.ogg", "head.ogg"}) {
        std::string path = dir.file(name);
        EXPECT_EQ(loadOggBuffer(path.c_str()), 0u) << name;
    }
    EXPECT_EQ(openFileCount(), filesBefore);
}

TEST_F(OggLoader, DecodingErrorKeepsWhatCameBefore)
{
    std::string path = dir.file("long.ogg");
    makeOgg(path, 1, 22050, 4.0, "whitenoise");
    OggFacts facts = oggFacts(path);
    std::string bytes = readWholeFile(path);
    // Scrambling a stretch in the middle breaks the pages there: decoding stops at the hole.
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    std::string damaged = dir.file("damaged.ogg");
    writeWholeFile(damaged, bytes);
    uint32_t buffer = loadOggBuffer(damaged.c_str());
    ASSERT_NE(buffer, 0u);
    // Whole, the 4 s mono file at 22,050 Hz is about 88,200 frames, or 176,400 bytes. The damage
    // starts halfway through its bytes, so the kept size should lie between about 44,100 and
    // 132,300 bytes.
    ALint size = bufferValue(buffer, AL_SIZE);
    EXPECT_GT(size, facts.frames * 2 / 4) << "the part before the damage is kept";
    EXPECT_LT(size, facts.frames * 2 * 3 / 4) << "nothing after the damage is decoded";
    // An even size means only whole 16-bit samples were kept.
    EXPECT_EQ(size % 2, 0);
}

} // namespace

// Every sound the engine loads is an Ogg Vorbis row of the data list of its own.
TEST(SoundFiles, EveryLoadedSoundIsAnOggFileOfItsOwn)
{
    // A set drops duplicate names, so its size falls below the cue count plus one exactly when two
    // sounds share a file.
    std::set<std::string> names;
    for (const DataFileId file : cueFiles)
        names.insert(dataFileTable[file].name);
    names.insert(dataFileTable[musicFile].name);
    EXPECT_EQ(names.size(), std::size(cueFiles) + 1) << "two sounds share a file";
    for (const std::string &name : names)
        EXPECT_EQ(name.substr(name.size() - 4), ".ogg") << name;
}

// The music's file is marked as music in the table, and no cue's is: the browser fetches the
// marked rows after the first picture and checks them then, and the cues must be there at once.
TEST(SoundFiles, OnlyTheMusicIsMarkedToComeLate)
{
    EXPECT_EQ(dataFileTable[musicFile].role, DataRole::Music) << dataFileTable[musicFile].name;
    for (const DataFileId file : cueFiles)
        EXPECT_EQ(dataFileTable[file].role, DataRole::PictureOrCue) << dataFileTable[file].name;
}
