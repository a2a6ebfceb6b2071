// The river and what floats on it: trunks, stones, the water, the hit flash and the heart.
#include <algorithm>

#include "assets/assets.h"

constexpr float Pi = 3.14159265f;

// ---- trunks: 5.2 x 1.6 world units on screen, a 4.0 x 0.8 hit box ----------------------------

constexpr float TrunkWidth = 5.2f;  // world units
constexpr float TrunkHeight = 1.6f; // world units

// A tapered capsule from a to b; nearestBranch blends its radius linearly along it, from radiusA
// to radiusB.
struct Branch {
    Point a, b;
    float radiusA, radiusB;
};

struct TrunkLook {
    std::vector<Branch> pieces; // the first is the trunk itself, the rest hang off it
    Colour bark;
    Colour groove;
    float moss; // share of the bark covered with moss, 0..1
    uint32_t seed;
    bool leaves; // a leafy crown at the left end
};

struct NearestBranch {
    float distance;
    float along;  // 0 at a, 1 at b
    float across; // -1..1 from one flank to the other
    float radius;
};

// Keeps the piece whose tapered outline is closest, so a pixel takes its shading from the branch
// it lies on. The default radius of 1 makes later divisions by it harmless if nothing is nearer
// than 1e9.
static NearestBranch nearestBranch(Point p, const std::vector<Branch> &pieces)
{
    NearestBranch best{1e9f, 0, 0, 1};
    for (const Branch &b : pieces) {
        float bx = b.b.x - b.a.x, by = b.b.y - b.a.y;
        float length = std::hypot(bx, by);
        // Projects p onto the segment and clamps the result to the ends. This divides by the
        // squared length, so each branch needs a != b.
        float t = clamp01(((p.x - b.a.x) * bx + (p.y - b.a.y) * by) / (length * length));
        float radius = b.radiusA + (b.radiusB - b.radiusA) * t;
        // The 2D cross product over the length is the signed distance from the axis, and its sign
        // picks the flank. Dividing it by the local radius below gives about -1..1 inside the
        // wood. The stored along is t times length, a distance in world units.
        float side = ((p.y - b.a.y) * bx - (p.x - b.a.x) * by) / length;
        float d = segmentDistance(p, b.a, b.b, b.radiusA, b.radiusB);
        if (d < best.distance)
            best = NearestBranch{d, t * length, side / radius, radius};
    }
    return best;
}

static Colour barkColour(const TrunkLook &look, Point p, const NearestBranch &n)
{
    // Lit like a cylinder from above-left, with grain running along the wood.
    float across = std::max(-1.0f, std::min(1.0f, n.across));
    // sqrt(1 - across²) is the cylinder's face turned to the viewer, and the small linear term
    // tilts the light to one flank. At the axis this gives 1.0, at across = 1 it gives 0.6, and at
    // -1 it gives 0.3.
    float light = 0.45f + 0.55f * std::sqrt(1.0f - across * across) + 0.15f * across;
    // Grain is sampled along the branch and stretched across it, so streaks follow the wood. The 1
    // << 12 period is far larger than the coordinates used, so the wrap never shows.
    float grain = fractalNoise(n.along * 3.0f, across * 6.0f + 20.0f, 1 << 12, 3, look.seed);
    Colour c = mixColour(look.bark, look.groove, smoothStep(0.45f, 0.7f, grain));
    float moss = fractalNoise(p.x * 2.5f, p.y * 2.5f, 1 << 12, 3, look.seed + 7u);
    c = mixColour(c, Colour{0.3f, 0.45f, 0.12f, 1.0f},
                  smoothStep(1.0f - look.moss, 1.05f - look.moss, moss) * 0.85f);
    return Colour{c.r * light, c.g * light, c.b * light, 1.0f};
}

