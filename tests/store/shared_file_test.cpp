// Two games on one score file, each in a process of its own: whatever the order of their game
// overs, names and saves, both rows and both names end up in the file, and each game highlights
// its own row where it stands.
#include "store/score_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int MaxInheritedFd = 1024;

// One game in a child process, told over a pipe what the player does next: "over SCORE" (the
// game ends), "name LETTERS" (typed, then Enter), "escape" (name entry left, as Escape reloads
// the table). After each it answers with the row it highlights: "ROW SCORE NAME", "-" for no
// name, or "-1" when it has no row.
struct GameProcess {
    pid_t pid = -1;
    FILE *toGame = nullptr;
    FILE *fromGame = nullptr;
};

std::string highlightedRow()
{
    if (scoreBook.newEntryIndex < 0 || scoreBook.newEntryIndex >= HighScoreRows)
        return std::to_string(scoreBook.newEntryIndex);
    const HighScoreEntry &row = scoreBook.highScores.rows[scoreBook.newEntryIndex];
    const std::string name = nameAsText(row, '_');
    return std::to_string(scoreBook.newEntryIndex) + " " + std::to_string(row.score) + " " +
           (name.empty() ? "-" : name);
}

// As the game's main loop does: a save another program's lock turned away is tried again in every
// pass until it goes through or its time is up.
void retryAsTheMainLoopDoes()
{
    constexpr uint32_t PassMs = 10;
    for (uint32_t now = 0; scoreRun.lockedOut; now += PassMs) {
        retryLockedScoreSave(now);
        usleep(PassMs * 1000);
    }
}

void playStep(const std::string &command)
{
    std::istringstream words(command);
    std::string verb, value;
    words >> verb >> value;
    if (verb == "over") {
        recordFinalScore(static_cast<uint32_t>(std::stoul(value)));
    } else if (verb == "name") {
        for (char letter : value)
            handleNameEntryKey(letter);
        handleNameEntryKey(KeyReturn);
    } else if (verb == "escape") {
        loadHighScores();
    }
    retryAsTheMainLoopDoes();
}

GameProcess startGame()
{
    int toChild[2], fromChild[2];
    GameProcess game;
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        return game;
    std::fflush(nullptr);
    game.pid = fork();
    if (game.pid == 0) {
        alarm(ChildTimeLimitSeconds);
        // Only its own ends of its own pipes: one of the other game's would keep that game from
        // ever seeing the end of its commands.
        for (int fd = STDERR_FILENO + 1; fd < MaxInheritedFd; ++fd)
            if (fd != toChild[0] && fd != fromChild[1])
                close(fd);
        FILE *in = fdopen(toChild[0], "r");
        FILE *out = fdopen(fromChild[1], "w");
        char line[256];
        while (in && out && std::fgets(line, sizeof line, in)) {
            playStep(line);
            std::fprintf(out, "%s\n", highlightedRow().c_str());
            std::fflush(out);
        }
        _exit(0);
    }
    close(toChild[0]);
    close(fromChild[1]);
    game.toGame = fdopen(toChild[1], "w");
    game.fromGame = fdopen(fromChild[0], "r");
    return game;
}

void tellGame(GameProcess &game, const std::string &command)
{
    std::fprintf(game.toGame, "%s\n", command.c_str());
    std::fflush(game.toGame);
}

