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

#include "png/pngcodec.h"
#include "render/render.h"
#include "support/test_support.h"

namespace {

struct PictureRule {
    const char *name;
    int32_t mode; // the mode its loader reads with
    int frames;
    bool wordAlignedRows; // masks and the water are uploaded with 1- and 3-byte pixels
};

const PictureRule pictureRules[] = {
    {"effect.png", PngModeRgba, 1, false},   {"water.png", PngModeRgb, 1, true},
    {"croco.png", PngModeRgba, 5, false},    {"piranha.png", PngModeOneChannel, 3, true},
    {"digits.png", PngModeRgba, 10, false},  {"plus.png", PngModeRgba, 1, false},
    {"combo.png", PngModeRgba, 1, false},    {"score.png", PngModeRgba, 1, false},
    {"heart.png", PngModeRgba, 1, false},    {"stone.png", PngModeRgba, 3, false},
    {"trunk.png", PngModeRgba, 3, false},    {"az1.png", PngModeOneChannel, 8, true},
    {"az2.png", PngModeOneChannel, 8, true}, {"az3.png", PngModeOneChannel, 8, true},
    {"az4.png", PngModeOneChannel, 2, true}, {"title.png", PngModeRgba, 1, false},
    {"nonv.png", PngModeRgba, 1, false},
};

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// The bit depth straight from the file's header, so that the check does not depend on the
// reader's own refusal of 16-bit files.
int headerBitDepth(const std::string &bytes)
{
    return bytes.size() > 24 ? static_cast<uint8_t>(bytes[24]) : -1;
}

class PictureRuleTest : public ::testing::TestWithParam<PictureRule> {};

TEST_P(PictureRuleTest, MeetsTheFormatAndLoadsInItsLoadersMode)
{
    PictureRule rule = GetParam();
    std::string path = sourcePath(std::string("data/") + rule.name);
    EXPECT_EQ(headerBitDepth(readWholeFile(path)), 8);

    PngImage image{};
    ASSERT_NE(readPngFile(image, path.c_str(), rule.mode), 0);
    EXPECT_EQ(image.channels, rule.mode == PngModeOneChannel ? 1 : rule.mode);
    EXPECT_TRUE(isPowerOfTwo(image.width)) << image.width;
    EXPECT_EQ(image.height % rule.frames, 0) << image.height;
    EXPECT_TRUE(isPowerOfTwo(image.height / rule.frames)) << image.height / rule.frames;
    if (rule.wordAlignedRows) {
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

INSTANTIATE_TEST_SUITE_P(Data, PictureRuleTest, ::testing::ValuesIn(pictureRules),
                         [](const ::testing::TestParamInfo<PictureRule> &info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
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

TEST(PictureSheets, SpritesAndGlyphsKeepAClearBorder)
{
    // Textures repeat, so linear filtering blends a frame's edge with its opposite edge: a
    // shape touching its frame's edge would show a seam of stray pixels on the other side.
    for (const PictureRule &rule : pictureRules) {
        if (std::string(rule.name) == "water.png")
            continue; // the one picture that is meant to repeat
        PngImage image{};
        std::string path = sourcePath(std::string("data/") + rule.name);
        ASSERT_NE(readPngFile(image, path.c_str(), rule.mode), 0) << rule.name;
        EXPECT_EQ(opaqueFrameEdges(image, rule.frames), 0u) << rule.name;
        releasePngImage(image);
    }
}

struct SoundRule {
    const char *name;
    double shortest; // seconds
    double longest;  // seconds
    double loudest;  // peak sample, full scale 1
};

const SoundRule soundRules[] = {
    {"jungle.ogg", 120.0, 180.0, 0.89}, {"bite.ogg", 0.05, 1.0, 0.9}, {"crash.ogg", 0.05, 1.0, 0.9},
    {"death.ogg", 0.5, 2.0, 0.9},       {"eat.ogg", 0.05, 1.0, 0.9},  {"dive.ogg", 0.05, 1.0, 0.9},
};

struct DecodedSound {
    int channels = 0;
    long rate = 0;
    std::vector<float> samples; // interleaved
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

INSTANTIATE_TEST_SUITE_P(Data, SoundRuleTest, ::testing::ValuesIn(soundRules),
                         [](const ::testing::TestParamInfo<SoundRule> &info) {
                             std::string name = info.param.name;
                             return name.substr(0, name.find('.'));
                         });

TEST(MusicLoop, EndFlowsIntoItsStartWithoutAJump)
{
    DecodedSound music = decodeSound(sourcePath("data/jungle.ogg"));
    ASSERT_GT(music.samples.size(), 1000u);
    // The step across the seam should look like any other step of the music, not a click; the
    // samples are interleaved, so each channel's steps are a whole frame apart.
    const size_t frame = static_cast<size_t>(music.channels);
    for (size_t c = 0; c < frame; ++c) {
        double typical = 0.0;
        for (size_t i = c + frame; i < music.samples.size(); i += frame)
            typical += std::fabs(music.samples[i] - music.samples[i - frame]);
        typical /= static_cast<double>(music.samples.size() / frame - 1);
        const float first = music.samples[c],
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

// Every picture the renderer loads is a checked data file: a picture added to the loading table
// but forgotten in the data list would be loaded unchecked.
TEST(DataFolder, EveryLoadedPictureIsACheckedDataFile)
{
    std::set<std::string> checked;
    for (int i = 0; i < DataFileCount; ++i)
        checked.insert(dataFileTable[i].name);
    for (int i = 0; i < PictureFileCount; ++i)
        EXPECT_EQ(checked.count(pictureFiles[i].file), 1u) << pictureFiles[i].file;
}