// Each call reseeds from the trunk's seed, so every pixel replays the same 14 leaves. Each leaf
// draws four values in turn: centre x, centre y, angle and shade. Reordering these draws changes
// the whole crown. Centres fall in x -2.25..-1.75 and y -0.45..0.45.
static Colour leafColour(Point p, float span, uint32_t seed)
{
    Colour c{0, 0, 0, 0};
    Random random{seed};
    for (int i = 0; i < 14; ++i) {
        Point centre{-2.25f + 0.5f * nextUnit(random), -0.45f + 0.9f * nextUnit(random)};
        float angle = 2.0f * Pi * nextUnit(random);
        Point tip{centre.x + 0.2f * std::cos(angle), centre.y + 0.2f * std::sin(angle)};
        float d = segmentDistance(p, centre, tip, 0.07f, 0.02f);
        Colour leaf = mixColour(Colour{0.12f, 0.35f, 0.08f, 1}, Colour{0.35f, 0.6f, 0.15f, 1},
                                nextUnit(random));
        blendPixel(c, withAlpha(leaf, edgeCoverage(d, span)));
    }
    return c;
}

static Colour trunkColour(const TrunkLook &look, Point p, float span)
{
    Colour c{0, 0, 0, 0};
    // pieces[0] must exist; it is the trunk whose right end is sawn and shows the cut face.
    const Branch &main = look.pieces[0];
    NearestBranch n = nearestBranch(p, look.pieces);
    // The trunk is sawn off square at its right end.
    float sawn = std::max(n.distance, p.x - main.b.x);
    // A soft wet shadow on the water beneath the wood.
    NearestBranch shade = nearestBranch(Point{p.x - 0.05f, p.y + 0.05f}, look.pieces);
    float shadeDistance = std::max(shade.distance, p.x - 0.05f - main.b.x);
    // The shadow's alpha is 0.35 well inside the outline and fades to 0 by 0.06 outside it.
    blendPixel(c, Colour{0, 0, 0, 0.35f * (1.0f - smoothStep(-0.05f, 0.06f, shadeDistance))});
    blendPixel(c, withAlpha(barkColour(look, p, n), edgeCoverage(sawn, span)));
    // The cut face shows pale wood with rings.
    float endDistance = ellipseDistance(p, main.b, 0.1f, main.radiusB * 0.95f);
    // The x offset is stretched by 3.5, so the rings are narrow ellipses like the face. The factor
    // 60 spaces them 2π/60, about 0.105 units apart.
    float ring =
        0.5f + 0.5f * std::sin(std::hypot((p.x - main.b.x) * 3.5f, p.y - main.b.y) * 60.0f);
    Colour wood = mixColour(Colour{0.85f, 0.7f, 0.45f, 1}, Colour{0.65f, 0.48f, 0.28f, 1}, ring);
    blendPixel(c, withAlpha(wood, edgeCoverage(endDistance, span)));
    if (look.leaves)
        blendPixel(c, leafColour(p, span, look.seed));
    return c;
}

// One frame per entry, in this order. The third trunk forks at its left end into two short stubs
// and carries the leaves.
static std::vector<TrunkLook> trunkLooks()
{
    return {
        {{{{-2.05f, -0.02f}, {2.3f, 0.02f}, 0.44f, 0.4f},
          {{0.5f, 0.3f}, {0.9f, 0.62f}, 0.1f, 0.06f},
          {{-1.2f, -0.3f}, {-1.45f, -0.6f}, 0.08f, 0.05f}},
         {0.45f, 0.3f, 0.17f, 1},
         {0.22f, 0.13f, 0.07f, 1},
         0.0f,
         11u,
         false},
        {{{{-2.1f, 0.12f}, {2.35f, -0.1f}, 0.4f, 0.36f},
          {{-0.3f, -0.25f}, {0.25f, -0.6f}, 0.11f, 0.05f},
          {{1.2f, 0.25f}, {1.65f, 0.6f}, 0.09f, 0.05f},
          {{-1.5f, 0.3f}, {-1.8f, 0.62f}, 0.08f, 0.04f}},
         {0.62f, 0.56f, 0.46f, 1},
         {0.35f, 0.31f, 0.25f, 1},
         0.35f,
         23u,
         false},
        {{{{-1.9f, 0.0f}, {2.35f, 0.05f}, 0.34f, 0.3f},
          {{-1.9f, 0.0f}, {-2.3f, 0.35f}, 0.16f, 0.08f},
          {{-1.9f, 0.0f}, {-2.3f, -0.35f}, 0.16f, 0.08f}},
         {0.42f, 0.22f, 0.13f, 1},
         {0.2f, 0.09f, 0.05f, 1},
         0.15f,
         37u,
         true},
    };
}

