// The outbox: games the player chose to share, kept as files beside the replays until the world's
// table has them, so that a game played offline, or left when the game closed, is sent later.
// Its file work runs in the replays' queue, beside the game and in the order it was asked.
#include "store/store_local.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>

std::string outboxFolder()
{
    const std::string &scores = highScorePath();
    // As for the replays: no table on disk, or a path the table is not kept at, keeps no outbox.
    if (scores.empty() || scoreFileRefused())
        return "";
    const size_t slash = scores.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : scores.substr(0, slash);
    return folder + "/" + OutboxFolderName;
}

static void sayOutboxFailure(const std::string &what, const std::string &why)
{
    std::fprintf(stderr, "zathrowe: outbox: %s: %s\n", what.c_str(), why.c_str());
}

void keepInOutbox(const std::string &folder, const std::string &name, const std::string &bytes)
{
    if (folder.empty())
        return;
    queueReplayFileWork([folder, name, bytes] {
        std::string why;
        if (!saveReplayBytes(folder + "/" + name, bytes, why, OutboxLockWaitMs))
            sayOutboxFailure(folder + "/" + name, why);
    });
}

void dropFromOutbox(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return;
    queueReplayFileWork([folder, name] {
        if (!removeFileIfThere(folder + "/" + name))
            sayOutboxFailure(folder + "/" + name, std::strerror(errno));
    });
}

void setAsideRefused(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return;
    queueReplayFileWork([folder, name] {
        const std::string aside = folder + "/" + RefusedFolderName;
        if (mkdir(aside.c_str(), 0700) != 0 && errno != EEXIST) {
            sayOutboxFailure(aside, std::strerror(errno));
            return;
        }
        if (std::rename((folder + "/" + name).c_str(), (aside + "/" + name).c_str()) != 0 &&
            errno != ENOENT)
            sayOutboxFailure(folder + "/" + name, std::strerror(errno));
    });
}

// The answer to a look into the folder, shared by the game's thread and the queue's.
struct OutboxLook {
    std::mutex lock;
    bool done = false;
    std::vector<OutboxFile> files;
    std::string ownBest;
};
// The latest question only: made on the game's thread, answered in the queue.
static std::shared_ptr<OutboxLook> outboxLook;

void askOutbox(const std::string &folder)
{
    auto look = std::make_shared<OutboxLook>();
    outboxLook = look;
    queueReplayFileWork([folder, look] {
        std::vector<OutboxFile> files;
        for (const std::string &name : filesEndingWith(folder, ReplayFileSuffixText)) {
            OutboxFile file{name, {}};
            std::string why;
            if (readRegularFileBytes(folder + "/" + name, MaxReplayFileBytes, file.bytes, why))
                files.push_back(std::move(file));
            else
                sayOutboxFailure(folder + "/" + name, why);
        }
        std::string ownBest, why;
        if (!readRegularFileBytes(folder + "/" + OwnBestFileName, MaxOwnBestFileBytes, ownBest,
                                  why))
            ownBest.clear(); // none yet, or one that cannot be read: no row is shown
        const std::lock_guard<std::mutex> held(look->lock);
        look->files = std::move(files);
        look->ownBest = std::move(ownBest);
        look->done = true;
    });
}

bool outboxAnswered(std::vector<OutboxFile> &files, std::string &ownBest)
{
    if (!outboxLook)
        return false;
    {
        const std::lock_guard<std::mutex> held(outboxLook->lock);
        if (!outboxLook->done)
            return false;
        files = std::move(outboxLook->files);
        ownBest = std::move(outboxLook->ownBest);
    }
    outboxLook.reset();
    return true;
}
