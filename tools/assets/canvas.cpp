// Canvases for the asset generator: shape distances, compositing, and the way out to PNG.
#include <algorithm>
#include <cstdio>

#include "assets/assets.h"

Canvas makeCanvas(int width, int height, float left, float right, float bottom, float top)
{
    Canvas canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.left = left;
    canvas.top = top;
    // Rows run down from top, so bottom only sets scaleY. For example, 64 pixels over -1..1 give
    // scaleX 32. Pixels start transparent black.
    canvas.scaleX = width / (right - left);
    canvas.scaleY = height / (top - bottom);
    canvas.pixels.assign(static_cast<size_t>(width) * height, Colour{0, 0, 0, 0});
    return canvas;
}

// The geometric mean of the two scales gives a stretched canvas a single softness: scales 32 and 8
// give 1/16.
float pixelSpan(const Canvas &canvas) { return 1.0f / std::sqrt(canvas.scaleX * canvas.scaleY); }

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// A one-pixel linear ramp: distance 0 gives 0.5, half a span inside or deeper gives 1, and half a
// span outside gives 0.
float edgeCoverage(float distance, float span) { return clamp01(0.5f - distance / span); }

float smoothStep(float edge0, float edge1, float v)
{
    float t = clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

void blendPixel(Colour &under, Colour over)
{
    // Straight-alpha over: colours are weighted by alpha and divided by the new alpha, which
    // returns early at 0. Opaque red under white at 0.5 gives (1, 0.5, 0.5, 1).
    float a = over.a + under.a * (1.0f - over.a);
    if (a <= 0.0f)
        return;
    float keep = under.a * (1.0f - over.a);
    under.r = (over.r * over.a + under.r * keep) / a;
    under.g = (over.g * over.a + under.g * keep) / a;
    under.b = (over.b * over.a + under.b * keep) / a;
    under.a = a;
}

Colour withAlpha(Colour colour, float alpha)
{
    return Colour{colour.r, colour.g, colour.b, colour.a * alpha};
}

Colour mixColour(Colour a, Colour b, float t)
{
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                  a.a + (b.a - a.a) * t};
}

float circleDistance(Point p, Point centre, float radius)
{
    return std::hypot(p.x - centre.x, p.y - centre.y) - radius;
}

float ellipseDistance(Point p, Point centre, float radiusX, float radiusY)
{
    // Scaled-circle estimate; exact enough for edge softness at these sizes.
    float dx = (p.x - centre.x) / radiusX;
    float dy = (p.y - centre.y) / radiusY;
    // k - 1 is measured in radii. Dividing it by gradient / k, the length of k's gradient, turns
    // it into design units: radius 2 at (4, 0) gives k 2, gradient 1, distance 2. At the centre,
    // the smaller radius is the depth.
    float k = std::hypot(dx, dy);
    float gradient = std::hypot(dx / radiusX, dy / radiusY);
    if (gradient <= 0.0f)
        return -std::min(radiusX, radiusY);
    return (k - 1.0f) * k / gradient;
}

float segmentDistance(Point p, Point a, Point b, float radiusA, float radiusB)
{
    float bx = b.x - a.x, by = b.y - a.y;
    float px = p.x - a.x, py = p.y - a.y;
    float lengthSquared = bx * bx + by * by;
    // t projects p onto the segment, clamped to its ends, and the radius tapers with t. Radii 1
    // and 3 from (0,0) to (4,0) with p at (2,5) give t 0.5 and distance 5 - 2 = 3. A zero-length
    // segment is a circle of radiusA.
    float t = lengthSquared > 0.0f ? clamp01((px * bx + py * by) / lengthSquared) : 0.0f;
    return std::hypot(px - bx * t, py - by * t) - (radiusA + (radiusB - radiusA) * t);
}

float polygonDistance(Point p, const std::vector<Point> &corners)
{
    // corners must not be empty. The nearest edge gives the magnitude, and the sign starts
    // positive, meaning outside.
    float best =
        (p.x - corners[0].x) * (p.x - corners[0].x) + (p.y - corners[0].y) * (p.y - corners[0].y);
    float sign = 1.0f;
    size_t n = corners.size();
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        Point e{corners[j].x - corners[i].x, corners[j].y - corners[i].y};
        Point w{p.x - corners[i].x, p.y - corners[i].y};
        float t = clamp01((w.x * e.x + w.y * e.y) / (e.x * e.x + e.y * e.y));
        Point b{w.x - e.x * t, w.y - e.y * t};
        best = std::min(best, b.x * b.x + b.y * b.y);
        // An even-odd crossing test: the sign flips for each edge that spans p's height with p on
        // one consistent side of it, so an odd count leaves p inside.
        bool c1 = p.y >= corners[i].y, c2 = p.y<corners[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
            sign = -sign;
    }
    return sign * std::sqrt(best);
}

