// The shipped data files against the formats the loaders and OpenGL need: 8-bit pictures with
// power-of-two frames, word-aligned rows where the upload needs them, and sounds that decode.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include "audio/audio.h"
#include "png/pngcodec.h"
#include "render/render.h"
#include "support/test_support.h"

namespace {

// The mode each way of loading reads a picture with.
int32_t readModeOf(PictureLoad load)
{
    switch (load) {
    case LoadRgb: return PngModeRgb;
    case LoadAlpha: return PngModeOneChannel;
    case LoadRgba:
    case LoadRedShifted: return PngModeRgba;
    }
    return PngModeRgba;
}

// Masks and the water are uploaded with 1- and 3-byte pixels, which OpenGL's default unpack
// alignment of 4 bytes takes only in rows of whole words.
bool needsWordAlignedRows(PictureLoad load) { return readModeOf(load) != PngModeRgba; }

std::vector<PictureFile> loadedPictures()
{
    return std::vector<PictureFile>(pictureFiles, pictureFiles + PictureFileCount);
}

// Named by set and file: the crocodile's file fills two sets, the letters' set four files.
std::string pictureTestName(const PictureFile &picture)
{
    const std::string file = dataFileTable[picture.file].name;
    return std::string(pictureSetNames[picture.set]) + "_" + file.substr(0, file.find('.'));
}

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The bit depth straight from the file's header, so that the check does not depend on the
// reader's own refusal of 16-bit files.
int headerBitDepth(const std::string &bytes)
{
    return bytes.size() > 24 ? static_cast<uint8_t>(bytes[24]) : -1;
}

class PictureRuleTest : public ::testing::TestWithParam<PictureFile> {};

TEST_P(PictureRuleTest, MeetsTheFormatAndLoadsInItsLoadersMode)
{
    const PictureFile picture = GetParam();
    const int32_t mode = readModeOf(picture.load);
    std::string path = sourcePath(std::string("data/") + dataFileTable[picture.file].name);
    EXPECT_EQ(headerBitDepth(readWholeFile(path)), 8);

    PngImage image{};
    ASSERT_NE(readPngFile(image, path.c_str(), mode), 0);
    EXPECT_EQ(image.channels, mode == PngModeOneChannel ? 1 : mode);
    EXPECT_TRUE(isPowerOfTwo(image.width)) << image.width;
    EXPECT_EQ(image.height % picture.frames, 0) << image.height;
    EXPECT_TRUE(isPowerOfTwo(image.height / picture.frames)) << image.height / picture.frames;
    if (needsWordAlignedRows(picture.load)) {
        EXPECT_EQ(image.width % 4, 0);
    }

    // Nothing but transparency: a picture that loads but shows nothing is a broken picture.
    size_t visible = 0;
    int step = image.channels;
    for (size_t i = 0; i < static_cast<size_t>(image.width) * image.height; ++i)
        visible += image.pixels[i * step + (step == 4 ? 3 : 0)] > 0;
    EXPECT_GT(visible, 0u);
    releasePngImage(image);
}

INSTANTIATE_TEST_SUITE_P(Data, PictureRuleTest, ::testing::ValuesIn(loadedPictures()),
                         [](const ::testing::TestParamInfo<PictureFile> &info) {
                             return pictureTestName(info.param);
                         });

// Counts the pixels of every frame's outermost rows and columns that are not nearly clear;
// coverage is the alpha of a colour picture or the grey of a mask.
size_t opaqueFrameEdges(const PngImage &image, int frames)
{
    int frameHeight = image.height / frames;
    int coverageByte = image.channels == 4 ? 3 : 0;
    auto coverageAt = [&](int x, int y) {
        return image
            .pixels[(static_cast<size_t>(y) * image.width + x) * image.channels + coverageByte];
    };
    size_t count = 0;
    for (int f = 0; f < frames; ++f) {
        int bottom = f * frameHeight, top = bottom + frameHeight - 1;
        for (int x = 0; x < image.width; ++x)
            count += (coverageAt(x, bottom) > 8) + (coverageAt(x, top) > 8);
        for (int y = bottom; y <= top; ++y)
            count += (coverageAt(0, y) > 8) + (coverageAt(image.width - 1, y) > 8);
    }
    return count;
}

// Every picture but the water, the one that is meant to repeat.
std::vector<PictureFile> untiledPictures()
{
    std::vector<PictureFile> pictures = loadedPictures();
    std::erase_if(pictures,
                  [](const PictureFile &picture) { return picture.set == PicturesWater; });
    return pictures;
}

class PictureBorderTest : public ::testing::TestWithParam<PictureFile> {};

// Textures repeat, so linear filtering blends a frame's edge with its opposite edge: a shape
// touching its frame's edge would show a seam of stray pixels on the other side.
TEST_P(PictureBorderTest, KeepsAClearBorder)
{
    const PictureFile picture = GetParam();
    PngImage image{};
    std::string path = sourcePath(std::string("data/") + dataFileTable[picture.file].name);
    ASSERT_NE(readPngFile(image, path.c_str(), readModeOf(picture.load)), 0);
    EXPECT_EQ(opaqueFrameEdges(image, picture.frames), 0u);
    releasePngImage(image);
}

INSTANTIATE_TEST_SUITE_P(Data, PictureBorderTest, ::testing::ValuesIn(untiledPictures()),
                         [](const ::testing::TestParamInfo<PictureFile> &info) {
                             return pictureTestName(info.param);
                         });

struct SoundRule {
    const char *name;
    double shortest; // seconds
    double longest;  // seconds
    double loudest;  // peak sample, full scale 1
};

// The music and every cue the engine loads: short cues, the longer phrase of the death.
std::vector<SoundRule> soundRules()
{
    std::vector<SoundRule> rules{{dataFileTable[musicFile].name, 120.0, 180.0, 0.89}};
    for (int32_t cue = 0; cue < SoundCueCount; ++cue) {
        const char *name = dataFileTable[cueFiles[cue]].name;
        rules.push_back(cue == CueDeath ? SoundRule{name, 0.5, 2.0, 0.9}
                                        : SoundRule{name, 0.05, 1.0, 0.9});
    }
    return rules;
}

struct DecodedSound {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples; // interleaved
    size_t loopStart = 0; // the frame the player goes back to at the end, as the track names it
};

DecodedSound decodeSound(const std::string &path)
{
    DecodedSound sound;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return sound;
    vorbis_info *info = ov_info(&file, -1);
    sound.channels = info->channels;
    sound.rate = info->rate;
    const std::string loopTag = std::string(MusicLoopStartTag) + "=";
    const vorbis_comment *comment = ov_comment(&file, -1);
    for (int i = 0; comment != nullptr && i < comment->comments; ++i)
        if (std::string(comment->user_comments[i]).rfind(loopTag, 0) == 0)
            sound.loopStart = std::stoull(comment->user_comments[i] + loopTag.size());
    int section = 0;
    for (;;) {
        float **pcm = nullptr;
        long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames <= 0)
            break;
        for (long i = 0; i < frames; ++i)
            for (int c = 0; c < sound.channels; ++c)
                sound.samples.push_back(pcm[c][i]);
    }
    ov_clear(&file);
    return sound;
}

