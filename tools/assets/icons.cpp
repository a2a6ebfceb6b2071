// The desktop and window icon: the crocodile's head coming out of the river, at every size a
// desktop asks for.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "assets/assets.h"

// Square sizes in pixels: the hicolor theme's usual set, from the panel's 16 to the 256 of a
// software centre.
const int IconSizes[IconSizeCount] = {16, 32, 48, 64, 128, 256};

// The crocodile's palette as the sprite has it (creatures.cpp), so the icon is the same animal.
static const Colour HeadDark{0.09f, 0.26f, 0.08f, 1.0f};
static const Colour HeadMid{0.24f, 0.52f, 0.16f, 1.0f};
static const Colour HeadLight{0.45f, 0.72f, 0.26f, 1.0f};
static const Colour HeadEye{0.85f, 0.8f, 0.15f, 1.0f};
static const Colour Pupil{0.02f, 0.05f, 0.0f, 1.0f};
static const Colour Tooth{0.95f, 0.95f, 0.85f, 1.0f};
// The belly side of the jaw is paler, as on the real animal; it tells the jaw from the snout.
static const Colour Belly{0.7f, 0.76f, 0.42f, 1.0f};
static const Colour Mouth{0.55f, 0.12f, 0.12f, 1.0f};
// The river's water as water.png has it.
static const Colour WaterDeep{0.08f, 0.27f, 0.3f, 1.0f};
static const Colour WaterShallow{0.17f, 0.42f, 0.4f, 1.0f};
static const Colour WaterGlint{0.5f, 0.78f, 0.72f, 1.0f};

// Design space is -1..1 both ways, y upward; the head looks to the right with its jaws open.
constexpr float DiscRadius = 0.94f; // the water disc that gives the icon its round outline
constexpr float WaterLine = -0.62f; // below it the neck is under the river's surface

struct Jaw {
    Point hinge, tip;
    float hingeRadius, tipRadius;
};

static const Jaw UpperJaw{{-0.25f, 0.12f}, {0.8f, 0.02f}, 0.3f, 0.12f};
static const Jaw LowerJaw{{-0.42f, -0.12f}, {0.6f, -0.56f}, 0.2f, 0.09f};
static const Point EyeCentre{-0.3f, 0.44f};
constexpr float EyeBumpRadius = 0.2f;
constexpr float EyeRadius = 0.12f;

static float jawDistance(Point p, const Jaw &jaw)
{
    return segmentDistance(p, jaw.hinge, jaw.tip, jaw.hingeRadius, jaw.tipRadius);
}

static float headDistance(Point p)
{
    float d = ellipseDistance(p, Point{-0.45f, 0.08f}, 0.5f, 0.36f);
    d = smoothUnion(d, ellipseDistance(p, Point{-0.75f, -0.3f}, 0.42f, 0.5f), 0.15f);
    d = smoothUnion(d, jawDistance(p, UpperJaw), 0.12f);
    // The bulge of the nostrils at the snout's end and the bump the eye sits in.
    d = smoothUnion(d, circleDistance(p, Point{0.78f, 0.08f}, 0.12f), 0.06f);
    d = smoothUnion(d, circleDistance(p, EyeCentre, EyeBumpRadius), 0.1f);
    return smoothUnion(d, jawDistance(p, LowerJaw), 0.1f);
}

// Distance to the teeth: short cones along the upper jaw's lower edge, pointing down, and along
// the lower jaw's upper edge, pointing up.
static float teethDistance(Point p)
{
    float d = 1e9f;
    for (int i = 0; i < 4; ++i) {
        float t = 0.3f + 0.2f * i;
        Point upper{UpperJaw.hinge.x + (UpperJaw.tip.x - UpperJaw.hinge.x) * t,
                    UpperJaw.hinge.y + (UpperJaw.tip.y - UpperJaw.hinge.y) * t};
        float upperEdge =
            upper.y - (UpperJaw.hingeRadius + (UpperJaw.tipRadius - UpperJaw.hingeRadius) * t);
        d = std::min(d, segmentDistance(p, Point{upper.x, upperEdge + 0.03f},
                                        Point{upper.x + 0.02f, upperEdge - 0.11f}, 0.05f, 0.012f));
        float s = 0.35f + 0.2f * i;
        Point lower{LowerJaw.hinge.x + (LowerJaw.tip.x - LowerJaw.hinge.x) * s,
                    LowerJaw.hinge.y + (LowerJaw.tip.y - LowerJaw.hinge.y) * s};
        float lowerEdge =
            lower.y + (LowerJaw.hingeRadius + (LowerJaw.tipRadius - LowerJaw.hingeRadius) * s);
        d = std::min(d, segmentDistance(p, Point{lower.x, lowerEdge - 0.03f},
                                        Point{lower.x + 0.02f, lowerEdge + 0.1f}, 0.045f, 0.012f));
    }
    return d;
}

// The inside of the open mouth, between the jaws: drawn first, the jaws cover its edges.
static float mouthDistance(Point p)
{
    return polygonDistance(p, {{-0.3f, 0.0f}, {0.74f, -0.1f}, {0.54f, -0.48f}});
}