bool makeTrunk(const std::string &folder)
{
    std::vector<Canvas> frames;
    for (const TrunkLook &look : trunkLooks()) {
        Canvas canvas =
            makeCanvas(256, 64, -TrunkWidth / 2, TrunkWidth / 2, -TrunkHeight / 2, TrunkHeight / 2);
        float span = pixelSpan(canvas);
        // The pixel span is passed down so that every edge is softened over about one pixel.
        paint(canvas, [&](float x, float y) { return trunkColour(look, Point{x, y}, span); });
        // bleedColours runs after painting and before the frame is stored.
        bleedColours(canvas, 3);
        frames.push_back(canvas);
    }
    return writePicture(folder, "trunk.png", frames, 4);
}

// ---- stones: 1.6 x 1.6 world units on screen, a 1.2 x 1.2 hit box ----------------------------

constexpr float StoneSize = 1.6f; // world units

struct StoneLook {
    Point centre;
    float radius;
    float stretchX, stretchY;
    float roughness;
    Colour rock;
    float moss;
    uint32_t seed;
};

// The point is divided by the stretch, so the stone is a circle with a wobbling radius. Scaling
// back by the smaller stretch turns the result into a distance near world units.
static float stoneDistance(Point p, const StoneLook &s)
{
    float dx = (p.x - s.centre.x) / s.stretchX, dy = (p.y - s.centre.y) / s.stretchY;
    float angle = std::atan2(dy, dx);
    // Angle maps to 0..7 with period 7, so the bumps wrap around at ±π with no seam. A fixed y of
    // 0.5 reads one row of the lattice.
    float bumps = periodicNoise((angle + Pi) / (2.0f * Pi) * 7.0f, 0.5f, 7, s.seed);
    // Bumps lie in 0..1, so roughness 0.2 keeps the radius within 0.9..1.1 of its base.
    float radius = s.radius * (1.0f + s.roughness * (bumps - 0.5f));
    return (std::hypot(dx, dy) - radius) * std::min(s.stretchX, s.stretchY);
}

static Colour rockColour(Point p, const StoneLook &s, float depth)
{
    float nx = (p.x - s.centre.x) / (s.radius * s.stretchX);
    float ny = (p.y - s.centre.y) / (s.radius * s.stretchY);
    // A sphere's normal from the stretched offset. The 0.05 floor keeps the square root real near
    // and past the rim.
    float nz = std::sqrt(std::max(0.05f, 1.0f - nx * nx - ny * ny));
    // Dots the normal with the light direction (-0.5, 0.6, 0.65) and divides by that vector's
    // length, then clamps to 0..1.
    float light = clamp01((-0.5f * nx + 0.6f * ny + 0.65f * nz) / std::sqrt(0.25f + 0.36f + 0.42f));
    float speckle = fractalNoise(p.x * 9.0f + 40.0f, p.y * 9.0f + 40.0f, 1 << 12, 3, s.seed);
    Colour c = s.rock;
    float shade = (0.35f + 0.8f * light) * (0.85f + 0.3f * speckle) *
                  (0.75f + 0.25f * smoothStep(0.0f, 0.06f, depth));
    // Moss gathers on the side where ny is high and nx low, and speckle breaks up its border.
    // s.moss scales it, so 0 gives none.
    float moss = smoothStep(0.5f, 0.8f, ny * 0.6f - nx * 0.4f + speckle * 0.5f) * s.moss;
    c = mixColour(c, Colour{0.28f, 0.45f, 0.15f, 1}, moss);
    return Colour{c.r * shade, c.g * shade, c.b * shade, 1.0f};
}

// Every shadow is drawn before any rock, so no shadow falls across another stone. Later stones in
// the list cover earlier ones.
static Colour stoneColour(const std::vector<StoneLook> &rocks, Point p, float span)
{
    Colour c{0, 0, 0, 0};
    for (const StoneLook &s : rocks) {
        float shadow = stoneDistance(Point{p.x - 0.04f, p.y + 0.05f}, s);
        blendPixel(c, Colour{0, 0, 0, 0.35f * (1.0f - smoothStep(-0.05f, 0.06f, shadow))});
    }
    for (const StoneLook &s : rocks) {
        float d = stoneDistance(p, s);
        blendPixel(c, withAlpha(rockColour(p, s, -d), edgeCoverage(d, span)));
    }
    return c;
}

