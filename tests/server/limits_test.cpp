// The server's parts that need no server: one address's rate over a clock the test moves, the
// log's escaping of request bytes, and the worker's verdict carried between processes.
#include <gtest/gtest.h>

#include "server/server.h"
#include "support/test_support.h"

using Clock = std::chrono::steady_clock;

// At 4 per minute one address may take four submissions at the same instant; the fifth gets a wait
// of 60 / 4 = 15 seconds, a try one second before that still waits, and a try at 15 seconds is
// accepted.
TEST(RateLimit, ABurstOfTheRateThenOneForEachShareOfTheMinute)
{
    RateLimiter limiter;
    limiter.perMinute = 4.0;
    // The clock's epoch is enough here, since takeSubmission only sees times that the test itself
    // computes.
    const Clock::time_point start{};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(takeSubmission(limiter, "10.0.0.1", start), 0) << "submission " << i;
    const int64_t wait = takeSubmission(limiter, "10.0.0.1", start);
    EXPECT_EQ(wait, static_cast<int64_t>(60.0 / limiter.perMinute));
    EXPECT_EQ(takeSubmission(limiter, "10.0.0.2", start), 0) << "another address has its own";
    EXPECT_GT(takeSubmission(limiter, "10.0.0.1", start + std::chrono::seconds(wait - 1)), 0);
    EXPECT_EQ(takeSubmission(limiter, "10.0.0.1", start + std::chrono::seconds(wait)), 0);
}

// After an idle hour at 2 per minute, the address may take only two submissions at once, not 120:
// the allowance is capped at the rate.
TEST(RateLimit, AnIdleAddressFillsUpToTheRateAndNoMore)
{
    RateLimiter limiter;
    limiter.perMinute = 2.0;
    const Clock::time_point start{};
    EXPECT_EQ(takeSubmission(limiter, "a", start), 0);
    const Clock::time_point later = start + std::chrono::hours(1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(takeSubmission(limiter, "a", later), 0);
    EXPECT_GT(takeSubmission(limiter, "a", later), 0);
}

struct LogCase {
    const char *what;
    std::string request;
    std::string logged;
};

class LogEscape : public ::testing::TestWithParam<LogCase> {};

TEST_P(LogEscape, LeavesNoByteThatCouldForgeOrColourALine)
{
    // With 32 as the cap, a 40-byte request is logged as its first 32 bytes plus "..."; spaces,
    // control bytes, backslashes and non-ASCII bytes become \xHH, so a request containing "\x0a"
    // can't pass for an escape.
    EXPECT_EQ(escapedForLog(GetParam().request, 32, false), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LogEscape,
    ::testing::Values(LogCase{"plain path", "/api/v1/scores", "/api/v1/scores"},
                      LogCase{"new line", "/a\nGET /b 200 1ms",
                              "/a\\x0aGET\\x20/b\\x20200\\x201ms"},
                      LogCase{"terminal colour", "/\x1b[31m", "/\\x1b[31m"},
                      LogCase{"backslash", "/a\\x0a", "/a\\x5cx0a"},
                      LogCase{"not ascii", "/\xc3\xa9", "/\\xc3\\xa9"},
                      LogCase{"too long", std::string(40, 'a'), std::string(32, 'a') + "..."}),
    [](const auto &info) { return caseName(info.param.what); });

TEST(Verdict, CarriesEveryFieldBetweenTheProcesses)
{
    ReplayVerdict verdict;
    verdict.outcome = ReplayDisproved;
    verdict.score = 120;
    verdict.ticks = 993;
    verdict.handedOver = true;
    verdict.line = "desync at tick 993: final score 10, recorded 110";
    bool parsed = false;
    // The text form must carry every field back; parsed reports whether the text held a whole
    // verdict.
    const ReplayVerdict back = parseVerdict(formatVerdict(verdict), parsed);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(back.outcome, verdict.outcome);
    EXPECT_EQ(back.score, verdict.score);
    EXPECT_EQ(back.ticks, verdict.ticks);
    EXPECT_EQ(back.handedOver, verdict.handedOver);
    EXPECT_EQ(back.line, verdict.line);
}

TEST(Verdict, AnAnswerCutShortIsNoVerdict)
{
    // Starting from true shows that each call clears the flag itself, even though one flag is
    // shared by both calls.
    bool parsed = true;
    parseVerdict("2 120", parsed);
    EXPECT_FALSE(parsed);
    parseVerdict("7 1 1 1\nfine", parsed);
    EXPECT_FALSE(parsed);
}
