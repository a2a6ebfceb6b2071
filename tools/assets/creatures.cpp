// The crocodile and the piranha, drawn from distance shapes in world units.
#include <algorithm>

#include "assets/assets.h"

constexpr float Pi = 3.14159265f;

// The crocodile's quad is 6.5 x 1.82 world units and is drawn half a unit left of the
// crocodile's position, so its 5.2 x 0.8 hit box covers x -2.1 to 3.1 of the picture: the
// body and head fill that box and the tail tip alone reaches past it.
constexpr float CrocoWidth = 6.5f;   // world units
constexpr float CrocoHeight = 1.82f; // world units
constexpr int CrocoFrames = 5;

struct Limb {
    Point a, b;
    float radiusA, radiusB;
};

static float limbDistance(Point p, const Limb &limb)
{
    return segmentDistance(p, limb.a, limb.b, limb.radiusA, limb.radiusB);
}

static Point turned(Point from, float angle, float length)
{
    return Point{from.x + std::cos(angle) * length, from.y + std::sin(angle) * length};
}

// The swim stroke: +1 at pose 0, -1 at pose 4, eased so that the ends of the stroke linger.
static float strokeOf(int pose) { return std::cos(Pi * pose / (CrocoFrames - 1)); }

static float tailSway(float x, float stroke)
{
    const float tailRoot = -1.1f, tailTip = -3.15f;
    float along = clamp01((tailRoot - x) / (tailRoot - tailTip));
    return 0.4f * stroke * std::pow(along, 1.5f);
}

// One leg: thigh and shin from the body's edge, splayed outward and swept back, and a foot
// with three toes. side is +1 for the upper side of the picture, -1 for the lower.
static float legDistance(Point p, Point hip, float side, float swing)
{
    float thighAngle = side * (Pi * 0.62f + 0.38f * swing);
    Point knee = turned(hip, thighAngle, 0.27f);
    float shinAngle = thighAngle + side * (0.55f - 0.25f * swing);
    Point ankle = turned(knee, shinAngle, 0.22f);
    float d = limbDistance(p, Limb{hip, knee, 0.10f, 0.075f});
    d = smoothUnion(d, limbDistance(p, Limb{knee, ankle, 0.075f, 0.055f}), 0.04f);
    for (int toe = -1; toe <= 1; ++toe) {
        Point tip = turned(ankle, shinAngle - side * 0.35f + toe * 0.45f, 0.12f);
        d = std::min(d, limbDistance(p, Limb{ankle, tip, 0.04f, 0.022f}));
    }
    return d;
}

static float legsDistance(Point p, float stroke)
{
    // Diagonal legs move together, as in a crocodile's walk and paddle.
    float d = legDistance(p, Point{1.35f, 0.22f}, 1.0f, stroke);
    d = std::min(d, legDistance(p, Point{1.35f, -0.22f}, -1.0f, -stroke));
    d = std::min(d, legDistance(p, Point{-0.75f, 0.2f}, 1.0f, -stroke));
    return std::min(d, legDistance(p, Point{-0.75f, -0.2f}, -1.0f, stroke));
}

static float tailDistance(Point p, float stroke)
{
    const int pieces = 6;
    const float root = -1.0f, tip = -3.15f;
    float d = 1e9f;
    for (int i = 0; i < pieces; ++i) {
        float x0 = root + (tip - root) * i / pieces, x1 = root + (tip - root) * (i + 1) / pieces;
        float r0 = 0.3f * (1.0f - 0.93f * i / pieces),
              r1 = 0.3f * (1.0f - 0.93f * (i + 1) / pieces);
        d = std::min(
            d,
            limbDistance(p, Limb{{x0, tailSway(x0, stroke)}, {x1, tailSway(x1, stroke)}, r0, r1}));
    }
    return d;
}

