// Helpers of the audio tests: sox fixtures, child processes and the wave-backend reader.
#include "audio/audio_fixtures.h"
#include "audio/audio.h"

#include "support/test_support.h"

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// The running process's environment, copied into each child's so the child inherits everything the
// changes leave alone.
extern char **environ;

void makeOgg(const std::string &path, int channels, int rate, double seconds,
             const std::string &synth)
{
    // With -n, sox reads no input and writes the synth effect's tone, picking the format from the
    // path's extension. The single quotes keep a path with spaces as one argument. std::to_string
    // prints six decimals, so 0.6 s becomes "0.600000".
    std::string command = "sox -q -n -r " + std::to_string(rate) + " -c " +
                          std::to_string(channels) + " '" + path + "' synth " +
                          std::to_string(seconds) + " " + synth;
    // A non-zero result means the shell or sox failed; throwing stops a test from running on a
    // missing fixture.
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("audio test: sox could not make " + path);
}

void makeOggWithLoop(const std::string &path, double openingSeconds,
                     const std::string &openingSynth, double loopSeconds,
                     const std::string &loopSynth)
{
    // The two parts go into temporary WAV files beside the target, named after it; they are
    // removed only when every step succeeds.
    const std::string opening = path + ".opening.wav", loop = path + ".loop.wav";
    // The loop's first frame at 44,100 Hz, rounded to the nearest frame: 0.5 s of opening gives
    // 22050.
    const long long loopStart = std::llround(openingSeconds * 44100.0);
    // Each && runs the next step only if the previous one succeeded. The third sox joins the
    // opening and the loop into path and writes the comment "tag=frame".
    const std::string command =
        "sox -q -n -r 44100 -c 2 '" + opening + "' synth " + std::to_string(openingSeconds) + " " +
        openingSynth + " && sox -q -n -r 44100 -c 2 '" + loop + "' synth " +
        std::to_string(loopSeconds) + " " + loopSynth + " && sox -q '" + opening + "' '" + loop +
        "' --comment '" + MusicLoopStartTag + "=" + std::to_string(loopStart) + "' '" + path +
        "' && rm '" + opening + "' '" + loop + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("audio test: sox could not make " + path);
}

void makeGameSounds(const std::string &folder)
{
    std::string data = folder + "/data";
    // mkdir -p also makes missing parents and succeeds if the folder already exists.
    std::string command = "mkdir -p '" + data + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("audio test: cannot make " + data);
    // Long enough that no test sees the music wrap round, quiet enough to hear a cue over it.
    makeOgg(data + "/jungle.ogg", 2, 44100, 12.0, "sine 440 vol 0.6");
    for (const char *cue : {"bite", "crash", "death", "eat", "dive"})
        makeOgg(data + "/" + cue + ".ogg", 1, 22050, 0.6, "sine 2000 vol 0.5");
}

OggFacts oggFacts(const std::string &path)
{
    // vorbisfile is asked directly, so the facts do not depend on the engine's decoder.
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        throw std::runtime_error("audio test: vorbisfile cannot open " + path);
    vorbis_info *info = ov_info(&file, -1);
    // ov_pcm_total with -1 counts the whole stream, in frames per channel rather than single
    // samples.
    OggFacts facts{info->channels, info->rate, ov_pcm_total(&file, -1)};
    ov_clear(&file);
    return facts;
}

// Starts from this process's environment, then applies each change in order, the two scenario
// variables last. Every existing entry of the change's name is dropped, and a new one is added
// only if the change holds '='. {"ALSOFT_DRIVERS"} therefore removes that variable, and a later
// change of the same name wins.
static std::vector<std::string> childEnvironment(const std::string &scenario,
                                                 const std::string &folder,
                                                 const std::vector<std::string> &changes)
{
    std::vector<std::string> env;
    for (char **entry = environ; *entry; ++entry)
        env.push_back(*entry);
    std::vector<std::string> all = changes;
    all.push_back("ZATHROWE_AUDIO_CHILD=" + scenario);
    all.push_back("ZATHROWE_AUDIO_FOLDER=" + folder);
    for (const std::string &change : all) {
        std::string name = change.substr(0, change.find('='));
        // Walks downward so an erase never shifts an entry not yet visited; `i-- > 0` also ends at
        // once on an empty list.
        for (size_t i = env.size(); i-- > 0;)
            if (env[i].compare(0, name.size() + 1, name + "=") == 0)
                env.erase(env.begin() + static_cast<long>(i));
        if (change.find('=') != std::string::npos)
            env.push_back(change);
    }
    return env;
}

