// The world's score server: its options, its database, its pool of replay checks and its API.
// It takes a score only when the replay's own run, on the game's rules, proves it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "game/game.h"
#include "store/store.h"

struct sqlite3;
struct pg_conn;

constexpr const char *ServerName = "zathrowe-server";

// ---- options.cpp -------------------------------------------------------------------------------

constexpr uint32_t TicksPerSecond = 50;
constexpr uint32_t DefaultMaxTicks = 2u * 60u * 60u * TicksPerSecond; // two hours of play
constexpr const char *DefaultDatabaseFileName = "world.sqlite";       // in the game's data folder
constexpr const char *PostgresPrefix = "postgresql://";

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port = 8080;      // 0: any free port, said on standard error
    std::string database; // a file, or a postgresql:// URL; empty: the default file
    std::string siteFolder;
    int workers = 0; // replay checks at once; 0: one per core
    int queue = 64;  // checks waiting for a worker
    uint32_t maxTicks = DefaultMaxTicks;
    double verifySeconds = 30.0;        // one check's limit in time
    uint64_t maxBytes = 1u << 20;       // a submitted file's limit
    double submissionsPerMinute = 30.0; // one address's rate of submissions
    bool showHelp = false;
    bool verifyStandardInput = false; // the worker process: one check, from standard input
};

// False with why for a command line the server cannot run with.
bool parseServerOptions(int argc, char **argv, ServerOptions &options, std::string &why);
const char *serverUsage();
// The default database file: world.sqlite in the game's folder below the XDG data folder.
std::string defaultDatabasePath(std::string &why);

// ---- database.cpp: the table, in SQLite or PostgreSQL ----------------------------------------

enum DatabaseKind { DatabaseSqlite, DatabasePostgres };

// One connection, used by one thread at a time.
struct Database {
    DatabaseKind kind = DatabaseSqlite;
    sqlite3 *lite = nullptr;
    pg_conn *pg = nullptr;
    std::mutex lock;
};

struct ScoreRow {
    std::string id; // the hex SHA-256 of the replay's bytes
    std::string name;
    uint32_t score = 0;
    uint32_t ticks = 0;
    int64_t acceptedMicros = 0; // microseconds since 1970, UTC
    int64_t rank = 0;           // 1 for the best
};

// Opens a file (made when absent) or a postgresql:// URL and brings its schema up to date.
bool openDatabase(Database &database, const std::string &where, std::string &why);
void closeDatabase(Database &database);
bool databaseAnswers(Database &database);
// Keeps the row and its replay in one commit, durable when it returns; `inserted` is false
// when a row of the same id was there already, and `stored` is the row as the table holds it.
bool insertScore(Database &database, const ScoreRow &row, const std::string &replay, bool &inserted,
                 ScoreRow &stored, std::string &why);
bool findScore(Database &database, const std::string &id, ScoreRow &row, bool &found,
               std::string &why);
bool listScores(Database &database, int64_t limit, int64_t offset, std::vector<ScoreRow> &rows,
                int64_t &total, std::string &why);
bool findReplay(Database &database, const std::string &id, std::string &bytes, bool &found,
                std::string &why);

// ---- verify.cpp: replay checks on processes of their own ---------------------------------------
// The rules run on the game's process-wide world, so each check runs in a process of its own:
// checks run side by side, one that runs too long is killed, and none can disturb the server.

struct VerifyJob {
    std::string bytes;
    bool done = false;
    bool timedOut = false;
    std::string failure; // the check could not be run at all
    ReplayVerdict verdict;
};

struct VerifyPool {
    std::mutex lock;
    std::condition_variable wake;     // a job waits, or the pool stops
    std::condition_variable finished; // a job is done
    std::deque<std::shared_ptr<VerifyJob>> waiting;
    size_t queueLimit = 0;
    size_t running = 0; // jobs a worker has taken
    bool stopping = false;
    std::chrono::milliseconds limit{0};
    std::string program; // this program, started again with --verify-stdin
    std::vector<std::thread> workers;
};

void startVerifyPool(VerifyPool &pool, int workers, size_t queueLimit, double seconds);
// False when the queue is full or the pool stops: the job was not taken.
bool queueVerification(VerifyPool &pool, const std::shared_ptr<VerifyJob> &job);
void awaitVerification(VerifyPool &pool, const VerifyJob &job);
// Takes no more jobs, finishes those queued and ends the workers.
void drainVerifyPool(VerifyPool &pool);
// The worker process: one replay from standard input, its verdict on standard output.
int verifyStandardInput();
// The worker's answer, one line of figures then the reason; both ways.
ReplayVerdict parseVerdict(const std::string &text, bool &parsed);
std::string formatVerdict(const ReplayVerdict &verdict);

// ---- limits.cpp: one address's rate -------------------------------------------------------------

struct RateBucket {
    double tokens = 0.0;
    std::chrono::steady_clock::time_point last;
};

struct RateLimiter {
    std::mutex lock;
    double perMinute = 0.0;
    std::unordered_map<std::string, RateBucket> buckets;
};

// 0 when the address may go on, else the whole seconds until it may.
int64_t takeSubmission(RateLimiter &limiter, const std::string &address,
                       std::chrono::steady_clock::time_point now);

// ---- api.cpp: the HTTP API, version 1 ----------------------------------------------------------

std::string sha256Hex(const std::string &bytes);
std::string isoTimeOfMicros(int64_t micros);
// Bytes from a request made safe for a log line: printable ASCII as it is, the rest as \xHH;
// spaces too where they would split the line's fields.
std::string escapedForLog(const std::string &text, size_t maxBytes, bool keepSpaces = true);
// Runs the server until SIGTERM or SIGINT, then drains; the process's exit status.
int runServer(const ServerOptions &options);
