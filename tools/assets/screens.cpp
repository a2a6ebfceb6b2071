// The two big pictures: the title (its name and crocodile on nothing; the game draws the panel
// under them, as tall as its lines of keys need, and letters the keys from the bindings in
// force) and the picture beside the high-score table.
#include <algorithm>

#include "assets/assets.h"

constexpr float Pi = 3.14159265f;

// The title is shown over 12 x 12 world units, in the middle of the river.
constexpr float TitleSize = 12.0f; // world units

static const Colour Gold{1.0f, 0.84f, 0.3f, 1.0f};
static const Colour White{1.0f, 1.0f, 1.0f, 1.0f};

bool makeTitle(const std::string &folder)
{
    const float half = TitleSize / 2;
    Canvas canvas = makeCanvas(512, 512, -half, half, -half, half);
    float nameCap = 1.15f;
    float nameWidth = textWidth(canvas, "ZATHROWE", nameCap);
    // The name is held to 10 of the 12 units: a width of 12.5 scales the cap height by 0.8.
    if (nameWidth > 10.0f)
        nameCap *= 10.0f / nameWidth;
    drawOutlinedText(canvas, "ZATHROWE", 0.0f, 3.65f, nameCap, 0.5f, Gold, 0.1f);
    drawOutlinedText(canvas, "eat the piranhas, dodge the trunks", 0.0f, 2.95f, 0.28f, 0.5f,
                     Colour{0.75f, 0.9f, 0.6f, 1}, 0.04f);
    const float crocoScale = 1.6f, crocoX = 0.1f, crocoY = 1.2f;
    // The crocodile is painted in its own coordinates, scaled by 1.6 about (0.1, 1.2). The span is
    // divided by the same factor, so its edges stay about a pixel soft.
    float span = pixelSpan(canvas) / crocoScale;
    paint(canvas, [&](float x, float y) {
        return crocodileColour((x - crocoX) / crocoScale, (y - crocoY) / crocoScale, span, 1);
    });
    bleedColours(canvas, 2);
    return writePicture(folder, "title.png", {canvas}, 4);
}

// ---- beside the score table: a crocodile's eyes over moonlit water, 5 x 5 world units ------

static Colour nightSky(Point p)
{
    // The sky darkens as p.y goes from 0 to 1.
    Colour c = mixColour(Colour{0.1f, 0.12f, 0.3f, 1}, Colour{0.02f, 0.03f, 0.1f, 1}, clamp01(p.y));
    // Each cell, 1/40 unit square, gets one hash. Only values above 0.985, about 1.5% of cells,
    // become stars, brightening towards 1.
    float star = hashUnit(static_cast<int32_t>(std::floor(p.x * 40)),
                          static_cast<int32_t>(std::floor(p.y * 40)), 77u);
    if (star > 0.985f)
        c = mixColour(c, White, (star - 0.985f) / 0.015f);
    return c;
}

static Colour nightWater(Point p, float waterline)
{
    // Depth is positive below the waterline, so the water darkens downwards and is fully dark 2/3
    // of a unit under it.
    float depth = waterline - p.y;
    Colour c = mixColour(Colour{0.05f, 0.18f, 0.22f, 1}, Colour{0.02f, 0.06f, 0.08f, 1},
                         clamp01(depth * 1.5f));
    // The moon's reflection breaks into wavy streaks below it.
    float streak = std::sin((p.y + 0.02f * std::sin(p.x * 40.0f)) * 90.0f);
    // A Gaussian column under the moon's x of 0.45. It widens with depth, so the reflection
    // spreads as it goes down.
    float under = std::exp(-std::pow((p.x - 0.45f) / (0.12f + depth * 0.2f), 2.0f));
    return mixColour(c, Colour{0.95f, 0.9f, 0.6f, 1},
                     under * smoothStep(0.3f, 0.9f, streak) * 0.8f);
}

