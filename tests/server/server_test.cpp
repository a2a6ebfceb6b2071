// The real server on 127.0.0.1 with a fresh store, SQLite and PostgreSQL alike: it takes what
// the reference replays and a game of the headless runner prove, refuses what they do not, keeps
// what it answered 201 for, and holds its limits while the table stays readable.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "game/game.h"
#include "server/server.h"
#include "server/server_fixture.h"

using Json = nlohmann::json;

// A reference replay with the truth expected.txt holds for it.
struct ReferenceGame {
    // Name of the replay as written in expected.txt, relative to tests/replays; `bytes` holds that
    // file's whole content.
    std::string file;
    std::string bytes;
    // Score and tick count expected.txt records for the game; both stay 0 for a game referenceGame
    // could not find.
    uint32_t score = 0;
    uint32_t ticks = 0;
};

// Builds the list from expected.txt in file order, reading each replay's bytes beside it; tests
// that post the whole list rely on that order.
static std::vector<ReferenceGame> referenceGames()
{
    std::vector<ReferenceGame> games;
    // Each line has the form "row.zrp: score 120 in 3000 ticks, as recorded", which gives file
    // "row.zrp", score 120 and ticks 3000.
    std::istringstream lines(readWholeFile(sourcePath("tests/replays/expected.txt")));
    for (std::string line; std::getline(lines, line);) {
        char file[256] = {};
        unsigned score = 0;
        unsigned ticks = 0;
        // %255[^:] takes at most 255 characters up to the first colon, so the name and its
        // terminating zero fit the 256-byte buffer; a line with fewer than three fields, such as a
        // blank or a note, is skipped.
        if (std::sscanf(line.c_str(), "%255[^:]: score %u in %u ticks, as recorded", file, &score,
                        &ticks) != 3)
            continue;
        games.push_back(
            {file, readWholeFile(sourcePath(std::string("tests/replays/") + file)), score, ticks});
    }
    return games;
}

// Rereads and parses expected.txt on every call. An unknown name records a non-fatal failure and
// returns an empty game, so the caller keeps running with empty bytes and zero counts.
static ReferenceGame referenceGame(const std::string &file)
{
    for (const ReferenceGame &game : referenceGames())
        if (game.file == file)
            return game;
    ADD_FAILURE() << file << " is not in expected.txt";
    return {};
}

// A replay that does not decode fails the test with the decoder's reason, but whatever `replay`
// then holds is still returned.
static Replay decoded(const std::string &bytes)
{
    Replay replay;
    std::string why;
    EXPECT_TRUE(decodeReplay(bytes, replay, why)) << why;
    return replay;
}

// The same game under another name: other bytes, the same proof and the same score.
static std::string renamed(const std::string &bytes, const std::string &name)
{
    Replay replay = decoded(bytes);
    // Zeroing the whole name first leaves no bytes of the old name behind a shorter new one.
    std::fill(std::begin(replay.name), std::end(replay.name), 0);
    // Names are cut at NameBytes, and each space becomes NameSpaceByte, so "sim croc" has that
    // byte at index 3. Encoding again yields new bytes, and so a new sha256 id, while the moves
    // and the score stay the same.
    for (size_t i = 0; i < name.size() && i < NameBytes; ++i)
        replay.name[i] = name[i] == ' ' ? NameSpaceByte : static_cast<uint8_t>(name[i]);
    return encodeReplay(replay);
}

// A game of the headless runner, recorded as the game records it; `ticks` short of its end
// leaves it mid-play.
static std::string simulatedGame(const TempDir &folder, uint32_t seed, long ticks)
{
    // The script is written into the folder, where the command below runs, so the runner finds it
    // and sim.zrp by their bare names.
    writeWholeFile(folder.file("start.keys"), "5 down return\n6 up return\n");
    // The folder and binary paths sit inside single quotes, so spaces in them do not split the
    // command; the runner's own output is discarded.
    const std::string command = std::string("cd '") + folder.path + "' && '" +
                                ZATHROWE_BINARY_DIR "/tools/zathrowe-sim' --ticks " +
                                std::to_string(ticks) + " --every " + std::to_string(ticks) +
                                " --seed " + std::to_string(seed) +
                                " --script start.keys --record sim.zrp >/dev/null";
    // A failing run fails the test but still goes on to read whatever sim.zrp holds.
    EXPECT_EQ(std::system(command.c_str()), 0);
    return readWholeFile(folder.file("sim.zrp"));
}

