// A drawing in the system's colours of high-contrast mode.
#include <algorithm>

#include "platform/ui.h"

namespace platform {

namespace {

// Light enough to be a background: its luma, out of 255.
bool light(Rgb c) { return 299 * c.r + 587 * c.g + 114 * c.b >= 200 * 1000; }
// Tinted rather than grey: a selection's shade, not a background's.
bool tinted(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) >= 24; }

}  // namespace

void ContrastPainter::fillRect(int x, int y, int width, int height, Rgb colour) {
    if (light(colour) && tinted(colour)) {
        highlights_.push_back({x, y, width, height});
        inner_.fillRect(x, y, width, height, colours_.highlight);
    } else {
        inner_.fillRect(x, y, width, height, light(colour) ? colours_.window : ink({x, y}));
    }
}

void ContrastPainter::line(Point from, Point to, Rgb, int thickness) { inner_.line(from, to, ink(from), thickness); }

void ContrastPainter::polyline(std::span<const Point> points, Rgb, int thickness) {
    inner_.polyline(points, points.empty() ? colours_.windowText : ink(points.front()), thickness);
}

void ContrastPainter::text(int x, int y, std::string_view text, Rgb) { inner_.text(x, y, text, ink({x, y})); }

Rgb ContrastPainter::ink(Point at) const {
    for (const Box& b : highlights_)
        if (at.x >= b.x && at.x < b.x + b.width && at.y >= b.y && at.y < b.y + b.height) return colours_.highlightText;
    return colours_.windowText;
}

}  // namespace platform
