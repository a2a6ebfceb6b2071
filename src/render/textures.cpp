// Stand-in until the texture loaders land: pools and the player only.
#include "audio/audio.h"
#include "render/render.h"

TextureName effectTexture;
TextureName waterTexture;
TextureName crocoFrames[5];
TextureName crocoRedFrames[5];
TextureName piranhaFrames[3];
TextureName digitFrames[10];
TextureName plusTexture;
TextureName comboTexture;
TextureName scoreTexture;
TextureName heartTexture;
TextureName stoneFrames[3];
TextureName trunkFrames[3];
TextureName letterFrames[26];
TextureName titleTexture;
TextureName nonvTexture;

void loadAssets()
{
    createWorldPools();
    setupPlayer();
    initAudio();
}