static Colour skinColour(Point p, float depth)
{
    Colour c = mixColour(HeadDark, HeadMid, smoothStep(0.0f, 0.08f, depth));
    // Light from above: the top of the head and snout catch it, the underside stays dark.
    c = mixColour(c, HeadLight,
                  smoothStep(0.05f, 0.2f, depth) * smoothStep(-0.2f, 0.4f, p.y) * 0.7f);
    // The lower jaw's pale belly side, below the line from hinge to tip.
    float jawAxis = LowerJaw.hinge.y + (LowerJaw.tip.y - LowerJaw.hinge.y) *
                                           (p.x - LowerJaw.hinge.x) /
                                           (LowerJaw.tip.x - LowerJaw.hinge.x);
    if (p.x > -0.3f)
        c = mixColour(c, Belly,
                      smoothStep(0.02f, -0.06f, p.y - jawAxis) * smoothStep(0.0f, 0.05f, depth) *
                          0.5f);
    // Scutes: a row of raised knobs along the neck's top.
    for (int i = 0; i < 3; ++i) {
        Point knob{-0.72f - 0.16f * i, 0.3f - 0.2f * i};
        c = mixColour(c, HeadLight,
                      (1.0f - smoothStep(0.03f, 0.07f, std::hypot(p.x - knob.x, p.y - knob.y))) *
                          0.8f);
    }
    return c;
}

static Colour eyeColour(Point p, float span)
{
    Colour c{0, 0, 0, 0};
    blendPixel(c, withAlpha(HeadEye, edgeCoverage(circleDistance(p, EyeCentre, EyeRadius), span)));
    // A slit pupil, as the sprite's eyes have; never thinner than a pixel so it stays at 16 px.
    float slit = std::max(0.035f, 0.5f * span);
    blendPixel(
        c, withAlpha(Pupil,
                     edgeCoverage(ellipseDistance(p, EyeCentre, slit, EyeRadius * 0.85f), span)));
    return c;
}

static float nostrilDistance(Point p) { return circleDistance(p, Point{0.8f, 0.13f}, 0.035f); }

static Colour headColour(Point p, float span)
{
    Colour c{0, 0, 0, 0};
    blendPixel(c, withAlpha(Mouth, edgeCoverage(mouthDistance(p), span)));
    blendPixel(c, withAlpha(Tooth, edgeCoverage(teethDistance(p), span)));
    float head = headDistance(p);
    // A dark rim at least a pixel wide keeps the head's outline readable against the water.
    float rim = std::max(0.03f, span);
    blendPixel(c, withAlpha(HeadDark, edgeCoverage(head, span)));
    blendPixel(c, withAlpha(skinColour(p, -head - rim), edgeCoverage(head + rim, span)));
    blendPixel(c, eyeColour(p, span));
    blendPixel(c, withAlpha(HeadDark, edgeCoverage(nostrilDistance(p), span)));
    return c;
}

static float waveHeight(float x) { return 0.035f * std::sin(x * 9.0f); }

static Colour waterColour(Point p, float span)
{
    Colour c = mixColour(WaterShallow, WaterDeep, smoothStep(0.6f, -0.9f, p.y));
    // Two glinting ripples across the lower half.
    for (float line : {-0.35f, -0.8f}) {
        float ripple = std::fabs(p.y - line - waveHeight(p.x + line * 3.0f));
        c = mixColour(c, WaterGlint,
                      edgeCoverage(ripple - std::max(0.02f, 0.4f * span), span) * 0.6f);
    }
    float rim = circleDistance(p, Point{0, 0}, DiscRadius);
    c = mixColour(c, WaterDeep, smoothStep(-0.12f, 0.0f, rim) * 0.8f);
    return withAlpha(c, edgeCoverage(rim, span));
}

// The river's surface drawn again over the neck, half see-through, so the head rises out of it.
static Colour surfaceOver(Point p, float span)
{
    float below = edgeCoverage(p.y - WaterLine - waveHeight(p.x), span);
    float inside = edgeCoverage(circleDistance(p, Point{0, 0}, DiscRadius), span);
    Colour water = mixColour(WaterShallow, WaterDeep, smoothStep(WaterLine, -0.9f, p.y));
    Colour c = withAlpha(water, below * inside * 0.75f);
    float crest = std::fabs(p.y - WaterLine - waveHeight(p.x));
    blendPixel(c, withAlpha(WaterGlint,
                            edgeCoverage(crest - std::max(0.02f, 0.4f * span), span) * inside));
    return c;
}

static Colour iconColour(Point p, float span)
{
    Colour c = waterColour(p, span);
    // The head stays inside the disc except for the snout, which reaches out over its edge.
    Colour head = headColour(p, span);
    if (p.x < 0.5f)
        head = withAlpha(head, edgeCoverage(circleDistance(p, Point{0, 0}, DiscRadius), span));
    blendPixel(c, head);
    blendPixel(c, surfaceOver(p, span));
    return c;
}

bool makeIcon(const std::string &path, int size)
{
    Canvas canvas = makeCanvas(size, size, -1.0f, 1.0f, -1.0f, 1.0f);
    float span = pixelSpan(canvas);
    paint(canvas, [&](float x, float y) { return iconColour(Point{x, y}, span); });
    PngImage image = stackFrames({canvas}, 4);
    bool written = writePngFile(image, path.c_str()) != 0;
    releasePngImage(image);
    if (!written)
        std::fprintf(stderr, "zathrowe-assets: cannot write %s\n", path.c_str());
    return written;
}

bool makeIcons(const std::string &folder)
{
    bool ok = true;
    for (int size : IconSizes) {
        std::string sizeFolder = folder + "/" + std::to_string(size) + "x" + std::to_string(size);
        std::error_code error;
        std::filesystem::create_directories(sizeFolder, error);
        if (error) {
            std::fprintf(stderr, "zathrowe-assets: cannot make %s: %s\n", sizeFolder.c_str(),
                         error.message().c_str());
            ok = false;
            continue;
        }
        ok = makeIcon(sizeFolder + "/zathrowe.png", size) && ok;
    }
    return ok;
}
