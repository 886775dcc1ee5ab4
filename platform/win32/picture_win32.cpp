#include "platform/win32/picture_win32.h"

#include <cstdlib>

#include "platform/win32/text.h"
#include "platform/win32/ui_win32.h"

namespace platform::win32 {

Picture loadPicture(const std::string& name) {
    Picture p;
    if (name.empty()) return p;
    p.bitmap.reset(static_cast<HBITMAP>(
        LoadImageW(instance(), widen(name).c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    if (!p.bitmap) return p;
    DIBSECTION ds{};
    if (GetObjectW(p.bitmap.get(), sizeof ds, &ds) == sizeof ds) {
        p.width = ds.dsBm.bmWidth;
        p.height = std::abs(ds.dsBm.bmHeight);
        if (ds.dsBm.bmBitsPixel == 32 && ds.dsBm.bmBits) {
            p.alpha = true;
            auto* px = static_cast<unsigned char*>(ds.dsBm.bmBits);
            for (int i = 0; i < p.width * p.height; ++i, px += 4) {
                unsigned a = px[3];
                px[0] = static_cast<unsigned char>(px[0] * a / 255);
                px[1] = static_cast<unsigned char>(px[1] * a / 255);
                px[2] = static_cast<unsigned char>(px[2] * a / 255);
            }
        }
    } else {
        BITMAP bm{};
        GetObjectW(p.bitmap.get(), sizeof bm, &bm);
        p.width = bm.bmWidth;
        p.height = bm.bmHeight;
    }
    return p;
}

void drawPicture(HDC dc, const Picture& p, int x, int y, UINT dpi) {
    if (!p.bitmap) return;
    int w = MulDiv(p.width, static_cast<int>(dpi), 96), h = MulDiv(p.height, static_cast<int>(dpi), 96);
    UniqueMemoryDc mem(CreateCompatibleDC(dc));
    if (!mem) return;
    ScopedSelect select(mem.get(), p.bitmap.get());
    if (p.alpha) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, x, y, w, h, mem.get(), 0, 0, p.width, p.height, bf);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, x, y, w, h, mem.get(), 0, 0, p.width, p.height, SRCCOPY);
    }
}

}  // namespace platform::win32
