// Rendering: textures and sprite sheets loaded at start-up, and all drawing in fixed-function
// OpenGL immediate mode. No OpenGL header here; the names are plain 32-bit integers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game.h"
#include "store/store.h"

// An OpenGL texture name, 0 for none.
typedef uint32_t TextureName;

// ---- textures.cpp: the pictures of the data folder as textures and frame sets -----------------

constexpr int MaxFramesPerSet = 26;    // the letters, the largest set
constexpr int PictureSetCapacity = 32; // the game's sets, and room for sets added to it

// How a picture file's pixels become textures.
enum PictureLoad : int32_t {
    LoadRgb,        // opaque
    LoadRgba,       // with its transparency
    LoadAlpha,      // a grey picture that is all transparency: drawn in the current colour
    LoadRedShifted, // RGBA with green turned into red of the same strength
};

// One picture file of the data folder and the frames of a set it fills: strips from the bottom
// of the picture up, frame firstFrame first.
struct PictureFile {
    PictureSet set = PicturesNone;
    DataFileId file = DataFileCount; // its row in the data check: a file never checked is no row
    int32_t firstFrame = 0;
    int32_t frames = 1;
    PictureLoad load = LoadRgba;
};

// Every set's textures, frame 0 first; texture name 0 where nothing was loaded.
struct Textures {
    TextureName frames[PictureSetCapacity][MaxFramesPerSet];
    TextureName plain; // one white texel, for plain shapes drawn as pictures are
};
extern Textures textures;

// The game's pictures in its loading order.
extern const PictureFile pictureFiles[];
extern const int PictureFileCount;

// Loads one file into its set's frames; a picture that cannot be read leaves them 0.
void loadPictureFile(const PictureFile &picture);
// Reads every picture of the data folder into memory, touching no OpenGL: it may run on another
// thread, before loadTextures (which then uploads what was read, and reads what was not).
void decodePictures();
void loadTextures(); // every picture of the data folder, in the game's loading order
// The textures of one of the game's picture sets, frame 0 first; an empty set for PicturesNone.
const TextureName *picturesOf(PictureSet set);
// ---- scene.cpp: the river under every screen ---------------------------------------------------

// The splashes are the drawing's own particles, made from what changed between the worlds it is
// shown: the frame's update calls this with the world about to be drawn, before drawing it. It
// ages the pool by the game time since the last world seen and adds the splashes of what
// changed; the same world seen again changes nothing.
void noticeSplashes(const World &shown);
// The water, the river objects pass by pass with the crocodile between them, and the pop-ups,
// and the splashes as they were last noticed. Reads only.
void drawRiverScene(const World &shown);
// A frozen game: the word PAUSED on black with the keys that go on, and the replay's mark over
// a replay.
// `goOnKeys` and `backKeys`: the keys in force, as SDL names them.
void drawPausedFrame(bool replayMark, const std::vector<std::string> &goOnKeys,
                     const std::vector<std::string> &backKeys);

// A short note over the frame on what a key just did (the sound level, the screen, a replay's
// speed): the shell says what and since when.
constexpr float NoteSeconds = 1.5f;
struct ScreenNote {
    std::string text;            // empty: no note
    float barShare = -1.0f;      // a level bar after the text, 0 to 1; below 0: none
    float shownSeconds = 0.0f;   // how long it has been up
    float seconds = NoteSeconds; // how long it stays
};
// Along the top edge, clear of the score and the lives, for its seconds.
void drawScreenNote(const ScreenNote &note);

// ---- the screens' displays over the river: each draws only what it is given --------------------

// titlescreen.cpp: the title picture and its key panel, lettered from the bindings in force.
struct TitleKeyLine {
    std::vector<std::string> keys; // as SDL names them, or "arrows" for the four at their defaults
    std::string does;
};
struct TitleView {
    std::vector<TitleKeyLine> lines;
};
void drawTitleScreen(const TitleView &view);

// playscreen.cpp: the combo bar, the lives and the score of the game in progress.
struct PlayView {
    const GameVariables &game;
};
void drawPlayScreen(const PlayView &view);

// scorelistscreen.cpp: the table, the picture beside it and the last game's score below it.
struct ScoreListView {
    const GameVariables &game;
    const HighScoreTable &table;
    std::vector<std::string> startKeys; // the keys in force, as SDL names them
    std::vector<std::string> backKeys;
    int32_t earnedRow;       // the row the last game earned, marked; -1 for none
    uint32_t rowsWithReplay; // bit r: row r has a replay to watch
    bool showsLastScore;     // the list came up at a game's end, not from the title
};
void drawScoreListScreen(const ScoreListView &view);
// The one line under the list that asks something of the player; nothing for "".
void drawListQuestion(const std::string &question);

// worldscreen.cpp: the world's table: its best rows, the player's own under them, and what
// stands in their place while they load or cannot be had.
struct WorldTableLine {
    int64_t rank;
    std::string name;
    uint32_t score;
};
enum WorldTableState { WorldTableLoading, WorldTableShown, WorldTableUnreachable };
struct WorldTableView {
    WorldTableState state;
    std::vector<WorldTableLine> best;
    bool ownShown;
    WorldTableLine own;
    int64_t total;
    std::vector<std::string> backKeys; // as SDL names them
};
void drawWorldTableScreen(const WorldTableView &view);

// nameentryscreen.cpp: the score list with the row being named blinking.
struct NameEntryView {
    const GameVariables &game;
    const HighScoreTable &table;
    int32_t namedRow;
    int32_t nameLength;                 // letters typed: the cursor stands after them
    std::vector<std::string> startKeys; // the keys in force, as SDL names them
    std::vector<std::string> backKeys;
};
void drawNameEntryScreen(const NameEntryView &view);

// controls.cpp: a line per action and one that puts every default back.
struct ControlsLine {
    std::string action; // the action's name; empty for the reset line
    std::vector<std::string> keys;
    std::string padButton; // its name, empty for none
};
// A key the player gave one action that another held until then.
struct TakenKey {
    std::string key; // as SDL names it, or a pad button's name
    std::string from;
    std::string to;
};
struct ControlsView {
    std::vector<ControlsLine> lines;
    int32_t cursor;       // the line the player stands on
    bool capturing;       // waiting for the new key of the cursor's line
    uint32_t markedLines; // bit per line changed by the last choice
    std::string startKey; // the keys that choose and return, as SDL names them
    std::string backKey;
    std::string refusal;         // why the last choice was refused; empty for none
    std::vector<TakenKey> taken; // since the screen came up, oldest first
};
void drawControlsScreen(const ControlsView &view);
// The hint under the rows: what start and back do on the row under the cursor.
std::string controlsHint(const ControlsView &view);

// replaymark.cpp: over every frame of a replay being watched.
void drawReplayMark();

// ---- water.cpp: the river's water --------------------------------------------------------------

// How the two layers of water reach the window: one pass through two texture units where the
// OpenGL has them (1.3, or its multitexture and combiner extensions), else one pass each.
enum WaterPasses : int32_t { WaterPassesByDriver, WaterTwoPasses, WaterOnePass };
// Tests and benchmarks force one way; WaterPassesByDriver goes back to the driver's choice.
void setWaterPasses(WaterPasses passes);
// The way the next frame draws the water; needs a current OpenGL context.
WaterPasses waterPassesInUse();
