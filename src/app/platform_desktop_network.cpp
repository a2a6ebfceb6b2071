// The desktop's requests to a server: libcurl on one worker thread of the platform's own, so that a
// slow, hanging or absent server never holds up the game's thread.
#include <dlfcn.h>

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

// libcurl is opened at the first request, not linked: linked, it and the thirty libraries it
// brings (TLS, Kerberos, LDAP, SSH...) were loaded at every start, some 20 ms before the first
// picture, for a game that names no server unless the player gives one. Its calls, looked up once.
struct CurlCalls {
    void *library = nullptr;
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_global_cleanup) globalCleanup = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
};
static CurlCalls curl; // the platform part's own, filled by openCurl() before the worker starts

// The soname of the libcurl ABI the game is built against (Debian's libcurl4).
constexpr const char *CurlLibrary = "libcurl.so.4";

template <typename Call>
static bool lookUp(Call &call, const char *name)
{
    call = reinterpret_cast<Call>(dlsym(curl.library, name));
    return call != nullptr;
}

// False, with libcurl closed again, when it or one of its calls cannot be had.
static bool openCurl()
{
    curl.library = dlopen(CurlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!curl.library)
        return false;
    const bool found = lookUp(curl.globalInit, "curl_global_init") &&
                       lookUp(curl.globalCleanup, "curl_global_cleanup") &&
                       lookUp(curl.easyInit, "curl_easy_init") &&
                       lookUp(curl.easySetopt, "curl_easy_setopt") &&
                       lookUp(curl.easyGetinfo, "curl_easy_getinfo") &&
                       lookUp(curl.easyCleanup, "curl_easy_cleanup") &&
                       lookUp(curl.easyStrerror, "curl_easy_strerror") &&
                       lookUp(curl.slistAppend, "curl_slist_append") &&
                       lookUp(curl.slistFreeAll, "curl_slist_free_all") &&
                       lookUp(curl.multiInit, "curl_multi_init") &&
                       lookUp(curl.multiAddHandle, "curl_multi_add_handle") &&
                       lookUp(curl.multiRemoveHandle, "curl_multi_remove_handle") &&
                       lookUp(curl.multiPerform, "curl_multi_perform") &&
                       lookUp(curl.multiInfoRead, "curl_multi_info_read") &&
                       lookUp(curl.multiPoll, "curl_multi_poll") &&
                       lookUp(curl.multiWakeup, "curl_multi_wakeup") &&
                       lookUp(curl.multiCleanup, "curl_multi_cleanup");
    if (!found) {
        dlclose(curl.library);
        curl = CurlCalls{};
    }
    return found;
}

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
    CURL *easy = curl.easyInit();
    if (!easy)
        return false;
    transfer.easy = easy;
    const NetRequest &request = transfer.request;
    // The worker is not the main thread: no signals for the name lookup's timeout.
    curl.easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(easy, CURLOPT_URL, request.url.c_str());
    curl.easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(NetConnectTimeoutMs));
    curl.easySetopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(NetTotalTimeoutMs));
    curl.easySetopt(easy, CURLOPT_USERAGENT, "zathrowe/" ZATHROWE_VERSION);
    curl.easySetopt(easy, CURLOPT_WRITEFUNCTION, keepReceived);
    curl.easySetopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl.easySetopt(easy, CURLOPT_PRIVATE, &transfer);
    if (request.method == NetPost) {
        curl.easySetopt(easy, CURLOPT_POST, 1L);
        curl.easySetopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl.easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                        static_cast<curl_off_t>(request.body.size()));
        // A server that does not answer "100 Continue" would cost every larger body a second.
        transfer.headers = curl.slistAppend(transfer.headers, "Expect:");
        if (!request.contentType.empty())
            transfer.headers = curl.slistAppend(transfer.headers,
                                                ("Content-Type: " + request.contentType).c_str());
        curl.easySetopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
    }
    return true;
}

static void releaseTransfer(Transfer &transfer)
{
    if (transfer.easy) {
        curl.multiRemoveHandle(net.multi, transfer.easy);
        curl.easyCleanup(transfer.easy);
    }
    curl.slistFreeAll(transfer.headers);
}

static NetAnswer answerOf(Transfer &transfer, CURLcode result)
{
    if (result != CURLE_OK)
        return unreachableAnswer(transfer.number, transfer.overran
                                                      ? "the answer was longer than expected"
                                                      : curl.easyStrerror(result));
    long status = 0;
    curl.easyGetinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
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
            curl.multiAddHandle(net.multi, transfer->easy) != CURLM_OK) {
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
    while (CURLMsg *message = curl.multiInfoRead(net.multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer *done = nullptr;
        curl.easyGetinfo(message->easy_handle, CURLINFO_PRIVATE, &done);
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
        curl.multiPerform(net.multi, &stillRunning);
        answerFinished(running);
        int ready = 0;
        curl.multiPoll(net.multi, nullptr, 0, WorkerWaitMs, &ready);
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
    if (!openCurl() || curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK ||
        !(net.multi = curl.multiInit())) {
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
    curl.multiWakeup(net.multi);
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
        curl.multiWakeup(net.multi);
        net.thread.join();
    }
    net.stopped = true;
    if (net.multi)
        curl.multiCleanup(net.multi);
    net.multi = nullptr;
    if (curl.library)
        curl.globalCleanup(); // the library itself stays open: unloading it buys nothing at exit
}

NetWorker::~NetWorker() { platformStopRequests(); }
