// The replay files: read whole with a size limit, saved atomically through the store's own file
// code, listed and removed in the replays folder.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <mutex>
#include <unistd.h>

#include "store/store_local.h"

constexpr mode_t ReplayFileMode = 0644; // replays are there to be shared

static std::string whyNotOpened(const OpenedFile &opened, uint64_t maxBytes)
{
    switch (opened.check) {
    case FileMissing: return "cannot read: no such file";
    case FileUnreadable: return std::string("cannot read: ") + std::strerror(opened.error);
    case FileIrregular:
        return std::string("not a regular file but ") + kindOfFile(opened.info.st_mode);
    case FileTooLarge:
        return "too large: " + std::to_string(opened.info.st_size) +
               " bytes, a replay holds at most " + std::to_string(maxBytes);
    case FileRegular: break;
    }
    return "";
}

bool readRegularFileBytes(const std::string &path, uint64_t maxBytes, std::string &bytes,
                          std::string &why)
{
    bytes.clear();
    OpenedFile opened = openRegularFile(path, maxBytes);
    if (opened.check != FileRegular) {
        why = whyNotOpened(opened, maxBytes);
        return false;
    }
    // One byte past the limit tells a file that grew since it was looked at.
    const int error = readEachChunk(opened.fd, [&bytes, maxBytes](const uint8_t *chunk, size_t n) {
        bytes.append(reinterpret_cast<const char *>(chunk), n);
        return bytes.size() <= maxBytes;
    });
    if (error != 0) {
        why = std::string("cannot read: ") + std::strerror(error);
        close(opened.fd);
        return false;
    }
    close(opened.fd);
    if (bytes.size() > maxBytes) {
        why = "too large: more than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    return true;
}

static constexpr SmallFileKind ReplayFileKind = {MaxReplayFileBytes, false, "replay"};

// The game's own thread and the replays' thread take turns at the replays folder's lock, so that
// neither takes the other for another program holding it; each waits for its turn no longer than
// it would wait for the lock.
static std::timed_mutex &replayFolderTurn()
{
    static std::timed_mutex *turn = new std::timed_mutex;
    return *turn;
}

static bool takeTurn(std::unique_lock<std::timed_mutex> &turn, uint32_t lockWaitMs,
                     const std::string &path, std::string &why)
{
    turn = std::unique_lock<std::timed_mutex>(replayFolderTurn(), std::defer_lock);
    if (turn.try_lock_for(std::chrono::milliseconds(lockWaitMs)))
        return true;
    why = "the game is still busy writing beside " + path;
    return false;
}

bool saveReplayBytes(const std::string &path, const std::string &bytes, std::string &why,
                     uint32_t lockWaitMs)
{
    const SmallFileSave save{bytes, ReplayFileMode, writeAllBytes};
    std::string refusal;
    std::unique_lock<std::timed_mutex> turn;
    return takeTurn(turn, lockWaitMs, path, why) &&
           saveSmallFile(path, ReplayFileKind, save, refusal, why, LockWait{lockWaitMs, nullptr});
}

bool updateTextFile(const std::string &path,
                    const std::function<std::string(const std::string &)> &change, std::string &why,
                    uint32_t lockWaitMs)
{
    std::unique_lock<std::timed_mutex> turn;
    if (!takeTurn(turn, lockWaitMs, path, why))
        return false;
    FileUpdate update;
    update.wait = LockWait{lockWaitMs, nullptr};
    std::string refusal;
    bool replaced = false;
    if (beginUpdate(path, ReplayFileKind, update, refusal, why)) {
        if (refusal.empty()) {
            const SmallFileSave save{change(update.existing.bytes), ReplayFileMode, writeAllBytes};
            replaced = replaceInUpdate(update, ReplayFileKind, save, why);
        } else {
            why = refusal;
        }
    }
    endUpdate(update);
    return replaced;
}

// The queue of replay file work. Made once and never destroyed: the work the runner took may
// still be going on while the program ends, and must not find the queue gone.
struct ReplayFileQueue {
    std::mutex lock;
    std::condition_variable idle;
    std::deque<std::function<void()>> work;
    bool working = false; // the runner is taking the work in order
    DetachedRunner runner = nullptr;
};

static ReplayFileQueue &replayFileQueue()
{
    static ReplayFileQueue *queue = new ReplayFileQueue;
    return *queue;
}

static void workThroughQueue()
{
    ReplayFileQueue &queue = replayFileQueue();
    std::unique_lock<std::mutex> held(queue.lock);
    while (!queue.work.empty()) {
        std::function<void()> next = std::move(queue.work.front());
        queue.work.pop_front();
        held.unlock();
        next();
        held.lock();
    }
    queue.working = false;
    queue.idle.notify_all();
}

void runReplayFileWorkWith(DetachedRunner runner)
{
    ReplayFileQueue &queue = replayFileQueue();
    std::lock_guard<std::mutex> held(queue.lock);
    queue.runner = runner;
}

void queueReplayFileWork(std::function<void()> work)
{
    ReplayFileQueue &queue = replayFileQueue();
    DetachedRunner runner = nullptr;
    {
        std::lock_guard<std::mutex> held(queue.lock);
        queue.work.push_back(std::move(work));
        if (queue.working)
            return;
        queue.working = true;
        runner = queue.runner;
    }
    if (runner)
        runner(workThroughQueue);
    else
        workThroughQueue();
}

bool finishReplayFileWork(uint32_t limitMs)
{
    ReplayFileQueue &queue = replayFileQueue();
    std::unique_lock<std::mutex> held(queue.lock);
    return queue.idle.wait_for(held, std::chrono::milliseconds(limitMs),
                               [&queue] { return !queue.working; });
}

std::vector<std::string> filesEndingWith(const std::string &folder, const char *suffix)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return names;
    const size_t suffixLength = std::strlen(suffix);
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() <= suffixLength ||
            name.compare(name.size() - suffixLength, suffixLength, suffix) != 0)
            continue;
        struct stat info {};
        if (lstat((folder + "/" + name).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool removeFileIfThere(const std::string &path)
{
    return unlink(path.c_str()) == 0 || errno == ENOENT;
}
