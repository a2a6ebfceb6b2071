// Starting and stopping the real server and the tests' own PostgreSQL.
#include "server/server_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

// Passing environ to posix_spawn lets the children inherit this process's environment.
extern char **environ;

constexpr const char *PostgresBin = "/usr/lib/postgresql/15/bin";
constexpr const char *PostgresUser = "zathrowe";
// Bounds both the wait for the server's listening line and the wait for it to exit.
constexpr auto StartWait = std::chrono::seconds(10);

// Starts arguments[0] by its full path, since posix_spawn doesn't search PATH, with stdout
// appended to output and stderr duplicated onto it, so both streams land in one file. Returns the
// child's pid, or -1 if the spawn fails; arguments must not be empty.
static pid_t spawnProgram(const std::vector<std::string> &arguments, const std::string &output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Returns the child's exit code, or -1 when the spawn or the wait fails or the child was ended by
// a signal.
static int runProgram(const std::vector<std::string> &arguments, const std::string &output)
{
    const pid_t pid = spawnProgram(arguments, output);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As root, PostgreSQL's programs run as nobody, who owns the cluster's folder.
static std::vector<std::string> asClusterOwner(const std::string &program)
{
    const std::string path = std::string(PostgresBin) + "/" + program;
    if (geteuid() != 0)
        return {path};
    // When root, the program runs through runuser as another account, since PostgreSQL's server
    // won't run as root.
    return {"/usr/sbin/runuser", "-u", "nobody", "--", path};
}

static void stopCluster()
{
    PostgresCluster &cluster = postgresCluster();
    if (!cluster.running || !cluster.own)
        return;
    std::vector<std::string> stop = asClusterOwner("pg_ctl");
    stop.insert(stop.end(), {"-D", cluster.folder + "/data", "-m", "immediate", "-w", "stop"});
    runProgram(stop, cluster.folder + "/pg_ctl.log");
    std::filesystem::remove_all(cluster.folder);
    cluster.running = false;
}

static void startCluster(PostgresCluster &cluster)
{
    if (access((std::string(PostgresBin) + "/initdb").c_str(), X_OK) != 0) {
        cluster.why = "PostgreSQL 15 is not installed (postgresql-15)";
        return;
    }
    // mkdtemp replaces the XXXXXX in place, so pattern then names the folder it created.
    char pattern[] = "/tmp/zathrowe-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        cluster.why = "no temporary folder";
        return;
    }
    cluster.folder = pattern;
    // mkdtemp makes the folder 0700; 0755 lets the account the programs run as reach it.
    chmod(cluster.folder.c_str(), 0755);
    if (geteuid() == 0 && chown(cluster.folder.c_str(), 65534, 65534) != 0) {
        cluster.why = "cannot hand the folder to nobody";
        return;
    }
    const std::string log = cluster.folder + "/setup.log";
    std::vector<std::string> init = asClusterOwner("initdb");
    // Sets trust authentication, UTF-8 encoding, and --no-sync, which skips flushing the new
    // cluster to disk.
    init.insert(init.end(), {"-D", cluster.folder + "/data", "-U", PostgresUser, "--auth=trust",
                             "-E", "UTF8", "--no-sync"});
    std::vector<std::string> start = asClusterOwner("pg_ctl");
    start.insert(start.end(), {"-D", cluster.folder + "/data", "-l", cluster.folder + "/server.log",
                               "-o", "-k " + cluster.folder + " -c listen_addresses= -c fsync=on",
                               "-w", "-t", "30", "start"});
    // initdb must succeed before pg_ctl start is tried; on any failure, setup.log goes into why
    // and running stays false.
    if (runProgram(init, log) != 0 || runProgram(start, log) != 0) {
        cluster.why = "PostgreSQL did not start: " + readWholeFile(log);
        return;
    }
    cluster.running = true;
    cluster.own = true;
    // Registered only once the cluster runs, so a normal exit of the test program stops it.
    std::atexit(stopCluster);
}

// The cluster CTest started for all the tests (tests/support/postgres_cluster.sh), else one of
// this program's own.
static bool useSharedCluster(PostgresCluster &cluster)
{
    const char *shared = std::getenv("ZATHROWE_TEST_POSTGRES_DIR");
    // A postmaster.pid in the shared data folder is taken as a running server; own stays false, so
    // stopCluster leaves it alone.
    if (!shared || !std::filesystem::exists(std::string(shared) + "/data/postmaster.pid"))
        return false;
    cluster.folder = shared;
    cluster.running = true;
    return true;
}

PostgresCluster &postgresCluster()
{
    // The choice between a shared cluster and an own one is made on the first call only; later
    // calls return the same object even when setup failed, with why telling the reason.
    static PostgresCluster cluster;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (!useSharedCluster(cluster))
            startCluster(cluster);
    }
    return cluster;
}

