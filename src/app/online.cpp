// The world's score table as the player meets it: a game shared when the player says so, sent
// from the outbox beside the game and again after a failure, the rank it earned, and the world
// page with its best rows and their replays. The platform makes every request; this file starts
// them and takes their answers in the loop's pass, so nothing here ever waits for the network.
#include <cstdio>
#include <cstring>

#include <SDL/SDL.h>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/platform.h"

using Json = nlohmann::json;

constexpr const char *ScoresPath = "/api/v1/scores";
constexpr const char *ReplaysPath = "/api/v1/replays/";

// ---- the answers, trusted no further than they are checked ------------------------------------

static bool readCount(const Json &value, int64_t low, int64_t high, int64_t &into)
{
    if (!value.is_number_integer())
        return false;
    const int64_t number = value.get<int64_t>();
    if (number < low || number > high)
        return false;
    into = number;
    return true;
}

static bool isHashText(const std::string &text)
{
    if (text.size() != WorldIdHexDigits)
        return false;
    for (char digit : text)
        if (!((digit >= '0' && digit <= '9') || (digit >= 'a' && digit <= 'f')))
            return false;
    return true;
}

// The score table's own rule decides: the name as its bytes would be, then isTableName.
static bool isWorldName(const std::string &text)
{
    if (text.size() > static_cast<size_t>(NameBytes))
        return false;
    uint8_t bytes[NameBytes] = {};
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = text[i] == ' ' ? NameSpaceByte : static_cast<uint8_t>(text[i]);
    return isTableName(bytes);
}

static bool readRow(const Json &object, WorldRow &row)
{
    if (!object.is_object())
        return false;
    const auto field = [&object](const char *name) -> const Json & {
        static const Json missing;
        const auto found = object.find(name);
        return found == object.end() ? missing : *found;
    };
    int64_t score = 0, ticks = 0;
    if (!readCount(field("rank"), 1, INT64_MAX, row.rank) ||
        !readCount(field("score"), 0, UINT32_MAX, score) ||
        !readCount(field("ticks"), 0, MaxReplayTicks, ticks) || !field("id").is_string() ||
        !field("name").is_string())
        return false;
    row.id = field("id").get<std::string>();
    row.name = field("name").get<std::string>();
    row.score = static_cast<uint32_t>(score);
    row.ticks = static_cast<uint32_t>(ticks);
    return isHashText(row.id) && isWorldName(row.name);
}

static Json parsedOrNothing(const std::string &body)
{
    if (body.size() > MaxTableAnswerBytes)
        return Json();
    return Json::parse(body, nullptr, false); // junk gives a discarded value, never a throw
}

bool parseTakenRow(const std::string &body, WorldRow &row, int64_t &total)
{
    const Json answer = parsedOrNothing(body);
    WorldRow read;
    if (answer.is_discarded() || !readRow(answer, read))
        return false;
    total = -1;
    if (answer.contains("total") && !readCount(answer["total"], read.rank, INT64_MAX, total))
        return false;
    row = read;
    return true;
}

bool parseWorldTable(const std::string &body, std::vector<WorldRow> &rows, int64_t &total)
{
    const Json answer = parsedOrNothing(body);
    if (answer.is_discarded() || !answer.is_object() || !answer.contains("scores") ||
        !answer["scores"].is_array() || answer["scores"].size() > static_cast<size_t>(WorldRows))
        return false;
    int64_t count = 0;
    if (!answer.contains("total") ||
        !readCount(answer["total"], static_cast<int64_t>(answer["scores"].size()), INT64_MAX,
                   count))
        return false;
    std::vector<WorldRow> read;
    for (const Json &object : answer["scores"]) {
        WorldRow row;
        if (!readRow(object, row) || row.rank > count ||
            (!read.empty() && row.rank < read.back().rank))
            return false;
        read.push_back(row);
    }
    rows = std::move(read);
    total = count;
    return true;
}

SendVerdict verdictOfSend(bool answered, int status)
{
    if (!answered)
        return SendLater;
    if (status == 200 || status == 201)
        return SendTaken;
    // Too many at once, or the server busy: the same game is welcome later.
    if (status == 429 || status == 503)
        return SendLater;
    if (status >= 400 && status < 500)
        return SendRefused;
    return SendLater;
}

uint32_t retryWaitMs(uint32_t failures)
{
    uint32_t wait = FirstRetryMs;
    for (uint32_t f = 1; f < failures && wait < LongestRetryMs; ++f)
        wait *= 2;
    return std::min(wait, LongestRetryMs);
}