// Each test gets its own temporary folder and store, so no rows carry over between tests or
// between the two store kinds.
class ServerTest : public ::testing::TestWithParam<StoreKind> {
protected:
    TempDir folder;
    std::string store;
    RunningServer server;
    std::unique_ptr<httplib::Client> client;

    void SetUp() override
    {
        // freshStore returns empty when there is no PostgreSQL cluster; the test is then skipped
        // with the reason the cluster gave.
        store = freshStore(GetParam(), folder);
        if (store.empty())
            GTEST_SKIP() << postgresCluster().why;
    }
    // Runs even when a test stops early, so no server outlives its test.
    void TearDown() override
    {
        signalServer(server, SIGKILL);
        awaitServerEnd(server);
    }
    // May be called again on the same store, as the kill and SIGTERM tests do, to see what a
    // restarted server kept.
    void start(const std::vector<std::string> &extra = {})
    {
        server = startServer(store, folder.file("server.log"), extra);
        ASSERT_GT(server.port, 0) << readWholeFile(folder.file("server.log"));
        client = clientOf(server);
    }
    // The query is appended as given, for example "?limit=1&offset=1". A missing answer yields a
    // null Json; a non-200 answer fails the check but its body is still parsed.
    Json table(const std::string &query = "")
    {
        const auto answer = client->Get(("/api/v1/scores" + query).c_str());
        EXPECT_TRUE(answer && answer->status == 200);
        return answer ? Json::parse(answer->body) : Json{};
    }
};

// Gives the instances readable names in the test listing instead of parameter indexes.
static std::string storeName(const ::testing::TestParamInfo<StoreKind> &info)
{
    return info.param == StoreSqlite ? "sqlite" : "postgresql";
}

// Posts every reference game in file order; each answer's total is the row count after that
// insert, so it must read 1, 2, 3 and so on.
TEST_P(ServerTest, TakesEachReferenceReplayAtItsTrueScoreAndRank)
{
    start();
    std::vector<ReferenceGame> games = referenceGames();
    ASSERT_FALSE(games.empty());
    size_t taken = 0;
    for (const ReferenceGame &game : games) {
        const auto answer = postReplay(*client, game.bytes);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 201) << game.file << ": " << answer->body;
        const Json row = Json::parse(answer->body);
        EXPECT_EQ(row["score"], game.score) << game.file;
        EXPECT_EQ(row["ticks"], game.ticks) << game.file;
        EXPECT_EQ(row["total"], ++taken) << game.file << ": the rows the table holds with it";
    }
    // Stable sort by score, highest first, keeps file order among equal scores. That matches the
    // table, which ranks ties by the time they were taken.
    std::stable_sort(
        games.begin(), games.end(),
        [](const ReferenceGame &a, const ReferenceGame &b) { return a.score > b.score; });
    const Json listed = table();
    ASSERT_EQ(listed["total"], games.size());
    for (size_t i = 0; i < games.size(); ++i) {
        EXPECT_EQ(listed["scores"][i]["rank"], i + 1);
        EXPECT_EQ(listed["scores"][i]["score"], games[i].score) << games[i].file;
        EXPECT_EQ(listed["scores"][i]["ticks"], games[i].ticks) << games[i].file;
    }
}

