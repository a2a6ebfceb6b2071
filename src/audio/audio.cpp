// Audio engine: OpenAL on the default device, the cues decoded whole at start-up with vorbisfile,
// the streamed music's source and a ring of cue sources taken in turn.
#include "audio/audio_local.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

AudioEngine audio = {false, {}, 0, true, {}, 0, false};

// Rows of the data list, which names each file once and checks it.
constexpr DataFileId cueFiles[SoundCueCount] = {FileBiteOgg, FileCrashOgg, FileDeathOgg,
                                                FileEatOgg,  FileDiveOgg,  FileExtralifeOgg};
static_assert(std::all_of(std::begin(cueFiles), std::end(cueFiles),
                          [](DataFileId file) { return file >= 0 && file < DataFileCount; }),
              "cueFiles needs a row of the data list for every SoundCue");
constexpr DataFileId musicFile = FileJungleOgg;

static constexpr float CueGain = 1.0f;
static constexpr int DecodeChunkBytes = 32768;

static const ALfloat Origin[3] = {0.0f, 0.0f, 0.0f};
static const ALfloat AtRest[3] = {0.0f, 0.0f, 0.0f};
static const ALfloat FacingDownZWithYUp[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};

// The player's level is in place before the music starts, so a muted game starts silent.
static void placeListener()
{
    alListenerfv(AL_POSITION, Origin);
    alListenerfv(AL_VELOCITY, AtRest);
    alListenerfv(AL_ORIENTATION, FacingDownZWithYUp);
    applySoundLevel();
}

static uint32_t loadDataSound(DataFileId file)
{
    return loadOggBuffer(dataFilePathOf(file).c_str());
}

static void playSoundCue(SoundCue cue) { playCue(audio.cueBuffers[cue], CueGain); }

void playShellCue(SoundCue cue)
{
    if (audio.running)
        playSoundCue(cue);
}

// While the game is frozen nothing sounds, and OpenAL's mixer would still wake a hundred times
// a second to mix silence: the device is paused too, where OpenAL Soft offers it.
static void holdDevice(bool held)
{
    if (held == audio.deviceHeld)
        return;
    ALCdevice *device = alcGetContextsDevice(alcGetCurrentContext());
    if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_pause_device"))
        return;
    const char *name = held ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
    auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, name));
    if (!call)
        return;
    call(device);
    audio.deviceHeld = held;
}

void holdMusic(bool held)
{
    if (!audio.running)
        return;
    if (held) {
        pauseMusic();
        holdDevice(true);
        return;
    }
    holdDevice(false);
    resumeMusic();
    feedMusic();
}

bool openAudioDevice()
{
    ALCdevice *device = alcOpenDevice(nullptr);
    if (!device)
        return false;
    ALCcontext *context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    return true;
}

void closeAudioDevice()
{
    ALCcontext *context = alcGetCurrentContext();
    if (!context)
        return;
    ALCdevice *device = alcGetContextsDevice(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// Without a device or context there is no current context: every later OpenAL call is then a
// no-op and the game runs on in silence.
void initAudio()
{
    openAudioDevice();
    audio.running = true;
    audio.deviceHeld = false;
    alGenSources(CueSourceCount, audio.cueSources);
    audio.nextCueSource = 0;
    placeListener();
    alGenSources(1, &audio.musicSource);
    startMusic(dataFilePathOf(musicFile).c_str());
    for (int cue = 0; cue < SoundCueCount; ++cue)
        audio.cueBuffers[cue] = loadDataSound(cueFiles[cue]);
    // Queued but not yet played: the main loop's first pass starts it, from where it is fed. Played
    // here, beside the window's opening, its first second ran dry on a busy machine before the
    // loop was there to refill it.
    audio.musicPlaying = true;
    soundSink = SoundSink{playSoundCue};
}

bool startLateMusic()
{
    if (!audio.running || !startMusic(dataFilePathOf(musicFile).c_str()))
        return false;
    if (audio.musicPlaying) // else the pause's end plays it
        alSourcePlay(audio.musicSource);
    return true;
}

// A decoding error ends the sound there; what was decoded before it is kept.
static void decodeAll(OggVorbis_File &vorbisFile, std::vector<char> &pcm)
{
    char chunk[DecodeChunkBytes];
    int bitstream = 0;
    for (;;) {
        long got = ov_read(&vorbisFile, chunk, DecodeChunkBytes, LittleEndian, SampleBytes,
                           SignedSamples, &bitstream);
        if (got <= 0)
            return;
        pcm.insert(pcm.end(), chunk, chunk + got);
    }
}

// Returns buffer name 0, which plays as silence, for a file that cannot be opened, is not Ogg
// Vorbis, or has more channels than a plain OpenAL buffer can hold.
uint32_t loadOggBuffer(const char *path)
{
    OggVorbis_File vorbisFile;
    MemoryFile memory;
    if (!openVorbis(path, memory, vorbisFile))
        return 0;
    vorbis_info *info = ov_info(&vorbisFile, -1);
    if (!info || info->channels < 1 || info->channels > MaxChannels) {
        ov_clear(&vorbisFile);
        return 0;
    }
    ALenum format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    ALsizei rate = static_cast<ALsizei>(info->rate);
    std::vector<char> pcm;
    decodeAll(vorbisFile, pcm);
    ov_clear(&vorbisFile);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, format, pcm.data(), static_cast<ALsizei>(pcm.size()), rate);
    return buffer;
}

void setupSource(uint32_t source, uint32_t buffer, float gain, bool looping)
{
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_PITCH, 1.0f);
    alSourcef(source, AL_GAIN, gain);
    alSourcefv(source, AL_POSITION, Origin);
    alSourcefv(source, AL_VELOCITY, AtRest);
    alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

// The ring moves on without asking whether the source is still sounding, so a cue is only cut
// short by the CueSourceCount-th cue after it. OpenAL refuses a new buffer on a source
// that is still playing, and would replay the old sound instead, so the source is stopped first.
void playCue(uint32_t buffer, float gain)
{
    uint32_t source = audio.cueSources[audio.nextCueSource];
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    setupSource(source, buffer, gain, false);
    alSourcePlay(source);
    audio.nextCueSource = (audio.nextCueSource + 1) % CueSourceCount;
}

void playBiteCue() { playSoundCue(CueBite); }
void playCrashCue() { playSoundCue(CueCrash); }
void playDeathCue() { playSoundCue(CueDeath); }
void playEatCue() { playSoundCue(CueEat); }
void playDiveCue() { playSoundCue(CueDive); }

// Called on every frame; the flag keeps OpenAL to one call per change.
void pauseMusic()
{
    if (!audio.musicPlaying)
        return;
    alSourcePause(audio.musicSource);
    audio.musicPlaying = false;
}

void resumeMusic()
{
    if (audio.musicPlaying)
        return;
    alSourcePlay(audio.musicSource); // a paused source continues where it stopped
    audio.musicPlaying = true;
}

void shutdownAudio()
{
    stopMusicStream();
    closeAudioDevice();
    audio.running = false;
}