// ---- the server and the outbox ------------------------------------------------------------------

const std::string &worldServer()
{
    return shell.options.server.empty() ? settings.server : shell.options.server;
}

static std::string urlOf(const std::string &path)
{
    std::string base = worldServer();
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + path;
}

// What the player learns from the standard error too, where tests and curious players read it.
static void sayOnline(const std::string &text)
{
    std::fprintf(stderr, "zathrowe: world table: %s\n", text.c_str());
}

static std::string upperCase(std::string text)
{
    for (char &letter : text)
        if (letter >= 'a' && letter <= 'z')
            letter = static_cast<char>(letter - 'a' + 'A');
    return text;
}

// The game's id names its file in the outbox: the same game is one file however often it is put.
static std::string outboxNameOf(const std::string &bytes)
{
    Replay replay;
    std::string why;
    if (!decodeReplay(bytes, replay, why))
        return "";
    char name[32];
    std::snprintf(name, sizeof name, "%016llx%s", static_cast<unsigned long long>(replay.gameId),
                  ReplayFileSuffixText);
    return name;
}

static void shareGame(const std::string &bytes)
{
    OnlineState &online = shell.online;
    const std::string name = outboxNameOf(bytes);
    if (name.empty())
        return;
    for (const OutboxEntry &entry : online.outbox)
        if (entry.name == name)
            return;
    keepInOutbox(outboxFolder(), name, bytes);
    online.outbox.push_back(OutboxEntry{name, bytes});
    online.failures = 0;
    online.nextSendMs = loopHooks.readClockMs(); // a game shared now is tried now
}

void offerGameToWorld()
{
    OnlineState &online = shell.online;
    online.asking = false;
    const std::string bytes = namedRowReplayBytes();
    if (worldServer().empty() || bytes.empty() || settings.share == ShareNo)
        return;
    if (settings.share == ShareYes) {
        shareGame(bytes);
        return;
    }
    online.asking = true;
    online.askedBytes = bytes;
}

std::string shareQuestion()
{
    return shell.online.asking ? "share this game on the world table? Y / N"
                               : shell.online.listLine;
}

static void answerQuestion(bool share)
{
    OnlineState &online = shell.online;
    online.asking = false;
    settings.share = share ? ShareYes : ShareNo; // kept: the question is asked once
    markSettingsChanged();
    if (share)
        shareGame(online.askedBytes);
    online.askedBytes.clear();
}

bool answerShareKey(int32_t sdlSymbol)
{
    if (!shell.online.asking || (sdlSymbol != SDLK_y && sdlSymbol != SDLK_n))
        return false;
    answerQuestion(sdlSymbol == SDLK_y);
    return true;
}

bool answerShareButton(int32_t button)
{
    if (!shell.online.asking)
        return false;
    if (button == padButtonInForce(controlBindings(), ActionStart))
        answerQuestion(true);
    else if (button == padButtonInForce(controlBindings(), ActionBack))
        answerQuestion(false);
    else
        return false;
    return true;
}

static void sendFirst(uint32_t nowMs)
{
    OnlineState &online = shell.online;
    if (online.sending != 0 || online.outbox.empty() || worldServer().empty() ||
        static_cast<int32_t>(nowMs - online.nextSendMs) < 0)
        return;
    online.sending = platformStartRequest({.method = NetPost,
                                           .url = urlOf(ScoresPath),
                                           .contentType = "application/octet-stream",
                                           .body = online.outbox.front().bytes,
                                           .answerLimitBytes = MaxTableAnswerBytes});
}

// The row as the API writes it, so that the next run reads it back as it reads an answer.
static std::string ownBestJson(const WorldRow &row)
{
    return Json{{"id", row.id},
                {"name", row.name},
                {"rank", row.rank},
                {"score", row.score},
                {"ticks", row.ticks}}
               .dump() +
           "\n";
}

// The best of the player's shared rows, by score and then rank; a newer answer about the same
// row brings its rank up to date. Kept beside the outbox for the next run unless `fromFile`.
static void keepOwnBest(const WorldRow &row, bool fromFile)
{
    OnlineState &online = shell.online;
    if (online.ownKnown && row.id != online.ownBest.id && row.score <= online.ownBest.score &&
        !(row.score == online.ownBest.score && row.rank < online.ownBest.rank))
        return;
    online.ownBest = row;
    online.ownKnown = true;
    if (!fromFile)
        keepInOutbox(outboxFolder(), OwnBestFileName, ownBestJson(row));
}

