// The world table's answers read with no trust, what an answer means for a shared game's file,
// and the waits between tries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "app_fixture.h"
#include "support/test_support.h"

namespace {

// Every case that needs a well-formed id uses this one: WorldIdHexDigits lowercase hex letters.
// The cases below for a short id, capitals and the letter g each change only this field and expect
// a refusal.
const std::string Hash(WorldIdHexDigits, 'a');

// One row as the API writes it; each field's text as given, so that a case can spoil one.
std::string rowJson(const std::string &rank = "1", const std::string &id = "\"" + Hash + "\"",
                    const std::string &name = "\"rec\"", const std::string &score = "10",
                    const std::string &ticks = "997")
{
    // Each argument is spliced in as raw JSON text, so string fields come with their own quotes,
    // and passing "\"1\"" turns rank into a JSON string. With the defaults the row reads: rank 1,
    // id Hash, name rec, score 10, ticks 997.
    return "{\"at\":\"2026-12-18T00:00:00Z\",\"id\":" + id + ",\"name\":" + name +
           ",\"rank\":" + rank + ",\"score\":" + score + ",\"ticks\":" + ticks + "}";
}

// One answer for parseTakenRow, whether it must be accepted, and the total it must report. The
// cases without a total field expect -1 there.
struct TakenCase {
    const char *what;
    std::string body;
    bool read;
    int64_t total; // when read
};

class TakenAnswer : public ::testing::TestWithParam<TakenCase> {};

TEST_P(TakenAnswer, IsReadOnlyWhenItIsWhatTheApiSends)
{
    const TakenCase &c = GetParam();
    WorldRow row;
    int64_t total = 0;
    // ASSERT rather than EXPECT, so a case read when it should be refused, or refused when it
    // should be read, stops before total is compared.
    ASSERT_EQ(parseTakenRow(c.body, row, total), c.read) << c.body;
    if (c.read) {
        EXPECT_EQ(total, c.total);
    }
}

std::string withTotal(const std::string &row, const std::string &total)
{
    // Drops the row's closing brace and appends a total field, so a row ending in "ticks":997}
    // ends in "ticks":997,"total":340} after withTotal(row, "340").
    return row.substr(0, row.size() - 1) + ",\"total\":" + total + "}";
}

// A case that should be refused spoils one field of an otherwise valid row. The last case stays
// valid JSON but is padded with MaxTableAnswerBytes spaces, so its size alone must refuse it. Rank
// 5 with total 4 is refused because no rank may exceed the total.
const TakenCase takenCases[] = {
    {"a row with its total", withTotal(rowJson(), "340"), true, 340},
    {"a row without a total", rowJson(), true, -1},
    {"a name with a space", rowJson("1", "\"" + Hash + "\"", "\"zo e\""), true, -1},
    {"an empty name", rowJson("1", "\"" + Hash + "\"", "\"\""), true, -1},
    {"a name of twelve letters", rowJson("1", "\"" + Hash + "\"", "\"abcdefghijkl\""), true, -1},
    {"not JSON", "<html>502 Bad Gateway</html>", false, 0},
    {"cut short", rowJson().substr(0, 30), false, 0},
    {"no bytes", "", false, 0},
    {"an array", "[" + rowJson() + "]", false, 0},
    {"rank 0", rowJson("0"), false, 0},
    {"a rank in words", rowJson("\"1\""), false, 0},
    {"a fractional rank", rowJson("1.5"), false, 0},
    {"a negative score", rowJson("1", "\"" + Hash + "\"", "\"rec\"", "-1"), false, 0},
    {"a score past 32 bits", rowJson("1", "\"" + Hash + "\"", "\"rec\"", "4294967296"), false, 0},
    {"ticks past a replay's", rowJson("1", "\"" + Hash + "\"", "\"rec\"", "10", "999999999"), false,
     0},
    {"a short id", rowJson("1", "\"abc\""), false, 0},
    {"an id in capitals", rowJson("1", "\"" + std::string(WorldIdHexDigits, 'A') + "\""), false, 0},
    {"an id of other letters", rowJson("1", "\"" + std::string(WorldIdHexDigits, 'g') + "\""),
     false, 0},
    {"a name with a digit", rowJson("1", "\"" + Hash + "\"", "\"r2d2\""), false, 0},
    {"a name in capitals", rowJson("1", "\"" + Hash + "\"", "\"REC\""), false, 0},
    {"a name of thirteen letters", rowJson("1", "\"" + Hash + "\"", "\"abcdefghijklm\""), false, 0},
    {"a name with a control byte", rowJson("1", "\"" + Hash + "\"", "\"re\\u001bc\""), false, 0},
    {"a name that is a number", rowJson("1", "\"" + Hash + "\"", "7"), false, 0},
    {"a total below the rank", withTotal(rowJson("5"), "4"), false, 0},
    {"a total in words", withTotal(rowJson(), "\"many\""), false, 0},
    {"an answer past its size", rowJson() + std::string(MaxTableAnswerBytes, ' '), false, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TakenAnswer, ::testing::ValuesIn(takenCases),
                         [](const auto &info) { return caseName(info.param.what); });

struct TableCase {
    const char *what;
    std::string body;
    size_t rows; // read, or SIZE_MAX for refused
};

class TableAnswer : public ::testing::TestWithParam<TableCase> {};

TEST_P(TableAnswer, IsReadOnlyWhenItIsWhatTheApiSends)
{
    const TableCase &c = GetParam();
    // The row placed beforehand shows that a read replaces the vector instead of appending to it:
    // the empty table expects 0 rows, not 1. The -7 shows that a refusal leaves total alone.
    std::vector<WorldRow> rows{WorldRow{}};
    int64_t total = -7;
    const bool read = parseWorldTable(c.body, rows, total);
    ASSERT_EQ(read, c.rows != SIZE_MAX) << c.body;
    if (read) {
        EXPECT_EQ(rows.size(), c.rows);
    } else {
        EXPECT_EQ(total, -7) << "a refused answer leaves what was there";
    }
}

std::string tableJson(int rows, const std::string &total, int firstRank = 1)
{
    // Ranks run on from firstRank with no gaps. For example, tableJson(1, "1", 2) gives a single
    // row of rank 2 under a total of 1, the "rank past the total" case.
    std::string scores;
    for (int r = 0; r < rows; ++r)
        scores += (r ? "," : "") + rowJson(std::to_string(firstRank + r));
    return "{\"scores\":[" + scores + "],\"total\":" + total + "}";
}

// WorldRows is the largest count these cases accept: one row more is refused, as are a total
// smaller than the row count, ranks going down, and one spoiled row among good ones.
const TableCase tableCases[] = {
    {"the best eight of many", tableJson(WorldRows, "340"), static_cast<size_t>(WorldRows)},
    {"an empty table", tableJson(0, "0"), 0},
    {"two rows", tableJson(2, "2"), 2},
    {"more rows than asked for", tableJson(WorldRows + 1, "340"), SIZE_MAX},
    {"a total below the rows", tableJson(3, "2"), SIZE_MAX},
    {"no total", "{\"scores\":[]}", SIZE_MAX},
    {"scores not a list", "{\"scores\":{},\"total\":0}", SIZE_MAX},
    {"ranks going back", "{\"scores\":[" + rowJson("2") + "," + rowJson("1") + "],\"total\":2}",
     SIZE_MAX},
    {"a rank past the total", tableJson(1, "1", 2), SIZE_MAX},
    {"one bad row", "{\"scores\":[" + rowJson() + "," + rowJson("2", "\"x\"") + "],\"total\":2}",
     SIZE_MAX},
    {"junk", "\x89junk{\"rank\":[}", SIZE_MAX},
};

INSTANTIATE_TEST_SUITE_P(Cases, TableAnswer, ::testing::ValuesIn(tableCases),
                         [](const auto &info) { return caseName(info.param.what); });

struct VerdictCase {
    bool answered;
    int status;
    SendVerdict verdict;
};

class SendAnswer : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(SendAnswer, DecidesTheFilesFate)
{
    const VerdictCase &c = GetParam();
    EXPECT_EQ(verdictOfSend(c.answered, c.status), c.verdict);
}

// By these cases, 200 and 201 are taken. 429, 5xx, 301 and no answer at all mean try later. The
// other 4xx codes listed are refused outright.
INSTANTIATE_TEST_SUITE_P(
    Statuses, SendAnswer,
    ::testing::Values(VerdictCase{false, 0, SendLater}, VerdictCase{true, 201, SendTaken},
                      VerdictCase{true, 200, SendTaken}, VerdictCase{true, 429, SendLater},
                      VerdictCase{true, 503, SendLater}, VerdictCase{true, 400, SendRefused},
                      VerdictCase{true, 404, SendRefused}, VerdictCase{true, 413, SendRefused},
                      VerdictCase{true, 422, SendRefused}, VerdictCase{true, 500, SendLater},
                      VerdictCase{true, 502, SendLater}, VerdictCase{true, 301, SendLater}),
    [](const auto &info) {
        // Only one case is unanswered, so the name "unreachable" and the status-based names never
        // collide.
        return (info.param.answered ? "status" + std::to_string(info.param.status)
                                    : std::string("unreachable"));
    });

// The checks are that the first failure waits FirstRetryMs, no wait is shorter than the one before
// or longer than LongestRetryMs, and counts up to 999 stay at the cap.
TEST(RetryWait, DoublesFromTheFirstWaitToItsCap)
{
    EXPECT_EQ(retryWaitMs(1), FirstRetryMs);
    uint32_t previous = 0;
    for (uint32_t failures = 1; failures < 1000; ++failures) {
        const uint32_t wait = retryWaitMs(failures);
        EXPECT_LE(wait, LongestRetryMs) << failures;
        EXPECT_GE(wait, previous) << failures;
        // Doubling is required only while it fits under the cap. previous starts at 0, so on the
        // first pass only the two bounds are checked. A wait at half the cap or less must be
        // followed by exactly twice that wait.
        if (previous * 2 <= LongestRetryMs && previous > 0) {
            EXPECT_EQ(wait, previous * 2) << failures;
        }
        previous = wait;
    }
    EXPECT_EQ(previous, LongestRetryMs) << "the cap is reached, and no count overflows it";
}

// The question under the list, answered by Y and N or the pad's start and back buttons: the answer
// is kept in the settings, and only a yes puts the game in the outbox. Nothing else answers it.
struct QuestionCase {
    const char *what;
    bool key;     // a key, else a pad button
    int32_t code; // the key's symbol; for a button, the action whose button it is (-1: another)
    bool taken;
    ShareChoice kept; // the settings' choice after it
};

// previousScores is read when the fixture is constructed, before SetUp points the high-score path
// into the test's folder, so TearDown can put the earlier path back.
class ShareQuestion : public FreshBindings, public ::testing::WithParamInterface<QuestionCase> {
protected:
    std::string previousScores = highScorePath();
    void SetUp() override
    {
        FreshBindings::SetUp();
        setHighScorePath(dir.file("hiscores.dat"));
        settings = Settings{};
        shell.online = OnlineState{};
        shell.online.asking = true;
        shell.online.askedBytes = readWholeFile(sourcePath("tests/replays/row.zrp"));
    }
    void TearDown() override
    {
        shell.online = OnlineState{};
        settings = Settings{};
        setHighScorePath(previousScores);
        FreshBindings::TearDown();
    }
};

TEST_P(ShareQuestion, IsAnsweredOnlyByItsKeysAndKept)
{
    const QuestionCase &c = GetParam();
    ASSERT_FALSE(shell.online.askedBytes.empty());
    constexpr int32_t UnboundButton = 4; // LB: no action's by default
    // An action maps to the pad button in force for it, and -1 maps to button 4, which no action
    // holds by default.
    const auto buttonOf = [](int32_t action) {
        return action >= 0 ? padButtonInForce(controlBindings(), action) : UnboundButton;
    };
    // Y, N and the start and back buttons answer the question. Return and the unbound button do
    // neither, so asking stays on with ShareAsk kept.
    EXPECT_EQ(c.key ? answerShareKey(c.code) : answerShareButton(buttonOf(c.code)), c.taken);
    EXPECT_EQ(shell.online.asking, !c.taken);
    EXPECT_EQ(settings.share, c.kept);
    EXPECT_EQ(shell.online.outbox.size(), c.kept == ShareYes ? 1u : 0u);
    // Once an answer is taken, shareQuestion gives empty text. While the question is still open,
    // its text is not empty.
    EXPECT_EQ(shareQuestion().empty(), c.taken);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ShareQuestion,
    ::testing::Values(QuestionCase{"y", true, SDLK_y, true, ShareYes},
                      QuestionCase{"n", true, SDLK_n, true, ShareNo},
                      QuestionCase{"return", true, SDLK_RETURN, false, ShareAsk},
                      QuestionCase{"start button", false, ActionStart, true, ShareYes},
                      QuestionCase{"back button", false, ActionBack, true, ShareNo},
                      QuestionCase{"another button", false, -1, false, ShareAsk}),
    [](const auto &info) { return caseName(info.param.what); });

} // namespace