// Returns the union, as a min of distances, of a trunk and six fronds. The trunk is five tapering
// segments, each rising 0.13 and leaning more each step. The fronds fan out from its top at
// 0.1π..0.9π, each a rising half and then a drooping tip.
static float palmDistance(Point p, Point base, float lean)
{
    float d = 1e9f;
    Point a = base;
    for (int i = 0; i < 5; ++i) {
        Point b{a.x + lean * (0.04f + 0.015f * i), a.y + 0.13f};
        d = std::min(d, segmentDistance(p, a, b, 0.05f - 0.005f * i, 0.045f - 0.005f * i));
        a = b;
    }
    for (int leaf = 0; leaf < 6; ++leaf) {
        float angle = Pi * (0.1f + 0.16f * leaf);
        Point mid{a.x + 0.17f * std::cos(angle), a.y + 0.1f * std::sin(angle) + 0.02f};
        Point tip{a.x + 0.33f * std::cos(angle), a.y + 0.04f * std::sin(angle) - 0.1f};
        d = std::min(d, segmentDistance(p, a, mid, 0.03f, 0.05f));
        d = std::min(d, segmentDistance(p, mid, tip, 0.05f, 0.01f));
    }
    return d;
}

static Colour crocodileHead(Point p, float span, float waterline)
{
    Colour c{0, 0, 0, 0};
    const Colour skin{0.16f, 0.3f, 0.12f, 1};
    // The head is a long ellipse joined to a smaller one for the snout. The two eye bumps are
    // merged in smoothly at the top.
    float head = std::min(ellipseDistance(p, Point{-0.3f, waterline}, 0.5f, 0.08f),
                          ellipseDistance(p, Point{0.12f, waterline}, 0.14f, 0.05f));
    for (float x : {-0.55f, -0.25f}) {
        head =
            smoothUnion(head, ellipseDistance(p, Point{x, waterline + 0.06f}, 0.1f, 0.1f), 0.04f);
    }
    // Below the waterline the head is cut 0.015 under it, so only its top shows above the water.
    if (p.y < waterline)
        head = std::max(head, waterline - 0.015f - p.y);
    blendPixel(c, withAlpha(skin, edgeCoverage(head, span)));
    for (float x : {-0.55f, -0.25f}) {
        Point eye{x + 0.01f, waterline + 0.09f};
        blendPixel(c, withAlpha(Colour{1.0f, 0.85f, 0.2f, 1},
                                edgeCoverage(ellipseDistance(p, eye, 0.06f, 0.035f), span)));
        blendPixel(c, withAlpha(Colour{0, 0, 0, 1},
                                edgeCoverage(ellipseDistance(p, eye, 0.012f, 0.033f), span)));
    }
    // The absolute distance makes a thin ring around an ellipse. The ternary keeps only the part
    // below the waterline.
    float ripple = std::fabs(ellipseDistance(p, Point{-0.2f, waterline - 0.03f}, 0.75f, 0.08f));
    blendPixel(
        c, Colour{0.5f, 0.7f, 0.7f,
                  0.5f * edgeCoverage(ripple - 0.006f, span) * (p.y < waterline ? 1.0f : 0.0f)});
    return c;
}

bool makeNonv(const std::string &folder)
{
    Canvas canvas = makeCanvas(256, 256, -1.0f, 1.0f, -1.0f, 1.0f);
    float span = pixelSpan(canvas);
    const float waterline = -0.15f, radius = 0.94f;
    paint(canvas, [&](float x, float y) {
        Point p{x, y};
        Colour c = y > waterline ? nightSky(p) : nightWater(p, waterline);
        float moon = circleDistance(p, Point{0.45f, 0.5f}, 0.17f);
        blendPixel(c, withAlpha(Colour{0.98f, 0.95f, 0.75f, 1}, edgeCoverage(moon, span)));
        // The halo decays with distance outside the moon. Inside, the distance is clamped to 0, so
        // the glow stays 0.25.
        blendPixel(c, Colour{0.98f, 0.95f, 0.75f, 0.25f * std::exp(-std::max(0.0f, moon) * 8.0f)});
        float palms = std::min(palmDistance(p, Point{-0.75f, waterline}, 0.6f),
                               palmDistance(p, Point{0.8f, waterline}, -0.5f));
        blendPixel(c, withAlpha(Colour{0.01f, 0.03f, 0.02f, 1}, edgeCoverage(palms, span)));
        blendPixel(c, crocodileHead(p, span, waterline));
        float disc = circleDistance(p, Point{0, 0}, radius);
        // Everything outside the disc of radius 0.94 becomes transparent.
        Colour out = withAlpha(c, edgeCoverage(disc, span));
        // Negative where disc lies in -0.045..0.005, so the gold ring straddles the disc's edge
        // and hides it.
        float ring = std::fabs(disc + 0.02f) - 0.025f;
        blendPixel(out, withAlpha(Gold, edgeCoverage(ring, span)));
        return out;
    });
    bleedColours(canvas, 2);
    return writePicture(folder, "nonv.png", {canvas}, 4);
}