std::string answerOf(GameProcess &game)
{
    char line[256];
    if (!std::fgets(line, sizeof line, game.fromGame))
        return "no answer";
    std::string answer = line;
    if (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

int endGame(GameProcess &game)
{
    if (game.toGame)
        std::fclose(game.toGame);
    if (game.fromGame)
        std::fclose(game.fromGame);
    int status = 0;
    if (game.pid <= 0 || waitpid(game.pid, &status, 0) != game.pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The file's scored rows as "SCORE NAME", best first.
std::vector<std::string> rowsInFile()
{
    const ScoreFileReading reading = readHighScoreFile(highScorePath());
    std::vector<std::string> rows;
    if (!reading.checksumMatches)
        rows.push_back("damaged");
    for (const HighScoreEntry &row : reading.table.rows) {
        const std::string name = nameAsText(row, '_');
        if (row.score > 0)
            rows.push_back(std::to_string(row.score) + " " + (name.empty() ? "-" : name));
    }
    return rows;
}

struct Step {
    char game;           // 'A' or 'B'; 'F' writes the file as other games would have left it
    std::string command; // for 'F': its rows as "SCORE:NAME", "-" for no name
    std::string answer;  // the row the game highlights afterwards
};

HighScoreTable tableFromText(const std::string &text)
{
    std::istringstream words(text);
    HighScoreTable table{};
    std::string word;
    for (int row = 0; row < HighScoreRows && words >> word; ++row) {
        const size_t colon = word.find(':');
        table.rows[row].score = static_cast<uint32_t>(std::stoul(word.substr(0, colon)));
        const std::string name = word.substr(colon + 1);
        if (name != "-")
            std::memcpy(table.rows[row].name, name.data(),
                        std::min<size_t>(name.size(), NameBytes));
    }
    return table;
}

TEST_F(HighScores, TwoGamesOnOneFileKeepBothRowsAndBothNames)
{
    struct Case {
        const char *what;
        std::vector<Step> steps;
        std::vector<std::string> file; // afterwards
    } cases[] = {
        {"B ends and names itself while A is in name entry",
         {{'A', "over 10", "0 10 -"},
          {'B', "over 30", "0 30 -"},
          {'B', "name b", "0 30 b"},
          {'A', "name a", "1 10 a"}},
         {"30 b", "10 a"}},
        {"both end, B names first",
         {{'A', "over 10", "0 10 -"},
          {'B', "over 30", "0 30 -"},
          {'A', "escape", "1 10 -"},
          {'B', "name b", "0 30 b"},
          {'A', "name a", "1 10 a"}},
         {"30 b", "10 a"}},
        {"both end, A names first",
         {{'A', "over 10", "0 10 -"},
          {'B', "over 30", "0 30 -"},
          {'A', "name a", "1 10 a"},
          {'B', "name b", "0 30 b"}},
         {"30 b", "10 a"}},
        {"B ends first, A ends and names in between",
         {{'B', "over 30", "0 30 -"},
          {'A', "over 10", "1 10 -"},
          {'A', "name a", "1 10 a"},
          {'B', "name b", "0 30 b"}},
         {"30 b", "10 a"}},
        {"equal scores, named in the order they ended",
         {{'A', "over 10", "0 10 -"},
          {'B', "over 10", "1 10 -"},
          {'A', "name a", "0 10 a"},
          {'B', "name b", "1 10 b"}},
         {"10 a", "10 b"}},
        {"equal scores, named the other way round",
         {{'A', "over 10", "0 10 -"},
          {'B', "over 10", "1 10 -"},
          {'B', "name b", "0 10 b"},
          {'A', "name a", "1 10 a"}},
         {"10 b", "10 a"}},
        {"A leaves its row nameless, B names after",
         {{'A', "over 10", "0 10 -"},
          {'B', "over 30", "0 30 -"},
          {'A', "escape", "1 10 -"},
          {'B', "name b", "0 30 b"}},
         {"30 b", "10 -"}},
        {"A's row moves down twice before it is named",
         {{'A', "over 20", "0 20 -"},
          {'F', "40:c 20:-", ""},
          {'B', "over 30", "1 30 -"},
          {'A', "escape", "2 20 -"},
          {'A', "name a", "2 20 a"},
          {'B', "name b", "1 30 b"}},
         {"40 c", "30 b", "20 a"}},
        {"A's row is pushed out before it is named",
         {{'A', "over 10", "0 10 -"},
          {'F', "80:a 70:b 60:c 50:d 40:e 30:f 20:g 15:h", ""},
          {'A', "name a", "-1"}},
         {"80 a", "70 b", "60 c", "50 d", "40 e", "30 f", "20 g", "15 h"}},
    };
    for (const Case &c : cases) {
        std::remove(highScorePath().c_str());
        GameProcess games[2] = {startGame(), startGame()};
        ASSERT_GT(games[0].pid, 0);
        ASSERT_GT(games[1].pid, 0);
        for (const Step &step : c.steps) {
            if (step.game == 'F') {
                writeWholeFile(highScorePath(), fileBytesOf(tableFromText(step.command)));
                continue;
            }
            GameProcess &game = games[step.game - 'A'];
            tellGame(game, step.command);
            EXPECT_EQ(answerOf(game), step.answer)
                << c.what << ": " << step.game << " " << step.command;
        }
        EXPECT_EQ(endGame(games[0]), 0) << c.what;
        EXPECT_EQ(endGame(games[1]), 0) << c.what;
        EXPECT_EQ(rowsInFile(), c.file) << c.what;
    }
}

// True when the game has not answered after twice the moment its save waits for a lock: its save
// did not go past the lock, and it is still trying.
bool stillTrying(GameProcess &game)
{
    pollfd answer = {fileno(game.fromGame), POLLIN, 0};
    return poll(&answer, 1, static_cast<int>(2 * GameThreadLockWaitMs)) == 0;
}

TEST_F(HighScores, SaveWaitsForAnotherGamesSaveAndKeepsWhatItWrote)
{
    // Each case is a save that must wait: the game over's and the name's.
    struct Case {
        const char *what;
        std::vector<std::string> before; // commands answered before the lock is taken
        std::string waiting;
        std::string written; // by the other game while this one waits, as "SCORE:NAME"
        std::string answer;
        std::vector<std::string> file;
    } cases[] = {
        {"the game over", {}, "over 500", "800:a 300:b", "1 500 -", {"800 a", "500 -", "300 b"}},
        {"the name",
         {"over 500"},
         "name z",
         "900:a 500:- 100:c",
         "1 500 z",
         {"900 a", "500 z", "100 c"}},
    };
    for (const Case &c : cases) {
        std::remove(highScorePath().c_str());
        GameProcess game = startGame();
        ASSERT_GT(game.pid, 0);
        for (const std::string &command : c.before) {
            tellGame(game, command);
            answerOf(game);
        }
        // Held as another game's save holds it: on the folder, which outlives the file's renames.
        const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        ASSERT_EQ(flock(folder, LOCK_EX), 0);
        tellGame(game, c.waiting);
        EXPECT_TRUE(stillTrying(game)) << c.what << ": the save did not wait for the lock";
        writeWholeFile("other.tmp", fileBytesOf(tableFromText(c.written)));
        ASSERT_EQ(rename("other.tmp", highScorePath().c_str()), 0);
        ASSERT_EQ(flock(folder, LOCK_UN), 0);
        close(folder);
        EXPECT_EQ(answerOf(game), c.answer) << c.what;
        EXPECT_EQ(endGame(game), 0) << c.what;
        EXPECT_EQ(rowsInFile(), c.file) << c.what;
    }
}

} // namespace
