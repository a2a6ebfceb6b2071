// Ogg Vorbis from memory: the data files are decoded from the very bytes the start-up check
// read, so each is read from the disk once and what is played is what was checked.
#include <cstring>

#include "audio/audio_local.h"

static size_t readMemory(void *into, size_t size, size_t count, void *source)
{
    MemoryFile &memory = *static_cast<MemoryFile *>(source);
    const size_t left = memory.bytes.size() - memory.position;
    const size_t wanted = size * count;
    const size_t got = wanted < left ? wanted : left;
    std::memcpy(into, memory.bytes.data() + memory.position, got);
    memory.position += got;
    return size == 0 ? 0 : got / size;
}

static int seekMemory(void *source, ogg_int64_t offset, int whence)
{
    MemoryFile &memory = *static_cast<MemoryFile *>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(memory.position);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(memory.bytes.size());
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(memory.bytes.size()))
        return -1;
    memory.position = static_cast<size_t>(target);
    return 0;
}

static long tellMemory(void *source)
{
    return static_cast<long>(static_cast<MemoryFile *>(source)->position);
}

static const ov_callbacks MemoryCallbacks = {readMemory, seekMemory, nullptr, tellMemory};

bool openVorbis(const char *path, MemoryFile &memory, OggVorbis_File &file)
{
    memory = MemoryFile{{}, 0};
    if (takeCheckedDataBytes(path, memory.bytes))
        return ov_open_callbacks(&memory, &file, nullptr, 0, MemoryCallbacks) == 0;
    return ov_fopen(path, &file) == 0; // on failure both have closed what they opened
}