TEST_P(ServerTest, TakesAGameOfTheHeadlessRunnerWithItsNameAndServesItsReplay)
{
    // The renamed game must still end as game over within its ticks, or the server would refuse it
    // as left mid-play.
    const std::string bytes = renamed(simulatedGame(folder, 2024, 6000), "sim croc");
    const Replay claim = decoded(bytes);
    ASSERT_EQ(claim.end, ReplayEndGameOver) << "the runner's game should end within its ticks";
    start();
    const auto answer = postReplay(*client, bytes);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 201) << answer->body;
    const Json row = Json::parse(answer->body);
    EXPECT_EQ(row["score"], claim.finalScore);
    EXPECT_EQ(row["ticks"], claim.tickCount);
    EXPECT_EQ(row["name"], "sim croc");
    EXPECT_EQ(row["rank"], 1);
    // The row's id fetches back exactly the bytes that were posted.
    const auto replay = client->Get(("/api/v1/replays/" + row["id"].get<std::string>()).c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    EXPECT_EQ(replay->body, bytes);
    // Ids are sha256 hex, 64 characters long, so this id has the right shape but no stored row,
    // and must get 404 rather than 400.
    const auto missing = client->Get(("/api/v1/replays/" + std::string(64, 'a')).c_str());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_P(ServerTest, TheSameBytesTwiceMakeOneRow)
{
    start();
    const ReferenceGame game = referenceGame("row.zrp");
    const auto first = postReplay(*client, game.bytes);
    const auto again = postReplay(*client, game.bytes);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->status, 201);
    // Posting the same bytes again gives the same id, so the server answers 200 with the existing
    // row instead of making a second one.
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(Json::parse(first->body), Json::parse(again->body));
    EXPECT_EQ(table()["total"], 1);
}

// Submitted in the order opposite to their ids, so that an order by id would show.
TEST_P(ServerTest, EqualScoresRankByTheTimeTheyWereTaken)
{
    start();
    const ReferenceGame game = referenceGame("row.zrp");
    std::vector<std::pair<std::string, std::string>> byId; // id, bytes
    // Three names give three different byte strings, hence three ids, all with the same score.
    for (const char *name : {"ada", "bea", "cy"}) {
        const std::string bytes = renamed(game.bytes, name);
        byId.emplace_back(sha256Hex(bytes), bytes);
    }
    // Sorting through reverse iterators leaves byId in descending id order. Posting in that order
    // makes "by time taken" the opposite of "by ascending id", so the check below can tell the two
    // apart.
    std::sort(byId.rbegin(), byId.rend());
    for (const auto &[id, bytes] : byId) {
        const auto answer = postReplay(*client, bytes);
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 201) << answer->body;
    }
    const Json listed = table();
    ASSERT_EQ(listed["scores"].size(), byId.size());
    for (size_t i = 0; i < byId.size(); ++i) {
        EXPECT_EQ(listed["scores"][i]["id"], byId[i].first) << "row " << i;
        EXPECT_EQ(listed["scores"][i]["rank"], i + 1);
    }
    // Paging keeps ranks absolute and the total whole: the second row keeps rank 2, and total
    // still counts all three.
    const Json second = table("?limit=1&offset=1");
    ASSERT_EQ(second["scores"].size(), 1u);
    EXPECT_EQ(second["scores"][0]["id"], byId[1].first);
    EXPECT_EQ(second["scores"][0]["rank"], 2);
    EXPECT_EQ(second["total"], byId.size());
    // Zero, too large, trailing junk and negative values are each refused with 400 rather than
    // clamped.
    for (const char *query : {"?limit=0", "?limit=101", "?limit=8x", "?offset=-1"}) {
        const auto refused = client->Get((std::string("/api/v1/scores") + query).c_str());
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400) << query;
    }
}

// ---- what it refuses ---------------------------------------------------------------------------

struct Refusal {
    // Shown in the listing through PrintTo, and made into the test's name by caseName.
    const char *what;
    int status;
    // Built only when the test runs, with the test's own folder, which leftMidPlay needs for the
    // headless runner; nothing is read while the static table is built.
    std::string (*bytes)(const TempDir &folder);
    // A function, not a string, for the same reason: atTheLastTick and ticksOfLongGame read
    // expected.txt.
    std::string (*says)();                 // words the answer's error must hold
    std::vector<std::string> options = {}; // the server's, where a limit is made small
};

// Named by its words in the test's listing, not by its bytes.
static void PrintTo(const Refusal &refusal, std::ostream *out) { *out << refusal.what; }

