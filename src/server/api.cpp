// The HTTP API, version 1: submissions proved by their replays, the table, the replays, and the
// server's health; one log line per request, and a drain on SIGTERM.
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <thread>

#include "server/server.h"

using Json = nlohmann::json;

// DefaultListLimit is the number of rows a table request gets when it names no limit. MaxListLimit
// caps a given limit, and the 400 answer in listTable spells out the same range of 1 to 100, so
// changing this number means changing those words too.
constexpr int64_t DefaultListLimit = 8;
constexpr int64_t MaxListLimit = 100;
// At most this many bytes of a request's path go into its log line, and a longer path ends in
// "...", so no request can make the log line as long as it likes.
constexpr size_t LoggedPathBytes = 200;
// Threads that only ever read: with one per queued or running check beside them, a flood of
// submissions waiting for their checks leaves these free for the table's readers.
constexpr size_t ReaderThreads = 8;
// A 503 for a busy pool or a check that timed out tells the client to wait this many seconds, sent
// as the Retry-After header.
constexpr int64_t BusyRetrySeconds = 5; // Retry-After of a 503

// All the state the handlers share. runServer keeps it on the heap until it returns, and every
// route lambda captures it by reference, so it must outlive the listener.
struct Server {
    ServerOptions options;
    Database database;
    VerifyPool pool;
    RateLimiter limiter;
    httplib::Server http;
};

// Each byte becomes two lowercase hex digits, high nibble first. For example, 0xA7 becomes "a7".
// SHA-256 gives 32 bytes, so an id is 64 characters, which is exactly what the replay route's
// pattern accepts.
std::string sha256Hex(const std::string &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0xF];
    }
    return hex;
}