bool makeStone(const std::string &folder)
{
    // One frame per inner list. The third is a large mossy stone with a small one beside it at
    // (-0.42, 0.33).
    const std::vector<std::vector<StoneLook>> looks = {
        {{{0.0f, 0.0f}, 0.6f, 1.0f, 1.0f, 0.15f, {0.56f, 0.56f, 0.58f, 1}, 0.0f, 5u}},
        {{{0.0f, 0.02f}, 0.56f, 1.1f, 0.85f, 0.2f, {0.66f, 0.54f, 0.4f, 1}, 0.0f, 9u}},
        {{{0.08f, -0.06f}, 0.52f, 1.0f, 1.0f, 0.22f, {0.42f, 0.45f, 0.42f, 1}, 0.9f, 17u},
         {{-0.42f, 0.33f}, 0.27f, 1.0f, 1.0f, 0.3f, {0.5f, 0.5f, 0.48f, 1}, 0.4f, 21u}},
    };
    std::vector<Canvas> frames;
    for (const auto &rocks : looks) {
        Canvas canvas =
            makeCanvas(64, 64, -StoneSize / 2, StoneSize / 2, -StoneSize / 2, StoneSize / 2);
        float span = pixelSpan(canvas);
        paint(canvas, [&](float x, float y) { return stoneColour(rocks, Point{x, y}, span); });
        bleedColours(canvas, 3);
        frames.push_back(canvas);
    }
    return writePicture(folder, "stone.png", frames, 4);
}

// ---- water: one tile, repeated in two layers by the game ------------------------------------

struct Wave {
    int cyclesX, cyclesY; // whole cycles over the tile, so its edges meet seamlessly
    float phase;
};

// The average of unit sines, so the result lies in -1..1. Count must be above 0.
static float waveSum(const Wave *waves, int count, float x, float y)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += std::sin(2.0f * Pi * (waves[i].cyclesX * x + waves[i].cyclesY * y) + waves[i].phase);
    return sum / count;
}

bool makeWater(const std::string &folder)
{
    // The tile spans 0..1, so every wave's whole cycles end where they began and the tile repeats
    // seamlessly.
    Canvas canvas = makeCanvas(256, 256, 0.0f, 1.0f, 0.0f, 1.0f);
    const Colour deep{0.08f, 0.27f, 0.3f, 1};
    const Colour shallow{0.17f, 0.42f, 0.4f, 1};
    const Colour glint{0.5f, 0.78f, 0.72f, 1};
    const Wave swell[] = {{1, 1, 0.3f}, {2, -1, 1.9f}, {1, -2, 4.0f}};
    const Wave warp[] = {{2, 3, 0.7f}, {-3, 2, 2.2f}};
    const Wave ripples[] = {{1, 4, 0.1f}, {3, -2, 2.5f}, {-2, 5, 4.4f}, {4, 1, 1.2f}, {2, 6, 3.3f}};
    paint(canvas, [&](float x, float y) {
        float body = 0.5f + 0.5f * waveSum(swell, 3, x, y);
        Colour c = mixColour(deep, shallow, smoothStep(0.25f, 0.75f, body));
        // Warping the ripples by whole-tile waves keeps them seamless but breaks their regularity.
        float u = x + 0.07f * waveSum(warp, 2, x, y), v = y + 0.07f * waveSum(warp, 2, y, x);
        // The crest is near 1 only where the ripples' sum crosses zero, which gives thin bright
        // lines. The tenth power sharpens them: 0.9 gives 0.35 and 0.8 gives about 0.11.
        float crest = 1.0f - std::fabs(waveSum(ripples, 5, u, v));
        c = mixColour(c, glint, std::pow(crest, 10.0f) * 0.45f);
        // 32 lattice cells across the tile with period 32, so the specks wrap exactly at its
        // edges.
        float speck = periodicNoise(x * 32.0f, y * 32.0f, 32, 29u);
        return mixColour(c, deep, smoothStep(0.55f, 0.95f, speck) * 0.15f);
    });
    return writePicture(folder, "water.png", {canvas}, 3);
}

