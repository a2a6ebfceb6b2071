// The replay checks: a bounded queue before a bounded pool of workers, each check run by this
// program started again on its own (--verify-stdin), since the rules keep the game's world in
// one process-wide record. A check past its time is killed; the HTTP threads never run the rules.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <sstream>

#include "server/server.h"

extern char **environ;

// The first line holds four figures (outcome, score, ticks, and 1 or 0 for handedOver), and
// everything after it is the reason.
std::string formatVerdict(const ReplayVerdict &verdict)
{
    std::ostringstream out;
    out << static_cast<int>(verdict.outcome) << ' ' << verdict.score << ' ' << verdict.ticks << ' '
        << (verdict.handedOver ? 1 : 0) << '\n'
        << verdict.line;
    return out.str();
}

ReplayVerdict parseVerdict(const std::string &text, bool &parsed)
{
    ReplayVerdict verdict;
    std::istringstream in(text);
    int outcome = -1;
    int handedOver = 0;
    in >> outcome >> verdict.score >> verdict.ticks >> handedOver;
    // Parsed is true only when all four figures read, the outcome lies between ReplayUnreadable
    // and ReplayProved, and a newline follows the last figure at once; otherwise a default verdict
    // comes back.
    parsed =
        !in.fail() && outcome >= ReplayUnreadable && outcome <= ReplayProved && in.get() == '\n';
    if (!parsed)
        return ReplayVerdict{};
    verdict.outcome = static_cast<ReplayCheckOutcome>(outcome);
    verdict.handedOver = handedOver != 0;
    // A NUL delimiter takes the rest of the text, newlines included, as the reason.
    std::getline(in, verdict.line, '\0');
    return verdict;
}

int verifyStandardInput()
{
    // Reads until end of input, so the server must close its end of the pipe before this can
    // return.
    std::string bytes(std::istreambuf_iterator<char>(std::cin), {});
    std::fputs(formatVerdict(verifyReplayBytes(bytes)).c_str(), stdout);
    return finishStandardOutput(ServerName, 0);
}

static void closeBoth(int pipe[2])
{
    for (int i = 0; i < 2; ++i)
        if (pipe[i] >= 0)
            close(pipe[i]);
}

static bool writeAll(int fd, const std::string &bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

// Reads the child's answer until it closes its end or the deadline passes.
static bool readUntil(int fd, std::chrono::steady_clock::time_point deadline, std::string &out)
{
    char buffer[4096];
    for (;;) {
        // The deadline is absolute, so time spent in earlier polls and reads counts against it.
        // End of file means the answer is whole, and a timeout means false.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd wanted{fd, POLLIN, 0};
        const int ready = poll(&wanted, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return true;
        out.append(buffer, static_cast<size_t>(count));
    }
}

static void runCheck(const std::string &program, std::chrono::milliseconds limit, VerifyJob &job)
{
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
    // Every end is close-on-exec, so no check's process inherits another check's pipes; an
    // inherited reply pipe would keep end of file from ever arriving.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        job.failure = std::string("cannot make a pipe: ") + std::strerror(errno);
        closeBoth(toChild);
        closeBoth(fromChild);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    char name[] = "zathrowe-server";
    char flag[] = "--verify-stdin";
    char *arguments[] = {name, flag, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends at once; if it held the write end of fromChild, readUntil
    // would never see end of file.
    close(toChild[0]);
    close(fromChild[1]);
    if (spawned != 0) {
        job.failure = std::string("cannot start a check: ") + std::strerror(spawned);
        close(toChild[1]);
        close(fromChild[0]);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string answer;
    const bool sent = writeAll(toChild[1], job.bytes);
    // Closing the write end gives the child end of file, which verifyStandardInput waits for
    // before it runs the rules.
    close(toChild[1]);
    const bool answered = sent && readUntil(fromChild[0], deadline, answer);
    close(fromChild[0]);
    // A late or unsent check is killed, and waitpid then reaps the child in every case, so none is
    // left a zombie.
    if (!answered)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    bool parsed = false;
    job.timedOut = !answered;
    if (answered)
        job.verdict = parseVerdict(answer, parsed);
    // An answer that arrived but would not parse, or a child that did not exit with status 0, is a
    // failure. job.verdict holds whatever parseVerdict gave, which is the default when the answer
    // would not parse.
    if (answered && (!parsed || !WIFEXITED(status) || WEXITSTATUS(status) != 0))
        job.failure = "the check ended without a verdict";
}

static void workerLoop(VerifyPool &pool)
{
    for (;;) {
        std::shared_ptr<VerifyJob> job;
        {
            std::unique_lock<std::mutex> held(pool.lock);
            // Workers wait for a job or the stop. While stopping, they keep taking queued jobs and
            // leave only once the queue is empty.
            pool.wake.wait(held, [&pool] { return pool.stopping || !pool.waiting.empty(); });
            if (pool.waiting.empty())
                return; // stopping, and nothing left to finish
            job = pool.waiting.front();
            pool.waiting.pop_front();
            // running is counted under the lock, so queueVerification's capacity test sees jobs in
            // flight as well as queued ones.
            ++pool.running;
        }
        runCheck(pool.program, pool.limit, *job);
        {
            const std::lock_guard<std::mutex> held(pool.lock);
            // done is set under the lock that awaitVerification's predicate reads, and notify_all
            // wakes every waiter to check its own job.
            job->done = true;
            --pool.running;
        }
        pool.finished.notify_all();
    }
}

static std::string thisProgram()
{
    char path[4096];
    // readlink adds no terminator, so the returned length bounds the string; on failure, the /proc
    // path itself is run.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : "/proc/self/exe";
}

void startVerifyPool(VerifyPool &pool, int workers, size_t queueLimit, double seconds)
{
    pool.queueLimit = queueLimit;
    pool.limit = std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000.0));
    pool.program = thisProgram();
    for (int i = 0; i < workers; ++i)
        pool.workers.emplace_back(workerLoop, std::ref(pool));
}

bool queueVerification(VerifyPool &pool, const std::shared_ptr<VerifyJob> &job)
{
    {
        const std::lock_guard<std::mutex> held(pool.lock);
        // Every worker busy and the queue full: the job is refused rather than left to wait.
        if (pool.stopping ||
            pool.waiting.size() + pool.running >= pool.queueLimit + pool.workers.size())
            return false;
        pool.waiting.push_back(job);
    }
    pool.wake.notify_one();
    return true;
}

void awaitVerification(VerifyPool &pool, const VerifyJob &job)
{
    std::unique_lock<std::mutex> held(pool.lock);
    // The job must have been queued, because a job refused by queueVerification is never marked
    // done.
    pool.finished.wait(held, [&job] { return job.done; });
}

void drainVerifyPool(VerifyPool &pool)
{
    {
        const std::lock_guard<std::mutex> held(pool.lock);
        pool.stopping = true;
    }
    pool.wake.notify_all();
    // Joining waits for the workers to empty the queue, so every queued job is finished before
    // this returns.
    for (std::thread &worker : pool.workers)
        worker.join();
    pool.workers.clear();
}