// Only whole seconds are kept, because the integer division drops the fraction. So 2999999 and
// 2000000 micros print the same text, always in UTC with a trailing Z.
std::string isoTimeOfMicros(int64_t micros)
{
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Keeps printable ASCII and turns every other byte into \xNN, so a newline in a path cannot split
// a log line. The backslash is escaped too, so a \x in the output always means an escape. Space is
// kept only when keepSpaces is set. For example, "a b\n" with keepSpaces false gives "a\x20b\x0a".
// Only the first maxBytes bytes are read, and a longer text ends in "...".
std::string escapedForLog(const std::string &text, size_t maxBytes, bool keepSpaces)
{
    std::string out;
    for (size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        const unsigned char byte = static_cast<unsigned char>(text[i]);
        if ((byte > ' ' || (keepSpaces && byte == ' ')) && byte < 0x7F && byte != '\\') {
            out += static_cast<char>(byte);
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        out += hex;
    }
    if (text.size() > maxBytes)
        out += "...";
    return out;
}

// Uses wall-clock time because it is stored as a row's accepted time and shown as a date.
// Durations such as a request's elapsed time use the steady clock instead.
static int64_t nowMicros()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

static Json jsonOfRow(const ScoreRow &row)
{
    return Json{{"id", row.id},       {"name", row.name},
                {"score", row.score}, {"ticks", row.ticks},
                {"rank", row.rank},   {"at", isoTimeOfMicros(row.acceptedMicros)}};
}

static void answerJson(httplib::Response &res, int status, const Json &body)
{
    res.status = status;
    // Each body ends with a newline after the JSON.
    res.set_content(body.dump() + "\n", "application/json");
}

static void answerError(httplib::Response &res, int status, const std::string &why)
{
    answerJson(res, status, Json{{"error", why}});
}

static void answerRetryLater(httplib::Response &res, int status, int64_t seconds,
                             const std::string &why)
{
    // The header is readable from a page because route lists Retry-After in
    // Access-Control-Expose-Headers.
    res.set_header("Retry-After", std::to_string(seconds));
    answerError(res, status, why);
}

// What the file itself claims is trusted no further than this: its name and its length are
// judged before any work, everything else comes from the run.
static bool refusedBeforeWork(Server &server, const std::string &body, Replay &replay,
                              httplib::Response &res)
{
    std::string why;
    // The decoder's own reason goes back to the client after the fixed words.
    if (!decodeReplay(body, replay, why)) {
        answerError(res, 400, "not a replay this server can check: " + why);
        return true;
    }
    if (!isTableName(replay.name)) {
        answerError(res, 422, "the name holds a character the score table does not");
        return true;
    }
    // Compared against the tick count the file claims, before any run, so an overlong game costs
    // the server nothing.
    if (replay.tickCount > server.options.maxTicks) {
        answerError(
            res, 422,
            "the game is longer than this server takes: " + std::to_string(replay.tickCount) +
                " ticks, at most " + std::to_string(server.options.maxTicks));
        return true;
    }
    return false;
}

// The verdict of a check that ran: 422 for a claim the run disproves or a game that did not end.
static bool refusedByRun(const VerifyJob &job, httplib::Response &res)
{
    // A failure text means the check itself could not run. That gets a 500, and the replay is not
    // judged; this case and the timeout are tested before the verdict is read.
    if (!job.failure.empty()) {
        answerError(res, 500, job.failure);
        return true;
    }
    // Answered as retry-later, since a check that timed out said nothing about the replay.
    if (job.timedOut) {
        answerRetryLater(res, 503, BusyRetrySeconds, "the check took longer than its limit");
        return true;
    }
    if (job.verdict.outcome == ReplayUnreadable) {
        answerError(res, 400, "not a replay this server can check: " + job.verdict.line);
        return true;
    }
    if (job.verdict.outcome == ReplayDisproved) {
        answerError(res, 422, "the replay's own run disproves it: " + job.verdict.line);
        return true;
    }
    // This is reached only when the run neither failed to read nor disproved the file.
    // verdict.ticks is the tick the game was left at.
    if (!job.verdict.handedOver) {
        answerError(res, 422,
                    "the game did not end: it was left at tick " +
                        std::to_string(job.verdict.ticks));
        return true;
    }
    return false;
}

// A submitted game's row, with how many rows the table holds now, so that a player reads "rank
// 12 of 340" from one answer; without the count when the table cannot tell it.
static Json jsonOfTakenRow(Server &server, const ScoreRow &row)
{
    Json answer = jsonOfRow(row);
    std::vector<ScoreRow> first;
    int64_t total = 0;
    std::string why;
    // Asks for one row only to learn the count; the row itself is thrown away. If the read fails,
    // the answer simply has no "total" key.
    if (listScores(server.database, 1, 0, first, total, why))
        answer["total"] = total;
    return answer;
}

static void takeSubmittedScore(Server &server, const httplib::Request &req, httplib::Response &res)
{
    // The rate limit is checked first, so an address over its limit costs no decoding. A positive
    // wait is the number of seconds sent as Retry-After.
    const int64_t wait =
        takeSubmission(server.limiter, req.remote_addr, std::chrono::steady_clock::now());
    if (wait > 0) {
        answerRetryLater(res, 429, wait, "too many submissions from this address");
        return;
    }
    Replay replay;
    if (refusedBeforeWork(server, req.body, replay, res))
        return;
    ScoreRow row;
    // The id is the hash of the whole body, so sending the same file twice gives the same row. A
    // file already in the table is answered 200 from the stored row, with no second run.
    row.id = sha256Hex(req.body);
    bool found = false;
    std::string why;
    if (!findScore(server.database, row.id, row, found, why)) {
        answerError(res, 503, "the table cannot be read");
        return;
    }
    if (found) {
        answerJson(res, 200, jsonOfTakenRow(server, row));
        return;
    }
    // The job is shared with the pool's queue. awaitVerification blocks this HTTP thread until the
    // check ends, which is why runServer sizes the thread pool for one waiting thread per check.
    auto job = std::make_shared<VerifyJob>();
    job->bytes = req.body;
    if (!queueVerification(server.pool, job)) {
        answerRetryLater(res, 503, BusyRetrySeconds, "every check is busy; try again later");
        return;
    }
    awaitVerification(server.pool, *job);
    if (refusedByRun(*job, res))
        return;
    HighScoreEntry entry{};
    // The replay's fixed name field is copied into a HighScoreEntry so that nameAsText turns it
    // into text in the same way the score list does.
    std::copy(std::begin(replay.name), std::end(replay.name), std::begin(entry.name));
    row.name = nameAsText(entry, ' ');
    row.score = job->verdict.score;
    row.ticks = job->verdict.ticks;
    row.acceptedMicros = nowMicros();
    bool inserted = false;
    ScoreRow stored;
    // insertScore may find the id already taken by another server. In that case inserted is false
    // and the answer is 200. The stored row is sent rather than row, so the answer shows the first
    // acceptance time and the current rank.
    if (!insertScore(server.database, row, req.body, inserted, stored, why)) {
        // The full database error goes only to the log, escaped; the client gets fixed words.
        std::fprintf(stderr, "%s: cannot keep a score: %s\n", ServerName,
                     escapedForLog(why, 400).c_str());
        answerError(res, 503, "the table cannot be written");
        return;
    }
    answerJson(res, inserted ? 201 : 200, jsonOfTakenRow(server, stored));
}

// An absent parameter gives the fallback and succeeds. A present one must parse as a whole number
// in [low, high]. For example, no limit gives 8, while limit=0 or limit=101 gives 400.
static bool parseParameter(const httplib::Request &req, const char *name, long low, long high,
                           long fallback, long &value)
{
    value = fallback;
    return !req.has_param(name) || parseWholeNumber(req.get_param_value(name), low, high, value);
}

static void listTable(Server &server, const httplib::Request &req, httplib::Response &res)
{
    long limit = 0;
    long offset = 0;
    if (!parseParameter(req, "limit", 1, MaxListLimit, DefaultListLimit, limit) ||
        !parseParameter(req, "offset", 0, 2000000000L, 0, offset)) {
        answerError(res, 400, "limit is 1 to 100 and offset 0 or more");
        return;
    }
    std::vector<ScoreRow> rows;
    int64_t total = 0;
    std::string why;
    // The ranks in the answer come from listScores, counted from offset. For example, offset 20
    // starts at rank 21.
    if (!listScores(server.database, limit, offset, rows, total, why)) {
        answerError(res, 503, "the table cannot be read");
        return;
    }
    Json scores = Json::array();
    for (const ScoreRow &row : rows)
        scores.push_back(Json{{"rank", row.rank},
                              {"id", row.id},
                              {"name", row.name},
                              {"score", row.score},
                              {"ticks", row.ticks},
                              {"at", isoTimeOfMicros(row.acceptedMicros)}});
    answerJson(res, 200, Json{{"total", total}, {"scores", scores}});
}

static void sendReplay(Server &server, const httplib::Request &req, httplib::Response &res)
{
    std::string bytes;
    bool found = false;
    std::string why;
    // matches[1] is the 64 lowercase hex digits captured by the route's pattern, so the id can
    // hold no other characters.
    if (!findReplay(server.database, req.matches[1], bytes, found, why)) {
        answerError(res, 503, "the table cannot be read");
        return;
    }
    if (!found) {
        answerError(res, 404, "no such replay");
        return;
    }
    res.set_content(bytes, "application/octet-stream");
}

// The answer to a request no route took: httplib's own refusals, in the API's form.
static const char *wordsOfStatus(int status)
{
    switch (status) {
    case 404: return "not found";
    case 413: return "the file is larger than this server takes";
    case 400: return "bad request";
    default: return "the request cannot be answered";
    }
}

// The time a request started, kept by the thread that answers it for its log line.
static thread_local std::chrono::steady_clock::time_point requestStart;

static void logRequest(const httplib::Request &req, const httplib::Response &res)
{
    // Measured from the time the pre-routing handler stored on this same thread.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - requestStart);
    std::fprintf(stderr, "%s %s %d %lldms\n", escapedForLog(req.method, 16, false).c_str(),
                 escapedForLog(req.path, LoggedPathBytes, false).c_str(), res.status,
                 static_cast<long long>(elapsed.count()));
}

static void route(Server &server)
{
    httplib::Server &http = server.http;
    // Nothing a request carries is a credential, so any page may ask, wherever it is served.
    http.set_default_headers(
        {{"Access-Control-Allow-Origin", "*"}, {"Access-Control-Expose-Headers", "Retry-After"}});
    // Only records the start time. Returning Unhandled lets routing go on as usual.
    http.set_pre_routing_handler([](const httplib::Request &, httplib::Response &) {
        requestStart = std::chrono::steady_clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_logger(logRequest);
    // A body over maxBytes is refused by httplib with 413 before any handler runs; the error
    // handler then words it.
    http.set_payload_max_length(server.options.maxBytes);
    // An answer's headers and body go out in two writes: without this the second waits for the
    // client's delayed acknowledgement, some 40 ms a request.
    http.set_tcp_nodelay(true);
    // Answers browser preflights for every API path. Max-Age 86400 seconds lets a browser reuse
    // the answer for a day.
    http.Options(R"(/api/v1/.*)", [](const httplib::Request &, httplib::Response &res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        res.set_header("Access-Control-Max-Age", "86400");
    });
    http.Post("/api/v1/scores", [&server](const httplib::Request &req, httplib::Response &res) {
        takeSubmittedScore(server, req, res);
    });
    http.Get("/api/v1/scores", [&server](const httplib::Request &req, httplib::Response &res) {
        listTable(server, req, res);
    });
    // Only exactly 64 lowercase hex digits match. Any other id gets a 404, worded by the error
    // handler.
    http.Get(R"(/api/v1/replays/([0-9a-f]{64}))",
             [&server](const httplib::Request &req, httplib::Response &res) {
                 sendReplay(server, req, res);
             });
    http.Get("/healthz", [&server](const httplib::Request &, httplib::Response &res) {
        // Runs a real query, so a database that has gone away reports 503.
        const bool up = databaseAnswers(server.database);
        res.status = up ? 200 : 503;
        res.set_content(up ? "ok\n" : "the database does not answer\n", "text/plain");
    });
    http.set_error_handler([](const httplib::Request &, httplib::Response &res) {
        // Fills a body only when none was set, so a handler's own JSON error, such as sendReplay's
        // 404, is kept.
        if (res.body.empty())
            answerError(res, res.status, wordsOfStatus(res.status));
    });
}

// SIGTERM and SIGINT are taken by this thread alone: it stops the listener, and the rest of
// the server finishes what it has taken.
static void awaitStopSignal(Server &server, sigset_t signals)
{
    int signal = 0;
    // Waits on the set runServer blocked in every thread, so the signal is taken here and nowhere
    // else.
    sigwait(&signals, &signal);
    std::fprintf(stderr, "%s: stopping: finishing the checks under way\n", ServerName);
    {
        // The pool's stopping flag is set under the pool's own lock before the listener stops.
        // http.stop makes listen_after_bind return in runServer.
        const std::lock_guard<std::mutex> held(server.pool.lock);
        server.pool.stopping = true;
    }
    server.http.stop();
}

static int workerCount(const ServerOptions &options)
{
    if (options.workers > 0)
        return options.workers;
    // hardware_concurrency may return 0, so at least one worker is used.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The folders above the default file, made as `mkdir -p` would; a failure shows when the
// database cannot open.
static void makeFolderFor(const std::string &path)
{
    // The search starts at index 1 so a leading slash does not call mkdir on an empty string. Each
    // prefix up to a slash is made in turn: "/a/b/c/table.db" makes "/a", "/a/b", "/a/b/c". Errors
    // for folders that already exist are ignored, and the file itself is not made.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

static std::string databaseWhere(const ServerOptions &options, std::string &why)
{
    // A database named in the options is used as given, and no folders are made for it.
    if (!options.database.empty())
        return options.database;
    std::string path = defaultDatabasePath(why);
    // An empty path leaves its reason in why, which runServer prints.
    if (!path.empty())
        makeFolderFor(path);
    return path;
}

int runServer(const ServerOptions &options)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // before any thread, so all inherit it
    // With SIGPIPE ignored, writing to a client that has hung up returns an error instead of
    // ending the process.
    signal(SIGPIPE, SIG_IGN);

    auto server = std::make_unique<Server>();
    server->options = options;
    std::string why;
    const std::string where = databaseWhere(options, why);
    if (where.empty() || !openDatabase(server->database, where, why)) {
        std::fprintf(stderr, "%s: cannot open the database: %s\n", ServerName,
                     escapedForLog(why, 400).c_str());
        return 1;
    }
    const int workers = workerCount(options);
    startVerifyPool(server->pool, workers, static_cast<size_t>(options.queue),
                    options.verifySeconds);
    server->limiter.perMinute = options.submissionsPerMinute;
    // Each running or queued check holds one HTTP thread while it waits, and ReaderThreads more
    // stay free for reads. For example, 4 workers and a queue of 16 give 28 threads.
    const size_t threads = static_cast<size_t>(workers + options.queue) + ReaderThreads;
    server->http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    route(*server);
    if (!options.siteFolder.empty() && !server->http.set_mount_point("/", options.siteFolder)) {
        std::fprintf(stderr, "%s: no folder to serve at %s\n", ServerName,
                     escapedForLog(options.siteFolder, 400).c_str());
        return 1;
    }
    // Port 0 lets the system choose a port; the chosen one is what gets printed.
    const int port =
        options.port == 0
            ? server->http.bind_to_any_port(options.host)
            : (server->http.bind_to_port(options.host, options.port) ? options.port : -1);
    if (port < 0) {
        std::fprintf(stderr, "%s: cannot listen on %s:%d\n", ServerName,
                     escapedForLog(options.host, 200).c_str(), options.port);
        return 1;
    }
    std::fprintf(stderr, "%s: listening on http://%s:%d/\n", ServerName, options.host.c_str(),
                 port);
    // The signal waiter starts only once the port is bound, so a failed bind returns without a
    // thread to join.
    std::thread stopper(awaitStopSignal, std::ref(*server), signals);
    const bool listened = server->http.listen_after_bind();
    // Ended by a signal, the waiter is done; ended otherwise, it is woken to let go.
    pthread_kill(stopper.native_handle(), SIGINT);
    stopper.join();
    // The checks are drained before the database closes, once the listener has stopped taking
    // requests.
    drainVerifyPool(server->pool);
    closeDatabase(server->database);
    std::fprintf(stderr, "%s: stopped\n", ServerName);
    return listened ? 0 : 1;
}