static std::string raisedScore(const TempDir &)
{
    Replay replay = decoded(referenceGame("row.zrp").bytes);
    // Fixing the CRC gets the altered file past the integrity check, so it reaches replay
    // verification and earns 422 rather than 400.
    replay.finalScore += 100; // encoding makes its CRC right again
    return encodeReplay(replay);
}
static std::string atTheLastTick()
{
    // The refusal must name the tick where the claim was checked, the reference game's final tick.
    return "at tick " + std::to_string(referenceGame("row.zrp").ticks);
}
static std::string truncated(const TempDir &)
{
    const std::string bytes = referenceGame("row.zrp").bytes;
    // Half the bytes, so decoding stops partway and the server answers 400.
    return bytes.substr(0, bytes.size() / 2);
}
// Only 400 ticks, so the recorded game has not reached game over.
static std::string leftMidPlay(const TempDir &folder) { return simulatedGame(folder, 61, 400); }
static std::string controlInName(const TempDir &)
{
    // Built as "ab\x07" + "cd" because a hex escape takes every hex digit after it, and "\x07cd"
    // would be read as one escape.
    return renamed(referenceGame("row.zrp").bytes, std::string("ab\x07") + "cd");
}
static std::string overTheLimit(const TempDir &)
{
    std::string bytes = referenceGame("row.zrp").bytes;
    // Zero-padded to 1048577 bytes, one past 1 MiB.
    bytes.resize((1u << 20) + 1, '\0');
    return bytes;
}
static std::string notAReplay(const TempDir &) { return "score: 999999\n"; }
static std::string longGame(const TempDir &) { return referenceGame("long.zrp").bytes; }
static std::string ticksOfLongGame()
{
    return std::to_string(referenceGame("long.zrp").ticks) + " ticks";
}

static const Refusal refusals[] = {
    {"raised score", 422, raisedScore, atTheLastTick},
    {"truncated file", 400, truncated, [] { return std::string("truncated"); }},
    {"left mid play", 422, leftMidPlay, [] { return std::string("did not end"); }},
    {"control character in name", 422, controlInName, [] { return std::string("name"); }},
    {"over the size limit", 413, overTheLimit, [] { return std::string("larger"); }},
    {"not a replay", 400, notAReplay, [] { return std::string("not a replay"); }},
    {"longer than the tick limit", 422, longGame, ticksOfLongGame, {"--max-ticks", "1000"}},
    // Killed when its time is up: the server was too busy for it, so it may be sent again.
    {"check past its time",
     503,
     longGame,
     [] { return std::string("longer than its limit"); },
     {"--verify-seconds", "0.001"}},
};

// Does not use the ServerTest fixture, so each case sets up its own folder, store and server, and
// kills the server itself at the end.
class RefusalTest : public ::testing::TestWithParam<std::tuple<StoreKind, Refusal>> {};

TEST_P(RefusalTest, IsRefusedWithItsReasonAndLeavesTheTableEmpty)
{
    const auto &[kind, refusal] = GetParam();
    TempDir folder;
    const std::string store = freshStore(kind, folder);
    if (store.empty())
        GTEST_SKIP() << postgresCluster().why;
    // Made before the server starts, so the headless runner's time does not count against the
    // server.
    const std::string bytes = refusal.bytes(folder);
    RunningServer server = startServer(store, folder.file("server.log"), refusal.options);
    ASSERT_GT(server.port, 0);
    auto client = clientOf(server);
    const auto answer = postReplay(*client, bytes);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, refusal.status) << answer->body;
    // The error field must contain the case's words; a body that is not JSON or lacks "error"
    // throws and fails the test.
    EXPECT_NE(Json::parse(answer->body)["error"].get<std::string>().find(refusal.says()),
              std::string::npos)
        << answer->body;
    const auto listed = client->Get("/api/v1/scores");
    ASSERT_TRUE(listed);
    // Nothing refused may leave a row behind.
    EXPECT_EQ(Json::parse(listed->body)["total"], 0);
    signalServer(server, SIGKILL);
    awaitServerEnd(server);
}

