// The music, streamed: decoded a second ahead into a few queued OpenAL buffers and refilled
// from the main loop, so that the game neither waits at start-up for the whole track to be
// decoded nor holds all of it in memory. At the track's end the decoder goes back to the loop's
// start, which the track names in a comment: its opening plays once.
#include <AL/al.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/audio_local.h"

struct MusicStream {
    OggVorbis_File file;
    bool open;
    MemoryFile memory;
    ALenum format;
    ALsizei rate;
    ogg_int64_t loopStart; // the sample frame the end leads back to
    ALuint buffers[MusicStreamBuffers];
    int queued; // buffers handed to the source so far; all of them once the stream runs
    std::vector<char> pcm;
};
// Only the music's streaming reads or writes it, and it holds vorbisfile's and OpenAL's own
// types, which the audio header keeps out of sight.
static MusicStream stream;

// The frame the track's comment names as its loop's start; 0 (the whole track loops) when it
// names none, or one outside the track.
static ogg_int64_t loopStartOf(OggVorbis_File &file)
{
    const vorbis_comment *comment = ov_comment(&file, -1);
    const size_t nameLength = std::strlen(MusicLoopStartTag);
    const ogg_int64_t length = ov_pcm_total(&file, -1);
    for (int i = 0; comment && i < comment->comments; ++i) {
        // A comment is NAME=value, its name in any case (vorbis_comment_query would need
        // libvorbis itself linked, for these few lines).
        const char *text = comment->user_comments[i];
        if (comment->comment_lengths[i] <= static_cast<int>(nameLength) ||
            strncasecmp(text, MusicLoopStartTag, nameLength) != 0 || text[nameLength] != '=')
            continue;
        char *end = nullptr;
        const long long frame = std::strtoll(text + nameLength + 1, &end, 10);
        return end != text + nameLength + 1 && *end == '\0' && frame > 0 && frame < length ? frame
                                                                                           : 0;
    }
    return 0;
}

// Decodes the next stretch of the track into the buffer, going back to the loop's start at its
// end.
// False when nothing more can be decoded (a broken track): the music then ends there.
static bool fillBuffer(ALuint buffer)
{
    const size_t wanted = static_cast<size_t>(MusicChunkFrames) * SampleBytes *
                          (stream.format == AL_FORMAT_STEREO16 ? 2 : 1);
    stream.pcm.resize(wanted);
    size_t got = 0;
    bool rewound = false;
    while (got < wanted) {
        int bitstream = 0;
        const long read =
            ov_read(&stream.file, stream.pcm.data() + got, static_cast<int>(wanted - got),
                    LittleEndian, SampleBytes, SignedSamples, &bitstream);
        if (read > 0) {
            got += static_cast<size_t>(read);
            rewound = false;
        } else if (read == 0 && !rewound && ov_pcm_seek(&stream.file, stream.loopStart) == 0) {
            rewound = true; // a second end in a row would be an empty track
        } else {
            break;
        }
    }
    if (got == 0)
        return false;
    alBufferData(buffer, stream.format, stream.pcm.data(), static_cast<ALsizei>(got), stream.rate);
    return true;
}

static bool queueNextBuffer(ALuint buffer)
{
    if (!fillBuffer(buffer))
        return false;
    alSourceQueueBuffers(audio.musicSource, 1, &buffer);
    return true;
}

bool startMusic(const char *path)
{
    stream.open = openVorbis(path, stream.memory, stream.file);
    if (!stream.open)
        return false;
    const vorbis_info *info = ov_info(&stream.file, -1);
    if (!info || info->channels < 1 || info->channels > MaxChannels) {
        stopMusicStream();
        return false;
    }
    stream.format = info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    stream.rate = static_cast<ALsizei>(info->rate);
    stream.loopStart = loopStartOf(stream.file);
    alGenBuffers(MusicStreamBuffers, stream.buffers);
    setupSource(audio.musicSource, 0, MusicGain, false);
    stream.queued = 0;
    while (stream.queued < MusicBuffersAtStart && queueNextBuffer(stream.buffers[stream.queued]))
        ++stream.queued;
    return stream.queued > 0;
}

int musicBuffersQueued()
{
    ALint queued = 0;
    alGetSourcei(audio.musicSource, AL_BUFFERS_QUEUED, &queued);
    return queued;
}

// Fills the buffers not yet used, then each the source has finished playing; plays the source
// the first time it is fed, and again if it ran dry while the loop was held up.
void feedMusic()
{
    if (!stream.open)
        return;
    while (stream.queued < MusicStreamBuffers && queueNextBuffer(stream.buffers[stream.queued]))
        ++stream.queued;
    ALint processed = 0;
    alGetSourcei(audio.musicSource, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(audio.musicSource, 1, &buffer);
        if (!queueNextBuffer(buffer))
            break;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(audio.musicSource, AL_SOURCE_STATE, &state);
    if (audio.musicPlaying && (state == AL_INITIAL || state == AL_STOPPED) &&
        musicBuffersQueued() > 0)
        alSourcePlay(audio.musicSource);
}

void stopMusicStream()
{
    if (!stream.open)
        return;
    ov_clear(&stream.file);
    stream.open = false;
    stream.memory = MemoryFile{{}, 0};
    stream.pcm = {};
}