static void noteTaken(const NetAnswer &answer)
{
    WorldRow row;
    int64_t total = -1;
    if (!parseTakenRow(answer.body, row, total)) {
        sayOnline("a game was taken, but the answer could not be read");
        return;
    }
    keepOwnBest(row, false);
    const std::string rank = "world rank " + std::to_string(row.rank) +
                             (total > 0 ? " of " + std::to_string(total) : "");
    sayOnline(rank + ": " + row.name + " " + std::to_string(row.score));
    noteWorld(upperCase(rank), WorldNoteSeconds);
    // On the list the answer stays where the question was, until the list is left.
    if (shell.screens.current == ScreenScoreList)
        shell.online.listLine = rank + "  " + row.name + " " + std::to_string(row.score);
}

// The server's own words, short and printable, or none.
static std::string errorWordsOf(const std::string &body)
{
    const Json answer = parsedOrNothing(body);
    if (answer.is_discarded() || !answer.is_object() || !answer.contains("error") ||
        !answer["error"].is_string())
        return "";
    std::string words;
    for (char letter : answer["error"].get<std::string>().substr(0, 120))
        words += letter >= ' ' && letter <= '~' ? letter : '?';
    return words;
}

static void takeSendAnswer(const NetAnswer &answer, uint32_t nowMs)
{
    OnlineState &online = shell.online;
    online.sending = 0;
    if (online.outbox.empty())
        return;
    const OutboxEntry first = online.outbox.front();
    switch (verdictOfSend(answer.outcome == NetAnswered, answer.status)) {
    case SendTaken:
        online.outbox.erase(online.outbox.begin());
        dropFromOutbox(outboxFolder(), first.name);
        online.failures = 0;
        online.nextSendMs = nowMs;
        noteTaken(answer);
        break;
    case SendRefused: {
        // Said once: the file goes aside, and nothing ever sends it again.
        online.outbox.erase(online.outbox.begin());
        setAsideRefused(outboxFolder(), first.name);
        const std::string words = errorWordsOf(answer.body);
        sayOnline("refused a game for good (" + std::to_string(answer.status) + ")" +
                  (words.empty() ? "" : ": " + words) + "; kept in " + OutboxFolderName + "/" +
                  RefusedFolderName);
        noteWorld("WORLD TABLE REFUSED A GAME", WorldNoteSeconds);
        online.nextSendMs = nowMs;
        break;
    }
    case SendLater:
        ++online.failures;
        online.nextSendMs = nowMs + retryWaitMs(online.failures);
        if (answer.outcome == NetUnreachable && !online.unreachableSaid) {
            online.unreachableSaid = true;
            sayOnline("cannot reach " + worldServer() + " (" + answer.why +
                      "); the game waits in the outbox");
        } else if (answer.outcome == NetAnswered)
            sayOnline("the server answered " + std::to_string(answer.status) +
                      "; trying again later");
        break;
    }
}

// The files a run before this one left: sent first, in the order they were shared.
static void takeOutboxFiles()
{
    OnlineState &online = shell.online;
    std::vector<OutboxFile> files;
    std::string ownBest;
    if (!online.outboxAsked || online.outboxRead || !outboxAnswered(files, ownBest))
        return;
    online.outboxRead = true;
    WorldRow best;
    int64_t total = 0;
    if (!ownBest.empty() && parseTakenRow(ownBest, best, total))
        keepOwnBest(best, true); // a file that does not read as a row shows nothing

    std::vector<OutboxEntry> waiting;
    for (OutboxFile &file : files) {
        bool known = false;
        for (const OutboxEntry &entry : online.outbox)
            known = known || entry.name == file.name;
        if (!known)
            waiting.push_back(OutboxEntry{file.name, std::move(file.bytes)});
    }
    // Ahead of any shared since the start, unless one of them is on its way already.
    const auto at = online.sending != 0 && !online.outbox.empty() ? online.outbox.begin() + 1
                                                                  : online.outbox.begin();
    online.outbox.insert(at, waiting.begin(), waiting.end());
}

// ---- the world page -----------------------------------------------------------------------------

static void takeListAnswer(const NetAnswer &answer)
{
    OnlineState &online = shell.online;
    online.listRequest = 0;
    std::vector<WorldRow> rows;
    int64_t total = 0;
    if (answer.outcome == NetAnswered && answer.status == 200 &&
        parseWorldTable(answer.body, rows, total)) {
        online.best = rows;
        online.total = total;
        online.page = WorldPageShown;
        sayOnline("the world page shows " + std::to_string(rows.size()) + " of " +
                  std::to_string(total) + " rows");
        return;
    }
    online.page = WorldPageUnreachable;
    sayOnline(answer.outcome == NetAnswered
                  ? "the table's answer (" + std::to_string(answer.status) + ") could not be read"
                  : "cannot reach " + worldServer() + " (" + answer.why + ")");
}