static float bodyDistance(Point p, float stroke)
{
    float d = ellipseDistance(p, Point{0.45f, 0.0f}, 1.75f, 0.4f);
    d = smoothUnion(d, ellipseDistance(p, Point{2.25f, 0.0f}, 0.45f, 0.3f), 0.12f);
    d = smoothUnion(d, limbDistance(p, Limb{{2.3f, 0.0f}, {3.0f, 0.0f}, 0.24f, 0.12f}), 0.08f);
    // Bumps over the eyes break the head's outline, as they do on a real crocodile.
    d = smoothUnion(d, circleDistance(p, Point{2.12f, 0.2f}, 0.1f), 0.05f);
    d = smoothUnion(d, circleDistance(p, Point{2.12f, -0.2f}, 0.1f), 0.05f);
    return smoothUnion(d, tailDistance(p, stroke), 0.15f);
}

static const Colour CrocoDark{0.09f, 0.26f, 0.08f, 1.0f};
static const Colour CrocoMid{0.24f, 0.52f, 0.16f, 1.0f};
static const Colour CrocoLight{0.45f, 0.72f, 0.26f, 1.0f};
static const Colour CrocoEye{0.85f, 0.8f, 0.15f, 1.0f};

// The back's pattern: dark cross-bands and a row of raised scutes on each side of the spine.
static Colour backColour(Point p, float depth, float stroke)
{
    Colour c = mixColour(CrocoDark, CrocoMid, smoothStep(0.0f, 0.12f, depth));
    c = mixColour(c, CrocoLight, smoothStep(0.12f, 0.32f, depth) * 0.6f);
    float spine = p.x < -1.0f ? tailSway(p.x, stroke) : 0.0f;
    float across = std::fabs(p.y - spine);
    if (p.x < 1.9f) {
        float band = 0.5f + 0.5f * std::sin(p.x * 2.0f * Pi / 0.5f);
        c = mixColour(c, CrocoDark, smoothStep(0.7f, 0.95f, band) * 0.45f);
        float scute = 0.5f + 0.5f * std::sin(p.x * 2.0f * Pi / 0.2f);
        float row = 1.0f - smoothStep(0.03f, 0.07f, std::fabs(across - 0.1f));
        c = mixColour(c, CrocoLight, row * smoothStep(0.3f, 0.8f, scute) * 0.7f);
    }
    return c;
}

static float snoutTeeth(Point p)
{
    float d = 1e9f;
    const float toothX[] = {2.45f, 2.62f, 2.8f, 2.95f};
    for (float x : toothX) {
        float edge = 0.24f - 0.12f * (x - 2.3f) / 0.7f;
        d = std::min(
            d, limbDistance(p, Limb{{x, edge - 0.03f}, {x + 0.02f, edge + 0.04f}, 0.018f, 0.008f}));
        d = std::min(
            d,
            limbDistance(p, Limb{{x, -edge + 0.03f}, {x + 0.02f, -edge - 0.04f}, 0.018f, 0.008f}));
    }
    return d;
}

static Colour eyeColour(Point p, float span)
{
    Colour c{0, 0, 0, 0};
    for (float side : {1.0f, -1.0f}) {
        Point centre{2.12f, 0.2f * side};
        float eye = circleDistance(p, centre, 0.065f);
        blendPixel(c, withAlpha(CrocoEye, edgeCoverage(eye, span)));
        float pupil = ellipseDistance(p, centre, 0.018f, 0.055f);
        blendPixel(c, withAlpha(Colour{0.02f, 0.05f, 0.0f, 1.0f}, edgeCoverage(pupil, span)));
    }
    for (float side : {1.0f, -1.0f}) {
        float nostril = circleDistance(p, Point{2.97f, 0.05f * side}, 0.025f);
        blendPixel(c, withAlpha(CrocoDark, edgeCoverage(nostril, span)));
    }
    return c;
}