float roundedBoxDistance(Point p, Point centre, float halfWidth, float halfHeight, float radius)
{
    // Shrinking the box by radius and then subtracting radius rounds its corners. Half sizes 2 and
    // 1, radius 0.5 and p at (3, 0) give qx 1.5, qy -0.5, distance 1.
    float qx = std::fabs(p.x - centre.x) - halfWidth + radius;
    float qy = std::fabs(p.y - centre.y) - halfHeight + radius;
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float smoothUnion(float a, float b, float softness)
{
    // Where a and b differ by softness or more, h is 0 or 1 and the result is the plain minimum.
    // Closer together, it dips below both to fillet the join: a = b = 0 with softness 1 gives
    // -0.25.
    float h = clamp01(0.5f + 0.5f * (b - a) / softness);
    return b + (a - b) * h - softness * h * (1.0f - h);
}

static bool bleedOnePixel(const Canvas &canvas, int row, int column, Colour &out)
{
    float r = 0, g = 0, b = 0, weight = 0;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int y = row + dy, x = column + dx;
            if (x < 0 || y < 0 || x >= canvas.width || y >= canvas.height)
                continue;
            const Colour &n = canvas.pixels[y * canvas.width + x];
            // Only pixels with some alpha, including the marks of earlier passes, lend their
            // colour. The centre is transparent here, so it never counts.
            float w = n.a > 0.0f ? 1.0f : 0.0f;
            r += n.r * w;
            g += n.g * w;
            b += n.b * w;
            weight += w;
        }
    }
    if (weight == 0.0f)
        return false;
    out = Colour{r / weight, g / weight, b / weight, 0.0f};
    return true;
}

void bleedColours(Canvas &canvas, int passes)
{
    // A bled pixel stays at alpha 0 but is marked with a tiny alpha during the passes so that
    // the next pass can spread it further; the marks are cleared at the end.
    const float mark = 1e-7f;
    for (int pass = 0; pass < passes; ++pass) {
        // Reading canvas while writing next spreads colour exactly one pixel per pass, whatever
        // the scan order.
        Canvas next = canvas;
        for (int row = 0; row < canvas.height; ++row) {
            for (int column = 0; column < canvas.width; ++column) {
                Colour &target = next.pixels[row * canvas.width + column];
                Colour bled;
                if (target.a == 0.0f && bleedOnePixel(canvas, row, column, bled))
                    target = Colour{bled.r, bled.g, bled.b, mark};
            }
        }
        canvas = next;
    }
    for (Colour &c : canvas.pixels)
        if (c.a <= mark)
            c.a = 0.0f;
}

static uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

PngImage stackFrames(const std::vector<Canvas> &frames, int channels)
{
    PngImage image{};
    image.width = frames[0].width;
    image.height = frames[0].height * static_cast<int32_t>(frames.size());
    image.channels = channels;
    image.pixels = new uint8_t[static_cast<size_t>(image.width) * image.height * channels];
    uint8_t *out = image.pixels;
    for (const Canvas &frame : frames) {
        // Rows go out bottom row first and frames follow in order: four 32-row frames make a
        // 128-row block with frame 0 first. Every frame is read at frames[0]'s size.
        for (int row = frame.height - 1; row >= 0; --row) {
            for (int column = 0; column < frame.width; ++column) {
                const Colour &c = frame.pixels[row * frame.width + column];
                if (channels == 1) {
                    *out++ = toByte(c.a);
                    continue;
                }
                *out++ = toByte(c.r);
                *out++ = toByte(c.g);
                *out++ = toByte(c.b);
                if (channels == 4)
                    *out++ = toByte(c.a);
            }
        }
    }
    return image;
}

bool writePicture(const std::string &folder, const char *name, const std::vector<Canvas> &frames,
                  int channels)
{
    PngImage image = stackFrames(frames, channels);
    std::string path = folder + "/" + name;
    bool written = writePngFile(image, path.c_str()) != 0;
    // The pixels are released before the result is reported, on failure too.
    releasePngImage(image);
    if (!written)
        std::fprintf(stderr, "zathrowe-assets: cannot write %s\n", path.c_str());
    return written;
}