// ---- the hit flash: a white star with soft edges, tinted red by the game ---------------------

bool makeEffect(const std::string &folder)
{
    Canvas canvas = makeCanvas(64, 64, -0.5f, 0.5f, -0.5f, 0.5f);
    for (Colour &c : canvas.pixels)
        c = Colour{1, 1, 1, 0};
    paint(canvas, [&](float x, float y) {
        float r = std::hypot(x, y);
        float angle = std::atan2(y, x);
        // A bright core, a wide glow and eight rays, long and short in turn: a crash reads as a
        // burst even at the small size a flash starts at.
        float core = std::exp(-r * r / 0.02f);
        float glow = std::exp(-r * r / 0.08f) * 0.6f;
        // |cos 2θ|^16 peaks at 0°, 90°, 180° and 270°, and |sin 2θ|^16 peaks halfway between. The
        // second set is cut off between r 0.1 and 0.32, so those rays are short.
        float longRays = std::pow(std::fabs(std::cos(angle * 2.0f)), 16.0f);
        float shortRays = std::pow(std::fabs(std::sin(angle * 2.0f)), 16.0f) *
                          (1.0f - smoothStep(0.1f, 0.32f, r));
        float fade = 1.0f - smoothStep(0.15f, 0.48f, r);
        // This forces alpha to 0 by radius 0.5, so nothing reaches the canvas's sides.
        float edge = 1.0f - smoothStep(0.44f, 0.5f, r);
        return Colour{1, 1, 1, clamp01(core + glow + (longRays + shortRays) * fade) * edge};
    });
    return writePicture(folder, "effect.png", {canvas}, 4);
}

// ---- the heart over the lives: 1.2 x 1.0 world units on screen, tinted red -------------------

static std::vector<Point> heartOutline(Point centre, float size)
{
    std::vector<Point> corners;
    // The heart is a polygon of 96 corners, sampled evenly in t.
    const int steps = 96;
    for (int i = 0; i < steps; ++i) {
        // The curve's x spans -16..16. Dividing by 34 makes it a little narrower than size: 0.85
        // gives a width of 0.8. Adding 2 to y raises the shape.
        float t = 2.0f * Pi * i / steps;
        float s = std::sin(t);
        float x = 16.0f * s * s * s;
        float y =
            13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
        corners.push_back(Point{centre.x + x * size / 34.0f, centre.y + (y + 2.0f) * size / 34.0f});
    }
    return corners;
}

static Colour heartColour(Point p, const std::vector<Point> &outline, float span,
                          float outlineWidth)
{
    float d = polygonDistance(p, outline);
    Colour c{0, 0, 0, 0};
    // The outline is the shape grown by outlineWidth and drawn first, so the fill covers all but a
    // rim of that width.
    blendPixel(c, Colour{0, 0, 0, 0.75f * edgeCoverage(d - outlineWidth, span)});
    // Rounded at the rim, with a glint up on the left lobe.
    Colour fill =
        mixColour(Colour{0.7f, 0.7f, 0.7f, 1}, Colour{1, 1, 1, 1}, smoothStep(0.0f, 0.1f, -d));
    float glint = circleDistance(p, Point{-0.2f, 0.15f}, 0.07f);
    fill = mixColour(fill, Colour{1, 1, 1, 1}, 1.0f - smoothStep(-0.02f, 0.06f, glint));
    blendPixel(c, withAlpha(fill, edgeCoverage(d, span)));
    return c;
}

bool makeHeart(const std::string &folder)
{
    Canvas canvas = makeCanvas(64, 64, -0.6f, 0.6f, -0.5f, 0.5f);
    std::vector<Point> outline = heartOutline(Point{0.0f, 0.0f}, 0.85f);
    float span = pixelSpan(canvas);
    paint(canvas, [&](float x, float y) { return heartColour(Point{x, y}, outline, span, 0.05f); });
    bleedColours(canvas, 2);
    return writePicture(folder, "heart.png", {canvas}, 4);
}
