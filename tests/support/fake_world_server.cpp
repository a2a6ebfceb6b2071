// fake-world-server: a world table that misbehaves, for the game's tests on 127.0.0.1. It answers
// every request in one way, given on the command line: "503" (busy, with Retry-After), "422" (a
// refusal for good), "junk" (200 with bytes that are no JSON) or "hang" (holds each request for
// 30 seconds, then answers 503). It says "listening on PORT" on standard output, then one line a
// request, "METHOD PATH", as the request arrives.
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

constexpr int HangSeconds = 30;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake-world-server 503|422|junk|hang\n");
        return 2;
    }
    const std::string mode = argv[1];
    httplib::Server http;
    const auto answer = [mode](const httplib::Request &req, httplib::Response &res) {
        std::printf("%s %s\n", req.method.c_str(), req.path.c_str());
        std::fflush(stdout);
        if (mode == "hang")
            std::this_thread::sleep_for(std::chrono::seconds(HangSeconds));
        if (mode == "422") {
            res.status = 422;
            res.set_content("{\"error\":\"the replay's own run disproves it\"}\n",
                            "application/json");
        } else if (mode == "junk") {
            res.status = 200;
            res.set_content(std::string("\x89junk{\"rank\":[}\0\xff", 18), "application/json");
        } else {
            res.status = 503;
            res.set_header("Retry-After", "1");
            res.set_content("{\"error\":\"busy\"}\n", "application/json");
        }
    };
    http.Get(".*", answer);
    http.Post(".*", answer);
    const int port = http.bind_to_any_port("127.0.0.1");
    if (port <= 0)
        return 1;
    std::printf("listening on %d\n", port);
    std::fflush(stdout);
    return http.listen_after_bind() ? 0 : 1;
}
