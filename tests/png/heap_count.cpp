// Replaces the test program's operator new and delete with counting ones, for heap_count.h.
#include "png/heap_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Each block carries its requested size in front of it, so that a delete which is not told the
// size still knows what to take off the count.
constexpr size_t HeaderBytes = alignof(std::max_align_t);

// Bytes held right now by counted blocks, summed by requested size; the headers are not included.
static std::atomic<size_t> heldBytes{0};
// Highest value heldBytes has reached since the last startHeapWatch; only raised, never lowered by
// a release.
static std::atomic<size_t> peakBytes{0};
// Value of heldBytes when startHeapWatch last ran, subtracted from the peak so only growth is
// reported.
static std::atomic<size_t> watchStartBytes{0};

static void countAllocation(size_t size)
{
    // fetch_add returns the old count, so adding size gives the new total held.
    size_t held = heldBytes.fetch_add(size) + size;
    size_t peak = peakBytes.load();
    // On failure compare_exchange_weak reloads peak, so the loop ends once this total is stored or
    // another thread has stored one at least as high.
    while (held > peak && !peakBytes.compare_exchange_weak(peak, held)) {
    }
}

static size_t headerFor(size_t alignment)
{
    // At least max_align_t wide and at least the requested alignment; since alignments are powers
    // of two, a block one header past an aligned base keeps that alignment, for example 64 gives a
    // 64-byte header.
    return alignment > HeaderBytes ? alignment : HeaderBytes;
}

static void *allocateCounted(size_t size, size_t alignment)
{
    size_t header = headerFor(alignment);
    void *base = nullptr;
    // A failed posix_memalign becomes a null return, which the nothrow forms pass on and
    // allocateOrThrow turns into bad_alloc.
    if (posix_memalign(&base, header, header + size) != 0)
        return nullptr;
    unsigned char *block = static_cast<unsigned char *>(base) + header;
    *reinterpret_cast<size_t *>(block - sizeof(size_t)) = size;
    countAllocation(size);
    return block;
}

static void releaseCounted(void *pointer, size_t alignment)
{
    if (!pointer)
        return;
    unsigned char *block = static_cast<unsigned char *>(pointer);
    // Takes off the stored size, so the sized deletes need not rely on their size argument.
    heldBytes.fetch_sub(*reinterpret_cast<size_t *>(block - sizeof(size_t)));
    // The header width is recomputed from the alignment, so a block must be released with the
    // alignment it was allocated with; every unaligned form uses HeaderBytes.
    std::free(block - headerFor(alignment));
}

static void *allocateOrThrow(size_t size, size_t alignment)
{
    void *block = allocateCounted(size, alignment);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void startHeapWatch()
{
    size_t held = heldBytes.load();
    watchStartBytes.store(held);
    // Peak starts equal to the watch start and only rises afterwards, so the difference reported
    // below cannot wrap.
    peakBytes.store(held);
}

size_t heapPeakSinceWatchBytes() { return peakBytes.load() - watchStartBytes.load(); }

// Unaligned forms pass HeaderBytes, matching the unaligned deletes.
void *operator new(size_t size) { return allocateOrThrow(size, HeaderBytes); }

void *operator new[](size_t size) { return allocateOrThrow(size, HeaderBytes); }

void *operator new(size_t size, const std::nothrow_t &) noexcept
{
    return allocateCounted(size, HeaderBytes);
}

void *operator new[](size_t size, const std::nothrow_t &) noexcept
{
    return allocateCounted(size, HeaderBytes);
}

void *operator new(size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, size_t(alignment));
}

void *operator new[](size_t size, std::align_val_t alignment)
{
    return allocateOrThrow(size, size_t(alignment));
}

void *operator new(size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocateCounted(size, size_t(alignment));
}

void *operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    return allocateCounted(size, size_t(alignment));
}

void operator delete(void *pointer) noexcept { releaseCounted(pointer, HeaderBytes); }

void operator delete[](void *pointer) noexcept { releaseCounted(pointer, HeaderBytes); }

void operator delete(void *pointer, size_t) noexcept { releaseCounted(pointer, HeaderBytes); }

void operator delete[](void *pointer, size_t) noexcept { releaseCounted(pointer, HeaderBytes); }

void operator delete(void *pointer, const std::nothrow_t &) noexcept
{
    releaseCounted(pointer, HeaderBytes);
}

void operator delete[](void *pointer, const std::nothrow_t &) noexcept
{
    releaseCounted(pointer, HeaderBytes);
}

void operator delete(void *pointer, std::align_val_t alignment) noexcept
{
    releaseCounted(pointer, size_t(alignment));
}

void operator delete[](void *pointer, std::align_val_t alignment) noexcept
{
    releaseCounted(pointer, size_t(alignment));
}

void operator delete(void *pointer, size_t, std::align_val_t alignment) noexcept
{
    releaseCounted(pointer, size_t(alignment));
}

void operator delete[](void *pointer, size_t, std::align_val_t alignment) noexcept
{
    releaseCounted(pointer, size_t(alignment));
}

void operator delete(void *pointer, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    releaseCounted(pointer, size_t(alignment));
}

void operator delete[](void *pointer, std::align_val_t alignment, const std::nothrow_t &) noexcept
{
    releaseCounted(pointer, size_t(alignment));
}
