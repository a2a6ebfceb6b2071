// The outbox on real folders: beside the replays, its files written, listed in order, removed
// once taken, and a refused one kept aside where no later look finds it to send again.
#include "store/score_fixture.h"
#include "store/store_local.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Outbox : ::testing::Test {
    TempDir dir;
    std::string previous = highScorePath();
    void SetUp() override { setHighScorePath(dir.file("hiscores.dat")); }
    void TearDown() override { setHighScorePath(previous); }
    // What a look into the folder finds, once it is done (the tests have no runner: at once).
    static std::vector<OutboxFile> look()
    {
        askOutbox(outboxFolder());
        std::vector<OutboxFile> files;
        std::string ownBest;
        EXPECT_TRUE(outboxAnswered(files, ownBest));
        return files;
    }
    static std::vector<std::string> namesOf(const std::vector<OutboxFile> &files)
    {
        std::vector<std::string> names;
        for (const OutboxFile &file : files)
            names.push_back(file.name);
        return names;
    }
};

TEST_F(Outbox, StandsBesideTheReplaysAndOnlyWhereTheTableIsKept)
{
    EXPECT_EQ(outboxFolder(), dir.file(OutboxFolderName));
    setHighScorePath("");
    EXPECT_EQ(outboxFolder(), "") << "a table in memory keeps no outbox on disk";
    keepInOutbox(outboxFolder(), "a.zrp", "bytes");
    EXPECT_TRUE(look().empty());
}

TEST_F(Outbox, KeepsListsInOrderAndDrops)
{
    const std::string folder = outboxFolder();
    const std::string second("\x00\x01 second", 9);
    keepInOutbox(folder, "00000000000000b2.zrp", second);
    keepInOutbox(folder, "00000000000000a1.zrp", "first");
    writeWholeFile(folder + "/notes.txt", "not a game");
    const std::vector<OutboxFile> files = look();
    ASSERT_EQ(namesOf(files),
              (std::vector<std::string>{"00000000000000a1.zrp", "00000000000000b2.zrp"}));
    EXPECT_EQ(files[0].bytes, "first");
    EXPECT_EQ(files[1].bytes, second);
    dropFromOutbox(folder, "00000000000000a1.zrp");
    EXPECT_EQ(namesOf(look()), std::vector<std::string>{"00000000000000b2.zrp"});
    std::vector<OutboxFile> again;
    std::string ownBest;
    EXPECT_FALSE(outboxAnswered(again, ownBest)) << "one answer a look";
}

TEST_F(Outbox, ARefusedGameIsKeptAsideAndNeverListedAgain)
{
    const std::string folder = outboxFolder();
    keepInOutbox(folder, "refused.zrp", "no");
    keepInOutbox(folder, "fine.zrp", "yes");
    setAsideRefused(folder, "refused.zrp");
    EXPECT_EQ(namesOf(look()), std::vector<std::string>{"fine.zrp"});
    EXPECT_EQ(readWholeFile(folder + "/" + RefusedFolderName + "/refused.zrp"), "no");
    // Set aside again (a second refusal of a file already gone): what was kept stays.
    setAsideRefused(folder, "refused.zrp");
    EXPECT_EQ(readWholeFile(folder + "/" + RefusedFolderName + "/refused.zrp"), "no");
}

// The player's best row is kept beside the games, never taken for one to send, and comes back
// with the next look.
TEST_F(Outbox, KeepsTheOwnBestRowBesideTheGames)
{
    const std::string folder = outboxFolder();
    keepInOutbox(folder, OwnBestFileName, "{\"rank\":3}\n");
    keepInOutbox(folder, "game.zrp", "bytes");
    askOutbox(folder);
    std::vector<OutboxFile> files;
    std::string ownBest;
    ASSERT_TRUE(outboxAnswered(files, ownBest));
    EXPECT_EQ(namesOf(files), std::vector<std::string>{"game.zrp"});
    EXPECT_EQ(ownBest, "{\"rank\":3}\n");
}

} // namespace