// Crosses both store kinds with every refusal; names are prefixed with the store so the two runs
// of a case stay distinct.
INSTANTIATE_TEST_SUITE_P(Stores, RefusalTest,
                         ::testing::Combine(::testing::Values(StoreSqlite, StorePostgres),
                                            ::testing::ValuesIn(refusals)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) == StoreSqlite
                                                    ? "sqlite_"
                                                    : "postgresql_") +
                                    caseName(std::get<1>(info.param).what);
                         });

// ---- limits, durability, stopping
// ----------------------------------------------------------------

TEST_P(ServerTest, PastOneAddressesRateItAnswers429WhileTheTableStaysReadable)
{
    // Distinct names give distinct bytes, so the third post is refused for the rate and not folded
    // in as a duplicate.
    start({"--rate", "2"});
    const ReferenceGame game = referenceGame("row.zrp");
    for (const char *name : {"ada", "bea"}) {
        const auto answer = postReplay(*client, renamed(game.bytes, name));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 201);
    }
    const auto refused = postReplay(*client, renamed(game.bytes, "cy"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    // Retry-After must be a whole number of seconds, at least 1.
    EXPECT_GE(std::stoi(refused->get_header_value("Retry-After")), 1);
    EXPECT_EQ(table()["total"], 2);
}

// One worker and a queue of one: of many long games sent at once, most find no room; the table
// answers all the while.
TEST_P(ServerTest, AFullQueueAnswers503WhileTheTableStaysReadable)
{
    // The high rate keeps the rate limit out of the way, so every 503 comes from the full queue.
    start({"--workers", "1", "--queue", "1", "--rate", "1000"});
    const ReferenceGame game = referenceGame("long.zrp");
    constexpr int Senders = 8;
    constexpr int Rounds = 3; // a machine so slow that no check overlaps another tries again
    std::atomic<int> busy{0};
    std::atomic<int> taken{0};
    int readsDuringFlood = 0;
    // Stops after the first round that gets a 503, or after three rounds.
    for (int round = 0; round < Rounds && busy == 0; ++round) {
        std::vector<std::thread> senders;
        std::atomic<int> finished{0};
        for (int i = 0; i < Senders; ++i)
            senders.emplace_back([&, i] {
                // Each thread uses its own client instead of sharing the fixture's.
                auto own = clientOf(server);
                const auto answer = postReplay(
                    *own, renamed(game.bytes, std::string(1, char('a' + round)) + char('a' + i)));
                if (answer && answer->status == 503 && answer->has_header("Retry-After"))
                    ++busy;
                if (answer && answer->status == 201)
                    ++taken;
                ++finished;
            });
        // The main thread reads the table until every sender is done, to show reads are answered
        // while the queue is full.
        while (finished < Senders) {
            const auto read = client->Get("/api/v1/scores?limit=1");
            if (read && read->status == 200)
                ++readsDuringFlood;
        }
        for (std::thread &sender : senders)
            sender.join();
    }
    EXPECT_GT(busy, 0);
    EXPECT_GT(taken, 0);
    EXPECT_GT(readsDuringFlood, 0);
    // Every 201 must be a row, and no refused game may have left one.
    EXPECT_EQ(table()["total"], taken.load());
}

TEST_P(ServerTest, KillNineAfterA201LosesNothing)
{
    start();
    const ReferenceGame game = referenceGame("long.zrp");
    const auto answer = postReplay(*client, game.bytes);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 201);
    signalServer(server, SIGKILL);
    // The test expects a death by SIGKILL to be reported as 128 plus the signal's number, 137.
    ASSERT_EQ(awaitServerEnd(server), 128 + SIGKILL);
    // Same store, new process: the row answered 201 before the kill must still be there.
    start();
    const Json listed = table();
    ASSERT_EQ(listed["total"], 1);
    EXPECT_EQ(listed["scores"][0]["score"], game.score);
    const auto replay = client->Get(("/api/v1/replays/" + sha256Hex(game.bytes)).c_str());
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->body, game.bytes);
}