void openWorldPage()
{
    OnlineState &online = shell.online;
    online.best.clear();
    online.total = 0;
    online.page = WorldPageLoading;
    online.listRequest = 0;
    switchScreen(ScreenWorld);
    if (worldServer().empty()) {
        online.page = WorldPageUnreachable;
        return;
    }
    online.listRequest =
        platformStartRequest({.url = urlOf(std::string(ScoresPath) +
                                           "?limit=" + std::to_string(WorldRows) + "&offset=0"),
                              .answerLimitBytes = MaxTableAnswerBytes});
}

bool startWorldRowPlayback(int32_t row)
{
    OnlineState &online = shell.online;
    if (row < 0 || static_cast<size_t>(row) >= online.best.size() || online.replayRequest != 0)
        return false;
    online.replayRow = row;
    online.replayRequest =
        platformStartRequest({.url = urlOf(ReplaysPath + online.best[static_cast<size_t>(row)].id),
                              .answerLimitBytes = MaxReplayFileBytes});
    noteWorld("LOADING REPLAY...", WorldNoteSeconds);
    return true;
}

// Checked as --verify-replay checks a file, by the same run; only a replay that proves the row's
// own score is played.
static void takeReplayAnswer(const NetAnswer &answer)
{
    OnlineState &online = shell.online;
    online.replayRequest = 0;
    if (online.replayRow < 0 || static_cast<size_t>(online.replayRow) >= online.best.size() ||
        shell.screens.current != ScreenWorld)
        return;
    const WorldRow row = online.best[static_cast<size_t>(online.replayRow)];
    if (answer.outcome != NetAnswered || answer.status != 200) {
        sayOnline("row " + std::to_string(row.rank) + "'s replay could not be had");
        noteWorld("THE REPLAY CANNOT BE HAD", WorldNoteSeconds);
        return;
    }
    const ReplayVerdict verdict = verifyReplayBytes(answer.body);
    Replay replay;
    std::string why;
    const bool proved = verdict.outcome == ReplayProved && verdict.score == row.score &&
                        decodeReplay(answer.body, replay, why);
    if (!proved) {
        sayOnline("row " + std::to_string(row.rank) + "'s replay refused: " +
                  (verdict.outcome == ReplayProved ? "it proves another score" : verdict.line));
        noteWorld("REPLAY REFUSED: IT DOES NOT CHECK OUT", WorldNoteSeconds);
        return;
    }
    const std::string label =
        "world rank " + std::to_string(row.rank) + " " + row.name + " " + std::to_string(row.score);
    startPlaybackOf(std::move(replay), label, ScreenWorld);
    noteWorld(upperCase(row.name + "  " + std::to_string(row.score)), WorldNoteSeconds);
}

WorldTableView worldTableView()
{
    const OnlineState &online = shell.online;
    WorldTableView view{};
    view.state = online.page == WorldPageShown     ? WorldTableShown
                 : online.page == WorldPageLoading ? WorldTableLoading
                                                   : WorldTableUnreachable;
    for (const WorldRow &row : online.best)
        view.best.push_back(WorldTableLine{row.rank, upperCase(row.name), row.score});
    view.ownShown = online.ownKnown;
    view.own =
        WorldTableLine{online.ownBest.rank, upperCase(online.ownBest.name), online.ownBest.score};
    view.total = online.total;
    view.backKeys = keysInForce(controlBindings(), ActionBack);
    return view;
}

// ---- the loop's pass ----------------------------------------------------------------------------

bool tendWorldTable(uint32_t nowMs)
{
    OnlineState &online = shell.online;
    bool changed = false;
    if (shell.screens.current != ScreenScoreList && (online.asking || !online.listLine.empty())) {
        online.asking = false; // the player went on without answering: this game stays here
        online.listLine.clear();
        changed = true;
    }
    if (!online.outboxAsked && !worldServer().empty()) {
        online.outboxAsked = true;
        askOutbox(outboxFolder());
    }
    takeOutboxFiles();
    NetAnswer answer;
    while (platformTakeAnswer(answer)) {
        changed = true;
        if (answer.request == online.sending)
            takeSendAnswer(answer, nowMs);
        else if (answer.request == online.listRequest)
            takeListAnswer(answer);
        else if (answer.request == online.replayRequest)
            takeReplayAnswer(answer);
    }
    sendFirst(nowMs);
    return changed;
}
