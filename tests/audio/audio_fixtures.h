// Helpers of the audio tests: Ogg Vorbis fixtures made with sox, child processes that start
// OpenAL afresh, and a reader for the WAV files of OpenAL Soft's wave backend.
#pragma once

#include <string>
#include <vector>

// Writes a tone of the given length as Ogg Vorbis; sox's synth syntax after "synth <seconds>".
void makeOgg(const std::string &path, int channels, int rate, double seconds,
             const std::string &synth);

// A stereo 44,100 Hz track of an opening then a loop, each a tone in sox's synth syntax, whose
// comment names the loop's first frame as the game's music does.
void makeOggWithLoop(const std::string &path, double openingSeconds,
                     const std::string &openingSynth, double loopSeconds,
                     const std::string &loopSynth);

// The six sounds the engine loads, under folder/data: a 440 Hz music and five 2000 Hz cues.
void makeGameSounds(const std::string &folder);
constexpr double MusicToneHz = 440.0;
constexpr double CueToneHz = 2000.0;

// What vorbisfile itself says the file holds.
struct OggFacts {
    int channels;
    long rate;
    long long frames;
};
OggFacts oggFacts(const std::string &path);

// Runs this test program again as a child that plays the named scenario (see audio_child.cpp)
// in the folder, with these environment changes ("NAME=value" sets, "NAME" alone removes).
// Returns the exit status; the child's standard error is in folder/child-stderr.txt.
int runAudioChild(const std::string &scenario, const std::string &folder,
                  const std::vector<std::string> &env);

// A WAV file as OpenAL Soft's wave backend writes it, reduced to 16-bit frames.
struct WaveCapture {
    int channels = 0;
    int rate = 0;
    std::vector<short> samples; // interleaved
};
bool readWaveCapture(const std::string &path, WaveCapture &capture);

// The amplitude (0 to 1 of full scale) of one frequency in the first channel of frames
// [first, first + count), found with the Goertzel filter.
double toneAmplitude(const WaveCapture &capture, size_t first, size_t count, double hz);
int peakLevel(const WaveCapture &capture, size_t first, size_t count);

// An OpenAL Soft configuration that sends all sound into the WAV file.
std::string writeWaveConfig(const std::string &folder, const std::string &wavePath);