// Checks under way when SIGTERM comes are finished and kept; then the server ends by itself.
TEST_P(ServerTest, SigtermFinishesTheChecksUnderWayAndEnds)
{
    // One worker and room for eight, so one check runs while the others wait and none is refused
    // for a full queue.
    start({"--workers", "1", "--queue", "8", "--rate", "1000"});
    const ReferenceGame game = referenceGame("long.zrp");
    constexpr int Senders = 3;
    std::vector<std::future<int>> answers;
    for (int i = 0; i < Senders; ++i)
        answers.push_back(std::async(std::launch::async, [&, i] {
            auto own = clientOf(server);
            const auto answer =
                postReplay(*own, renamed(game.bytes, std::string(1, char('a' + i))));
            return answer ? answer->status : -1;
        }));
    // The signal comes while the first check runs and the others wait; whatever the server had
    // taken by then must answer 201 and stay, and nothing else may be half taken.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    signalServer(server, SIGTERM);
    int kept = 0;
    for (auto &answer : answers) {
        const int status = answer.get();
        // A sender may get 201, 503, or no answer at all (-1) when the server closed before
        // replying.
        EXPECT_TRUE(status == 201 || status == 503 || status == -1) << status;
        kept += status == 201;
    }
    // After SIGTERM the server must end by itself with status 0 and log "stopped".
    EXPECT_EQ(awaitServerEnd(server), 0);
    EXPECT_NE(readWholeFile(folder.file("server.log")).find("stopped"), std::string::npos);
    start();
    // Exactly the answers that got 201 must be in the table after the restart.
    EXPECT_EQ(table()["total"], kept);
}

// A whole line: the start given, then the milliseconds.
static bool hasLogLine(const std::string &log, const std::string &start)
{
    const size_t found = log.find(start);
    if (found == std::string::npos || (found > 0 && log[found - 1] != '\n'))
        return false;
    size_t at = found + start.size();
    const size_t digits = at;
    while (at < log.size() && std::isdigit(static_cast<unsigned char>(log[at])))
        ++at;
    // Near the end of the log, compare takes a shorter tail, which cannot equal "ms\n".
    return at > digits && log.compare(at, 3, "ms\n") == 0;
}

TEST_P(ServerTest, AnyOriginMayAskAndEachRequestIsOneEscapedLogLine)
{
    start();
    const auto preflight = client->Options("/api/v1/scores");
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
              std::string::npos);
    // The percent escapes arrive at the server as raw control bytes 0x01 and ESC, which its log
    // must not copy through.
    const auto odd = client->Get("/api/v1/%01%1b[31mred");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->status, 404);
    EXPECT_EQ(odd->get_header_value("Access-Control-Allow-Origin"), "*");
    const auto health = client->Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // A request's line follows its answer.
    std::string log;
    // Waits up to 100 × 20 ms, two seconds, for the last request's line, since a line is written
    // after its answer.
    for (int wait = 0; wait < 100 && log.find("GET /healthz") == std::string::npos; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = readWholeFile(folder.file("server.log"));
    }
    EXPECT_EQ(log.find('\x1b'), std::string::npos);
    EXPECT_EQ(log.find('\x01'), std::string::npos);
    // The raw string keeps its backslashes, so the log must show the control bytes as escaped
    // text.
    EXPECT_TRUE(hasLogLine(log, R"(GET /api/v1/\x01\x1b[31mred 404 )")) << log;
    EXPECT_TRUE(hasLogLine(log, "OPTIONS /api/v1/scores 204 ")) << log;
}

// One command serves the browser game with its world table.
TEST_P(ServerTest, ServesTheSiteBesideTheApi)
{
    // The site folder sits inside the test folder, next to server.log.
    const std::string site = folder.file("site");
    std::filesystem::create_directory(site);
    const std::string page = "<!doctype html><title>river</title>\n";
    writeWholeFile(site + "/index.html", page);
    start({"--site", site});
    const auto index = client->Get("/");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->status, 200);
    EXPECT_EQ(index->body, page);
    EXPECT_EQ(table()["total"], 0);
    // "/../server.log" would reach a file outside the site, so anything but 200 passes.
    const auto outside = client->Get("/../server.log");
    ASSERT_TRUE(outside);
    EXPECT_NE(outside->status, 200);
}

// The ServerTest tests run once on SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values(StoreSqlite, StorePostgres),
                         storeName);
