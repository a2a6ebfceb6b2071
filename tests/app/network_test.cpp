// The platform's requests to a server: real HTTP to a small server of the test's own on 127.0.0.1;
// answers come only through platformTakeAnswer, and a server that holds a request holds nothing
// of the game's thread.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/platform.h"

namespace {

// A server on a free port of 127.0.0.1, run on a thread of the test's own until the end.
struct LocalServer {
    httplib::Server http;
    int port = 0;
    std::thread thread;

    LocalServer() = default;
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;
    void start()
    {
        http.set_keep_alive_max_count(1); // so that the stop waits for no idle connection
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
        for (int look = 0; look < 2000 && !http.is_running(); ++look)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::string url(const std::string &path) const
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    ~LocalServer()
    {
        http.stop();
        if (thread.joinable())
            thread.join();
    }
};

// The answer to `number`, looked for as the game's loop does, keeping those to other requests
// for their turn; a failed test after 30 seconds (twice the platform's own limit), never a hang.
NetAnswer awaitAnswer(uint32_t number)
{
    static std::vector<NetAnswer> others;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        for (auto it = others.begin(); it != others.end(); ++it)
            if (it->request == number) {
                NetAnswer found = *it;
                others.erase(it);
                return found;
            }
        NetAnswer answer;
        while (platformTakeAnswer(answer))
            others.push_back(answer);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "no answer to request " << number;
    return {};
}

// A port where nothing listens: one the system gave a socket that is closed again.
int closedPort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                       getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0;
    close(probe);
    EXPECT_TRUE(bound);
    return ntohs(address.sin_port);
}

} // namespace

TEST(Network, GetGivesTheStatusAndTheBytes)
{
    LocalServer server;
    const std::string bytes("table\0with\xffodd bytes", 20);
    server.http.Get("/t", [&](const httplib::Request &, httplib::Response &res) {
        res.status = 200;
        res.set_content(bytes, "application/octet-stream");
    });
    server.http.Get("/busy", [](const httplib::Request &, httplib::Response &res) {
        res.status = 503;
        res.set_content("later", "text/plain");
    });
    server.start();
    const uint32_t first = platformStartRequest({.url = server.url("/t")});
    const uint32_t second = platformStartRequest({.url = server.url("/busy")});
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    const NetAnswer answer = awaitAnswer(first);
    EXPECT_EQ(answer.outcome, NetAnswered);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, bytes);
    const NetAnswer busy = awaitAnswer(second);
    EXPECT_EQ(busy.outcome, NetAnswered);
    EXPECT_EQ(busy.status, 503);
}

TEST(Network, PostSendsTheBodyAsItIs)
{
    LocalServer server;
    std::string seenBody, seenType;
    server.http.Post("/in", [&](const httplib::Request &req, httplib::Response &res) {
        seenBody = req.body;
        seenType = req.get_header_value("Content-Type");
        res.status = 201;
    });
    server.start();
    std::string body(5000, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>(i * 7);
    const uint32_t number = platformStartRequest({.method = NetPost,
                                                  .url = server.url("/in"),
                                                  .contentType = "application/octet-stream",
                                                  .body = body});
    const NetAnswer answer = awaitAnswer(number);
    EXPECT_EQ(answer.outcome, NetAnswered);
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(seenBody, body);
    EXPECT_EQ(seenType, "application/octet-stream");
}

TEST(Network, NoServerIsUnreachable)
{
    const uint32_t number =
        platformStartRequest({.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/"});
    const NetAnswer answer = awaitAnswer(number);
    EXPECT_EQ(answer.outcome, NetUnreachable);
    EXPECT_FALSE(answer.why.empty());
}

TEST(Network, AnAnswerPastItsLimitIsRefused)
{
    LocalServer server;
    server.http.Get("/big", [](const httplib::Request &, httplib::Response &res) {
        res.set_content(std::string(4096, 'x'), "text/plain");
    });
    server.start();
    const uint32_t number =
        platformStartRequest({.url = server.url("/big"), .answerLimitBytes = 4095});
    EXPECT_EQ(awaitAnswer(number).outcome, NetUnreachable);
    const uint32_t exact =
        platformStartRequest({.url = server.url("/big"), .answerLimitBytes = 4096});
    EXPECT_EQ(awaitAnswer(exact).body.size(), 4096u);
}

// The server holds the request until the test has seen platformStartRequest return and found no
// answer yet: the caller never waits for the network.
TEST(Network, AHeldRequestHoldsNothingOfTheCaller)
{
    LocalServer server;
    std::mutex lock;
    std::condition_variable changed;
    bool arrived = false, released = false;
    server.http.Get("/held", [&](const httplib::Request &, httplib::Response &res) {
        std::unique_lock<std::mutex> held(lock);
        arrived = true;
        changed.notify_all();
        changed.wait_for(held, std::chrono::seconds(20), [&] { return released; });
        res.set_content("done", "text/plain");
    });
    server.start();
    const uint32_t number = platformStartRequest({.url = server.url("/held")});
    {
        std::unique_lock<std::mutex> held(lock);
        ASSERT_TRUE(changed.wait_for(held, std::chrono::seconds(20), [&] { return arrived; }));
    }
    NetAnswer early;
    EXPECT_FALSE(platformTakeAnswer(early)) << "an answer before the server gave one";
    {
        const std::lock_guard<std::mutex> held(lock);
        released = true;
    }
    changed.notify_all();
    const NetAnswer answer = awaitAnswer(number);
    EXPECT_EQ(answer.outcome, NetAnswered);
    EXPECT_EQ(answer.body, "done");
}

TEST(Network, AfterTheStopEveryRequestIsUnreachable)
{
    LocalServer server;
    server.http.Get("/t", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("x", "text/plain");
    });
    server.start();
    EXPECT_EQ(awaitAnswer(platformStartRequest({.url = server.url("/t")})).outcome, NetAnswered);
    platformStopRequests();
    EXPECT_EQ(awaitAnswer(platformStartRequest({.url = server.url("/t")})).outcome, NetUnreachable);
}