class SoundRuleTest : public ::testing::TestWithParam<SoundRule> {};

TEST_P(SoundRuleTest, DecodesToAFittingLengthAndLevel)
{
    SoundRule rule = GetParam();
    DecodedSound sound = decodeSound(sourcePath(std::string("data/") + rule.name));
    ASSERT_GE(sound.channels, 1);
    ASSERT_LE(sound.channels, 2);
    ASSERT_GT(sound.rate, 0);
    double seconds = double(sound.samples.size()) / sound.channels / sound.rate;
    EXPECT_GE(seconds, rule.shortest);
    EXPECT_LE(seconds, rule.longest);
    float peak = 0.0f;
    double energy = 0.0;
    for (float s : sound.samples) {
        peak = std::max(peak, std::fabs(s));
        energy += double(s) * s;
    }
    EXPECT_LE(peak, rule.loudest);
    EXPECT_GT(std::sqrt(energy / sound.samples.size()), 0.01) << "too quiet to hear";
}

INSTANTIATE_TEST_SUITE_P(Data, SoundRuleTest, ::testing::ValuesIn(soundRules()),
                         [](const ::testing::TestParamInfo<SoundRule> &info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

TEST(MusicLoop, EndFlowsIntoTheLoopsStartWithoutAJump)
{
    DecodedSound music =
        decodeSound(sourcePath(std::string("data/") + dataFileTable[musicFile].name));
    ASSERT_GT(music.samples.size(), 1000u);
    // The step across the seam should look like any other step of the music, not a click; the
    // samples are interleaved, so each channel's steps are a whole frame apart.
    const size_t frame = static_cast<size_t>(music.channels);
    for (size_t c = 0; c < frame; ++c) {
        double typical = 0.0;
        for (size_t i = c + frame; i < music.samples.size(); i += frame)
            typical += std::fabs(music.samples[i] - music.samples[i - frame]);
        typical /= static_cast<double>(music.samples.size() / frame - 1);
        // At the end the player goes back to the loop's start, not to the opening.
        ASSERT_LT(music.loopStart * frame, music.samples.size());
        const float first = music.samples[music.loopStart * frame + c],
                    last = music.samples[music.samples.size() - frame + c];
        EXPECT_LT(std::fabs(first - last), 4.0 * typical) << "channel " << c;
    }
}

TEST(DataFolder, StaysSmall)
{
    // The music may take up to 2.5 MB; the pictures and the cues share what is left.
    uintmax_t total = 0;
    for (const auto &entry : std::filesystem::directory_iterator(sourcePath("data")))
        total += entry.file_size();
    EXPECT_LT(total, 3000u * 1000u);
}

} // namespace

// A picture names its file by the data check's row, so it is always a checked file; the row it
// names must be a picture, not a sound that happens to sit next to it in the list.
TEST(DataFolder, EveryLoadedPictureNamesAPictureFile)
{
    for (int i = 0; i < PictureFileCount; ++i) {
        const std::string name = dataFileTable[pictureFiles[i].file].name;
        EXPECT_TRUE(name.ends_with(".png")) << name;
    }
}