std::string freshPostgresDatabase()
{
    PostgresCluster &cluster = postgresCluster();
    // An empty string means there is no cluster to create a database in.
    if (!cluster.running)
        return "";
    // Named by the process too, since the test programs of one run share the cluster.
    const std::string name =
        "table_" + std::to_string(getpid()) + "_" + std::to_string(++cluster.databases);
    std::vector<std::string> create = asClusterOwner("createdb");
    create.insert(create.end(), {"-h", cluster.folder, "-U", PostgresUser, name});
    if (runProgram(create, cluster.folder + "/setup.log") != 0)
        return "";
    // The host part is left empty and the host parameter points libpq at the socket folder.
    return "postgresql:///" + name + "?host=" + cluster.folder + "&user=" + PostgresUser;
}

std::string freshStore(StoreKind kind, const TempDir &folder)
{
    // SQLite gets a file in the test's folder; PostgreSQL gets a new database on every call.
    return kind == StoreSqlite ? folder.file("world.sqlite") : freshPostgresDatabase();
}

RunningServer startServer(const std::string &store, const std::string &logPath,
                          const std::vector<std::string> &extra)
{
    RunningServer server;
    server.logPath = logPath;
    // Port 0 lets the system pick a free port; the server's listening line tells which one.
    std::vector<std::string> arguments = {ZATHROWE_BINARY_DIR "/zathrowe-server", "--listen",
                                          "127.0.0.1:0", "--db", store};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    // The log is appended to, so only text after this offset is searched, and a listening line
    // from an earlier run can't supply a port.
    const size_t logStart = std::filesystem::exists(logPath) ? readWholeFile(logPath).size() : 0;
    server.pid = spawnProgram(arguments, logPath);
    const std::string listening = "listening on http://127.0.0.1:";
    const auto deadline = std::chrono::steady_clock::now() + StartWait;
    while (server.pid > 0 && std::chrono::steady_clock::now() < deadline) {
        const std::string log = readWholeFile(logPath).substr(logStart);
        const size_t found = log.find(listening);
        if (found != std::string::npos && log.find('\n', found) != std::string::npos) {
            server.port = std::atoi(log.c_str() + found + listening.size());
            break;
        }
        // A server that exits before listening is reaped here and marked with pid -1, which ends
        // the loop.
        if (waitpid(server.pid, nullptr, WNOHANG) == server.pid) {
            server.pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return server;
}

void signalServer(RunningServer &server, int signal)
{
    if (server.pid > 0)
        kill(server.pid, signal);
}

// Returns the exit code, or 128 plus the signal number for a server ended by a signal (SIGTERM
// gives 143), or -1 if it doesn't end within StartWait or never started.
int awaitServerEnd(RunningServer &server)
{
    const auto deadline = std::chrono::steady_clock::now() + StartWait;
    while (server.pid > 0 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(server.pid, &status, WNOHANG) == server.pid) {
            server.pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::unique_ptr<httplib::Client> clientOf(const RunningServer &server)
{
    // Connects with a 5-second timeout and waits up to 30 seconds for a reply.
    auto client = std::make_unique<httplib::Client>("127.0.0.1", server.port);
    client->set_connection_timeout(5);
    client->set_read_timeout(30);
    return client;
}

httplib::Result postReplay(httplib::Client &client, const std::string &bytes)
{
    return client.Post("/api/v1/scores", bytes, "application/octet-stream");
}
