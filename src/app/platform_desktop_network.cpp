// The desktop's requests to a server: libcurl on one worker thread of the platform's own, so that a
// slow, hanging or absent server never holds up the game's thread.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <curl/curl.h>

#include "app/platform.h"

// One request while libcurl runs it: the request's own bytes stay here until it ends, since
// libcurl reads the body and the headers from them as it sends.
struct Transfer {
    uint32_t number = 0;
    NetRequest request;
    std::string received;
    bool overran = false; // the answer grew past its limit
    curl_slist *headers = nullptr;
    CURL *easy = nullptr;
};

// What the game's thread and the worker share, under `lock`: requests waiting to start and
// answers waiting to be taken. The worker alone touches the transfers and the multi handle
// (only curl_multi_wakeup, which libcurl allows from any thread, comes from the game's).
struct NetWorker {
    std::mutex lock;
    std::deque<std::unique_ptr<Transfer>> waiting;
    std::deque<NetAnswer> answers;
    uint32_t lastNumber = 0;
    bool started = false;
    bool stopping = false;
    bool stopped = false; // no worker, and none to come: every request answers unreachable
    CURLM *multi = nullptr;
    std::thread thread;

    ~NetWorker(); // a run that ends without platformStopRequests still ends its worker
};
// The platform part's own: the worker thread belongs to the platform, and no other file may
// start or join a thread, nor see libcurl.
static NetWorker net;

// The longest the worker sleeps in libcurl's wait before it looks for new requests and for the
// end of the run, when nothing wakes it sooner.
constexpr int WorkerWaitMs = 100;

static size_t keepReceived(char *data, size_t size, size_t count, void *user)
{
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    if (transfer->received.size() + bytes > transfer->request.answerLimitBytes) {
        transfer->overran = true;
        return 0; // libcurl ends the transfer with a write error
    }
    transfer->received.append(data, bytes);
    return bytes;
}

static void queueAnswer(NetAnswer answer)
{
    const std::lock_guard<std::mutex> held(net.lock);
    net.answers.push_back(std::move(answer));
}

static NetAnswer unreachableAnswer(uint32_t number, std::string why)
{
    NetAnswer answer;
    answer.request = number;
    answer.outcome = NetUnreachable;
    answer.why = std::move(why);
    return answer;
}

// Prepares the easy handle; false when libcurl refuses the request as it stands.
static bool prepareTransfer(Transfer &transfer)
{
    CURL *easy = curl_easy_init();
    if (!easy)
        return false;
    transfer.easy = easy;
    const NetRequest &request = transfer.request;
    // The worker is not the main thread: no signals for the name lookup's timeout.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(NetConnectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(NetTotalTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "zathrowe/" ZATHROWE_VERSION);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keepReceived);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    if (request.method == NetPost) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        // A server that does not answer "100 Continue" would cost every larger body a second.
        transfer.headers = curl_slist_append(transfer.headers, "Expect:");
        if (!request.contentType.empty())
            transfer.headers = curl_slist_append(transfer.headers,
                                                 ("Content-Type: " + request.contentType).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    }
    return true;
}

static void releaseTransfer(Transfer &transfer)
{
    if (transfer.easy) {
        curl_multi_remove_handle(net.multi, transfer.easy);
        curl_easy_cleanup(transfer.easy);
    }
    curl_slist_free_all(transfer.headers);
}

static NetAnswer answerOf(Transfer &transfer, CURLcode result)
{
    if (result != CURLE_OK)
        return unreachableAnswer(transfer.number, transfer.overran
                                                      ? "the answer was longer than expected"
                                                      : curl_easy_strerror(result));
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    NetAnswer answer;
    answer.request = transfer.number;
    answer.outcome = NetAnswered;
    answer.status = static_cast<int>(status);
    answer.body = std::move(transfer.received);
    return answer;
}

// The worker's own list of what runs, moved in from `waiting`.
using Running = std::deque<std::unique_ptr<Transfer>>;

static bool takeWaiting(Running &running)
{
    std::deque<std::unique_ptr<Transfer>> taken;
    {
        const std::lock_guard<std::mutex> held(net.lock);
        if (net.stopping)
            return false;
        taken.swap(net.waiting);
    }
    for (auto &transfer : taken) {
        if (!prepareTransfer(*transfer) ||
            curl_multi_add_handle(net.multi, transfer->easy) != CURLM_OK) {
            queueAnswer(unreachableAnswer(transfer->number, "the request could not be made"));
            releaseTransfer(*transfer);
            continue;
        }
        running.push_back(std::move(transfer));
    }
    return true;
}

static void answerFinished(Running &running)
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(net.multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer *done = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
        const CURLcode result = message->data.result;
        for (auto it = running.begin(); it != running.end(); ++it) {
            if (it->get() != done)
                continue;
            queueAnswer(answerOf(*done, result));
            releaseTransfer(*done);
            running.erase(it);
            break;
        }
    }
}

static void runWorker()
{
    Running running;
    while (takeWaiting(running)) {
        int stillRunning = 0;
        curl_multi_perform(net.multi, &stillRunning);
        answerFinished(running);
        int ready = 0;
        curl_multi_poll(net.multi, nullptr, 0, WorkerWaitMs, &ready);
    }
    for (auto &transfer : running)
        releaseTransfer(*transfer); // abandoned: the run is ending
}

// Started with the first request, so that a game that never names a server starts no thread and
// loads nothing of libcurl's.
static bool startWorker()
{
    if (net.started)
        return !net.stopped;
    net.started = true;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK || !(net.multi = curl_multi_init())) {
        net.stopped = true;
        return false;
    }
    try {
        net.thread = std::thread(runWorker);
    } catch (const std::system_error &) {
        net.stopped = true; // no thread to be had: no network, rather than a game that waits
    }
    return !net.stopped;
}

uint32_t platformStartRequest(const NetRequest &request)
{
    const uint32_t number = ++net.lastNumber;
    if (!startWorker()) {
        queueAnswer(unreachableAnswer(number, "no network here"));
        return number;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->number = number;
    transfer->request = request;
    {
        const std::lock_guard<std::mutex> held(net.lock);
        net.waiting.push_back(std::move(transfer));
    }
    curl_multi_wakeup(net.multi);
    return number;
}

bool platformTakeAnswer(NetAnswer &answer)
{
    const std::lock_guard<std::mutex> held(net.lock);
    if (net.answers.empty())
        return false;
    answer = std::move(net.answers.front());
    net.answers.pop_front();
    return true;
}

void platformStopRequests()
{
    if (!net.started) {
        net.started = net.stopped = true;
        return;
    }
    {
        const std::lock_guard<std::mutex> held(net.lock);
        if (net.stopping)
            return;
        net.stopping = true;
        net.waiting.clear();
        net.answers.clear();
    }
    if (net.thread.joinable()) {
        curl_multi_wakeup(net.multi);
        net.thread.join();
    }
    net.stopped = true;
    if (net.multi)
        curl_multi_cleanup(net.multi);
    net.multi = nullptr;
    curl_global_cleanup();
}

NetWorker::~NetWorker() { platformStopRequests(); }
