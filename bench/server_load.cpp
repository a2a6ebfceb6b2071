// Load on the real zathrowe-server over loopback, bounded in time: the table's reads a second,
// and the checks a second of a typical game of about 3,000 ticks (made by the look-ahead bot,
// then left to die) with one worker per core given.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "game/game.h"

// Starts the real server as a child process on a kernel-chosen loopback port, with a temporary
// database, one worker per core and its standard error going to a log; environ hands it this
// process's environment. The posted game is made by running the replay bot and then the simulator
// in a shell. Start-up fails if that game comes out empty or the port never shows up in the log.
// Fifty renamed copies are then posted to fill the table before two benchmarks run: reads of the
// top eight rows, and posts that each carry a new name so every one is a new check. Afterwards the
// child is killed and reaped, and the folder is removed.
extern char **environ;

constexpr int TableRows = 50;
constexpr int BotSeed = 7;          // its game ends near tick 3,000
constexpr long BotTicks = 1500;     // the bot plays this long, then lets the crocodile be
constexpr long RunnerTicks = 8000;  // enough for the game to end
constexpr int StartWaitSteps = 500; // of 20 ms

// The single instance is filled by startServer and read by the benchmarks and stopServer; port
// stays 0 until the log reveals it.
struct LoadServer {
    std::string folder;
    pid_t pid = -1;
    int port = 0;
    std::string game; // the typical game's bytes
};

static LoadServer loadServer;
// Shared by every sender thread: the post-increment gives each call its own number.
static std::atomic<uint64_t> namesUsed{0};

static std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The same game under a name never used before: other bytes, so every post is a new check.
static std::string freshlyNamed(const std::string &bytes)
{
    Replay replay;
    std::string why;
    // Bytes that do not decode are returned unchanged.
    if (!decodeReplay(bytes, replay, why))
        return bytes;
    std::fill(std::begin(replay.name), std::end(replay.name), 0);
    uint64_t number = namesUsed++;
    // Writes the number in base 26, least significant letter first, up to NameBytes letters: 0
    // gives "a" and 27 gives "bb".
    for (int i = 0; i < NameBytes && (i == 0 || number > 0); ++i, number /= 26)
        replay.name[i] = static_cast<uint8_t>('a' + number % 26);
    return encodeReplay(replay);
}

static std::string typicalGame(const std::string &folder)
{
    const std::string build = ZATHROWE_BINARY_DIR;
    // Bot keys, minus any line containing "escape", go to the simulator with the same seed, which
    // records the game; a nonzero status from system gives an empty string.
    const std::string command =
        "cd '" + folder + "' && '" + build + "/tests/zathrowe-replay-bot' " +
        std::to_string(BotSeed) + " " + std::to_string(BotTicks) +
        " | grep -v escape > game.keys && '" + build + "/tools/zathrowe-sim' --ticks " +
        std::to_string(RunnerTicks) + " --every " + std::to_string(RunnerTicks) + " --seed " +
        std::to_string(BotSeed) + " --script game.keys --record game.zrp > /dev/null";
    return std::system(command.c_str()) == 0 ? readFile(folder + "/game.zrp") : "";
}

static void stopServer()
{
    // Only a spawned child is killed, and waitpid reaps it.
    if (loadServer.pid > 0) {
        kill(loadServer.pid, SIGKILL);
        waitpid(loadServer.pid, nullptr, 0);
    }
    std::filesystem::remove_all(loadServer.folder);
}

static bool startServer(int workers)
{
    // mkdtemp fills in the Xs in place, so pattern becomes the folder's path.
    char pattern[] = "/tmp/zathrowe-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    loadServer.folder = pattern;
    loadServer.game = typicalGame(loadServer.folder);
    const std::string program = ZATHROWE_BINARY_DIR "/zathrowe-server";
    const std::string db = loadServer.folder + "/world.sqlite";
    const std::string log = loadServer.folder + "/server.log";
    const std::string workerText = std::to_string(workers);
    const char *argv[] = {program.c_str(), "--listen",  "127.0.0.1:0",      "--db",
                          db.c_str(),      "--workers", workerText.c_str(), "--queue",
                          "1000",          "--rate",    "1000000000",       nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to the log, where the listening line is searched for; standard output is
    // discarded.
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&loadServer.pid, program.c_str(), &actions, nullptr,
                                    const_cast<char **>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+)/");
    // Re-reads the whole log on each step, at most 500 steps of 20 ms, which is about 10 seconds.
    for (int step = 0; step < StartWaitSteps && loadServer.port == 0; ++step) {
        std::smatch found;
        const std::string text = readFile(log);
        if (std::regex_search(text, found, listening))
            loadServer.port = std::stoi(found[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return loadServer.port > 0 && !loadServer.game.empty();
}

static bool post(httplib::Client &client, const std::string &bytes)
{
    const auto answer = client.Post("/api/v1/scores", bytes, "application/octet-stream");
    // Only 201 counts as taken.
    return answer && answer->status == 201;
}

static void BM_TableReads(benchmark::State &state)
{
    httplib::Client client("127.0.0.1", loadServer.port);
    // Keep-alive reuses one connection, so each iteration times a request rather than a new
    // connection.
    client.set_keep_alive(true);
    for (auto _ : state) {
        const auto answer = client.Get("/api/v1/scores?limit=8");
        if (!answer || answer->status != 200) {
            state.SkipWithError("a read of the table failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

// Twice as many senders as workers keep every worker busy.
static void BM_Verifications(benchmark::State &state)
{
    httplib::Client client("127.0.0.1", loadServer.port);
    // A long read timeout, since each post waits while the server checks the whole game.
    client.set_read_timeout(60);
    for (auto _ : state) {
        // Renaming happens outside the timing, so only the post is measured.
        state.PauseTiming();
        const std::string bytes = freshlyNamed(loadServer.game);
        state.ResumeTiming();
        if (!post(client, bytes)) {
            state.SkipWithError("a typical game was not taken");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // hardware_concurrency may report 0; at least one worker is used.
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!startServer(workers)) {
        std::fprintf(stderr, "bench_server_load: the server did not start\n");
        stopServer();
        return 1;
    }
    Replay replay;
    std::string why;
    // Decoded only to report the game's tick count; the result is not checked.
    decodeReplay(loadServer.game, replay, why);
    benchmark::AddCustomContext("workers (one per core)", std::to_string(workers));
    benchmark::AddCustomContext("typical game", std::to_string(replay.tickCount) + " ticks");
    httplib::Client seeder("127.0.0.1", loadServer.port);
    seeder.set_read_timeout(60);
    // Failures here are ignored; the rows give reads a table to page through.
    for (int row = 0; row < TableRows; ++row)
        post(seeder, freshlyNamed(loadServer.game));
    // The two Threads calls register one run with a single reader and one with a reader per
    // worker; real time is used because threads spend their time waiting on the socket.
    benchmark::RegisterBenchmark("BM_TableReads", BM_TableReads)
        ->Threads(1)
        ->Threads(workers)
        ->UseRealTime()
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("BM_Verifications", BM_Verifications)
        ->Threads(2 * workers)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after every benchmark, so the child and its folder outlive no run.
    stopServer();
    return 0;
}
