// One address's rate of submissions: a bucket that fills at the rate a minute, up to the same
// number, so that a player who shares a few games at once is never refused.
#include <cmath>

#include "server/server.h"

// Past this many addresses, those whose buckets are full again are forgotten: a flood of
// addresses cannot grow the map without end.
constexpr size_t MaxRememberedAddresses = 100000;

static void forgetFullBuckets(RateLimiter &limiter, std::chrono::steady_clock::time_point now)
{
    for (auto it = limiter.buckets.begin(); it != limiter.buckets.end();) {
        const double minutes = std::chrono::duration<double>(now - it->second.last).count() / 60.0;
        if (it->second.tokens + minutes * limiter.perMinute >= limiter.perMinute)
            it = limiter.buckets.erase(it);
        else
            ++it;
    }
}

int64_t takeSubmission(RateLimiter &limiter, const std::string &address,
                       std::chrono::steady_clock::time_point now)
{
    const std::lock_guard<std::mutex> held(limiter.lock);
    if (limiter.buckets.size() >= MaxRememberedAddresses)
        forgetFullBuckets(limiter, now);
    auto found = limiter.buckets.find(address);
    if (found == limiter.buckets.end())
        found = limiter.buckets.emplace(address, RateBucket{limiter.perMinute, now}).first;
    RateBucket &bucket = found->second;
    const double minutes = std::chrono::duration<double>(now - bucket.last).count() / 60.0;
    bucket.tokens = std::min(limiter.perMinute, bucket.tokens + minutes * limiter.perMinute);
    bucket.last = now;
    if (bucket.tokens >= 1.0) {
        bucket.tokens -= 1.0;
        return 0;
    }
    const double seconds = (1.0 - bucket.tokens) / limiter.perMinute * 60.0;
    return std::max<int64_t>(1, static_cast<int64_t>(std::ceil(seconds)));
}