// posix_spawn rather than fork: OpenAL's mixer thread may be running in this process.
int runAudioChild(const std::string &scenario, const std::string &folder,
                  const std::vector<std::string> &env)
{
    std::vector<std::string> envStrings = childEnvironment(scenario, folder, env);
    std::vector<char *> envp;
    // envp points into envStrings, which must outlive the spawn.
    for (std::string &entry : envStrings)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    // On Linux this names the running executable, so the child is this same test program.
    std::string exe = "/proc/self/exe";
    char *argv[] = {exe.data(), nullptr};
    std::string errPath = folder + "/child-stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's descriptor 2 is this file, truncated on every run.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    // posix_spawn returns an error number instead of setting errno.
    int failed = posix_spawn(&child, exe.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    // A child killed by a signal also gives -1; otherwise the result is its exit code, 0 to 255.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Builds the value least significant byte first. Each byte goes through uint8_t so a high byte
// does not sign-extend. Bytes 44 AC 00 00 give 0xAC44 = 44100.
static uint32_t littleEndian(const std::string &bytes, size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    return value;
}

// Walks the RIFF chunks; the backend may leave the data size open if it was not closed.
bool readWaveCapture(const std::string &path, WaveCapture &capture)
{
    std::string bytes = readWholeFile(path);
    // A RIFF header is 12 bytes: "RIFF", a size, then "WAVE".
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    int bits = 0;
    size_t at = 12;
    // Each chunk starts with a 4-byte id and a 4-byte little-endian size.
    while (at + 8 <= bytes.size()) {
        std::string id = bytes.substr(at, 4);
        size_t size = littleEndian(bytes, at + 4, 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            // Within the fmt body, channels sit at offset 2, the rate at 4 and bits per sample at
            // 14.
            capture.channels = static_cast<int>(littleEndian(bytes, body + 2, 2));
            capture.rate = static_cast<int>(littleEndian(bytes, body + 4, 4));
            bits = static_cast<int>(littleEndian(bytes, body + 14, 2));
        } else if (id == "data") {
            // A data chunk met before fmt, or with samples not 16-bit, is refused.
            if (bits != 16 || capture.channels < 1)
                return false;
            // Clamped to the bytes actually present. An odd trailing byte is dropped by the
            // division by 2.
            size = std::min(size, bytes.size() - body);
            capture.samples.resize(size / 2);
            // Copied as is, which relies on the host being little-endian like the file.
            std::memcpy(capture.samples.data(), bytes.data() + body, capture.samples.size() * 2);
            return true;
        }
        // Chunks are padded to an even length, so an odd size skips one more byte.
        at = body + size + (size & 1);
    }
    return false;
}

double toneAmplitude(const WaveCapture &capture, size_t first, size_t count, double hz)
{
    const double pi = 3.14159265358979323846;
    // The Goertzel coefficient 2cos(2πf/rate). Over 2205 frames, 440 Hz is exactly 22 cycles and
    // 2000 Hz exactly 100.
    double coefficient = 2.0 * std::cos(2.0 * pi * hz / capture.rate);
    double previous = 0.0, beforePrevious = 0.0;
    for (size_t i = first; i < first + count; ++i) {
        // Only channel 0 of each frame is read, scaled to -1 to 1.
        double sample = capture.samples[i * capture.channels] / 32768.0;
        double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The squared magnitude of the DFT bin. A full-scale sine on the bin has magnitude count/2, so
    // the result below is 1.
    double power = previous * previous + beforePrevious * beforePrevious -
                   coefficient * previous * beforePrevious;
    // max keeps a slightly negative rounding error away from sqrt.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(count);
}

int peakLevel(const WaveCapture &capture, size_t first, size_t count)
{
    int peak = 0;
    // Scans every channel of each frame. Converting to int first lets -32768 become 32768 without
    // overflow.
    for (size_t i = first * capture.channels; i < (first + count) * capture.channels; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(capture.samples[i])));
    return peak;
}

std::string writeWaveConfig(const std::string &folder, const std::string &wavePath)
{
    std::string path = folder + "/alsoft.conf";
    // Stereo int16 at 44,100 Hz matches the 16-bit samples readWaveCapture accepts and the rate
    // the tests check.
    writeWholeFile(path, "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\n"
                         "frequency = 44100\n\n[wave]\nfile = " +
                             wavePath + "\n");
    return path;
}
