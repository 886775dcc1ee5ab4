#pragma once
// Bitmaps of the program's resources, as the windows and images draw them.

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/win32/handles.h"

namespace platform::win32 {

// A named bitmap resource as a DIB section; 32-bit pictures are premultiplied
// once at load, so that GdiAlphaBlend draws them over any background.
struct Picture {
    UniqueBitmap bitmap;
    int width = 0, height = 0;
    bool alpha = false;
};

Picture loadPicture(std::string_view name);
// Pictures are drawn at their size at 96 DPI, scaled to the window's DPI.
void drawPicture(HDC dc, const Picture& p, int x, int y, UINT dpi);

}  // namespace platform::win32
