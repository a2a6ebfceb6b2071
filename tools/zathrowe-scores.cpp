// zathrowe-scores: prints the high-score file of the current folder, and whether it is intact.
// Output: "valid" or "invalid", then one line per row: "ROW SCORE NAME" with "-" for an empty
// name and "_" for a space. Exits 0, or 1 when the file cannot be read.
#include <algorithm>
#include <cstdio>
#include <string>

#include "store/store.h"

static constexpr size_t FileBytes = HighScoreFileBytes;

static bool readScoreFile(uint8_t *bytes, size_t &length)
{
    FILE *file = std::fopen(highScorePath().c_str(), "rb");
    if (!file)
        return false;
    length = std::fread(bytes, 1, FileBytes, file);
    std::fclose(file);
    return true;
}

// Whitespace-free, so that each row splits into three fields.
static std::string nameField(const HighScoreEntry &entry)
{
    std::string name = nameAsText(entry, '_');
    return name.empty() ? "-" : name;
}

int main()
{
    uint8_t bytes[FileBytes] = {};
    size_t length = 0;
    if (!readScoreFile(bytes, length)) {
        std::fprintf(stderr, "zathrowe-scores: cannot read %s\n", highScorePath().c_str());
        return 1;
    }
    // The game's own loader decides what the file holds; the file is intact exactly when writing
    // that table again gives the same bytes.
    loadHighScores();
    uint8_t again[FileBytes];
    encodeHighScoreFile(highScores, again);
    bool valid = length == FileBytes && std::equal(again, again + FileBytes, bytes);
    std::printf("%s\n", valid ? "valid" : "invalid");
    for (int row = 0; row < HighScoreRows; ++row)
        std::printf("%d %u %s\n", row, static_cast<unsigned>(highScores.rows[row].score),
                    nameField(highScores.rows[row]).c_str());
    return 0;
}