Colour crocodileColour(float x, float y, float span, int pose)
{
    Point p{x, y};
    float stroke = strokeOf(pose);
    Colour c{0, 0, 0, 0};
    float teeth = snoutTeeth(p);
    blendPixel(c, withAlpha(Colour{0.95f, 0.95f, 0.85f, 1.0f}, edgeCoverage(teeth, span)));
    float legs = legsDistance(p, stroke);
    Colour legColour = mixColour(CrocoDark, CrocoMid, smoothStep(0.0f, 0.06f, -legs));
    blendPixel(c, withAlpha(legColour, edgeCoverage(legs, span)));
    float body = bodyDistance(p, stroke);
    blendPixel(c, withAlpha(backColour(p, -body, stroke), edgeCoverage(body, span)));
    blendPixel(c, eyeColour(p, span));
    return c;
}

bool makeCrocodile(const std::string &folder)
{
    std::vector<Canvas> frames;
    for (int pose = 0; pose < CrocoFrames; ++pose) {
        Canvas canvas =
            makeCanvas(256, 64, -CrocoWidth / 2, CrocoWidth / 2, -CrocoHeight / 2, CrocoHeight / 2);
        float span = pixelSpan(canvas);
        paint(canvas, [&](float x, float y) { return crocodileColour(x, y, span, pose); });
        bleedColours(canvas, 3);
        frames.push_back(canvas);
    }
    return writePicture(folder, "croco.png", frames, 4);
}

// The piranha's quad is 0.9 x 0.6 world units; it swims to the right.
constexpr float PiranhaWidth = 0.9f;  // world units
constexpr float PiranhaHeight = 0.6f; // world units

static float piranhaTail(Point p, float angle)
{
    // The fin is described pointing left from the tail's root and turned by the stroke.
    Point root{-0.2f, 0.0f};
    float c = std::cos(angle), s = std::sin(angle);
    Point q{root.x + (p.x - root.x) * c + (p.y - root.y) * s,
            root.y - (p.x - root.x) * s + (p.y - root.y) * c};
    std::vector<Point> fin = {
        {-0.16f, 0.05f}, {-0.42f, 0.17f}, {-0.35f, 0.0f}, {-0.42f, -0.17f}, {-0.16f, -0.05f}};
    return polygonDistance(q, fin);
}

static float piranhaDistance(Point p, float tailAngle)
{
    float d = ellipseDistance(p, Point{0.06f, 0.0f}, 0.27f, 0.19f);
    // The jutting lower jaw that gives the fish its bite.
    d = smoothUnion(d, ellipseDistance(p, Point{0.29f, -0.06f}, 0.08f, 0.07f), 0.04f);
    std::vector<Point> dorsal = {{-0.12f, 0.12f}, {0.02f, 0.27f}, {0.1f, 0.15f}};
    std::vector<Point> anal = {{-0.14f, -0.1f}, {-0.05f, -0.25f}, {0.06f, -0.14f}};
    d = smoothUnion(d, polygonDistance(p, dorsal), 0.03f);
    d = smoothUnion(d, polygonDistance(p, anal), 0.03f);
    return smoothUnion(d, piranhaTail(p, tailAngle), 0.03f);
}

bool makePiranha(const std::string &folder)
{
    const float tailAngles[3] = {0.3f, 0.0f, -0.3f}; // radians, the tail's stroke
    std::vector<Canvas> frames;
    for (float angle : tailAngles) {
        Canvas canvas = makeCanvas(64, 32, -PiranhaWidth / 2, PiranhaWidth / 2, -PiranhaHeight / 2,
                                   PiranhaHeight / 2);
        float span = pixelSpan(canvas);
        paint(canvas, [&](float x, float y) {
            // Drawn slightly smaller than its quad so that no fin touches the frame's edge.
            const float inset = 0.92f;
            Point p{x / inset, y / inset};
            float body = edgeCoverage(piranhaDistance(p, angle) * inset, span);
            // The eye is left open so the water shows through the dark silhouette.
            float eye = edgeCoverage(circleDistance(p, Point{0.2f, 0.06f}, 0.035f) * inset, span);
            return Colour{1.0f, 1.0f, 1.0f, body * (1.0f - eye)};
        });
        frames.push_back(canvas);
    }
    return writePicture(folder, "piranha.png", frames, 1);
}
