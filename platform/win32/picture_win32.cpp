/*
 * Turns packed picture resources into DIB sections and draws them scaled to a DPI. Loading finds
 * the resource, unpacks it into the bytes of a BMP file, copies the pixels into a new section,
 * then records the size and prepares any alpha channel. Drawing relies on that preparation: the
 * alpha flag picks blending or a plain stretch. A picture that fails to load has a null bitmap,
 * and drawing it does nothing.
 */
#include "platform/win32/trace_win32.h"
#include "platform/win32/picture_win32.h"

#include <cstdlib>
#include <cstring>

#include "platform/packed_picture.h"

#include "platform/win32/text.h"
#include "platform/win32/ui_win32.h"

namespace platform::win32 {

namespace {

// A packed picture resource as the DIB section LoadImage would make of its
// BMP file: the same header, colour table and bits.
HBITMAP unpackBitmap(std::string_view name) {
    HMODULE module = instance();
    HRSRC info = FindResourceW(module, widen(name).c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL res = info ? LoadResource(module, info) : nullptr;
    const void* data = res ? LockResource(res) : nullptr;
    if (!data) {
        // A null info means the name was not found; otherwise the resource exists but its data
        // could not be reached.
        traceCall("images", info ? "LoadResource" : "FindResourceW", std::string(name));
        return nullptr;
    }
    const auto bmp = unpackPicture(static_cast<const unsigned char*>(data), SizeofResource(module, info));
    if (bmp.empty()) {
        traceText("images", "image illisible : " + std::string(name));
        return nullptr;
    }
    DWORD debut;
    // Byte 10 of a BMP file holds the offset of its pixels. It is not aligned for a DWORD, hence
    // the copy.
    std::memcpy(&debut, bmp.data() + 10, sizeof debut);
    const auto* header = reinterpret_cast<const BITMAPINFO*>(bmp.data() + sizeof(BITMAPFILEHEADER));
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) {
        traceCall("images", "CreateDIBSection", std::string(name));
        return bitmap;
    }
    std::memcpy(bits, bmp.data() + debut, bmp.size() - debut);
    GdiFlush();
    return bitmap;
}

}  // namespace

Picture loadPicture(std::string_view name) {
    Picture p;
    if (name.empty()) return p;
    p.bitmap.reset(unpackBitmap(name));
    if (!p.bitmap) return p;
    DIBSECTION ds{};
    // GetObjectW fills a whole DIBSECTION only for a DIB section; any other bitmap takes the
    // branch below, which reads just the size.
    if (GetObjectW(p.bitmap.get(), sizeof ds, &ds) == sizeof ds) {
        p.width = ds.dsBm.bmWidth;
        p.height = std::abs(ds.dsBm.bmHeight);
        if (ds.dsBm.bmBitsPixel == 32 && ds.dsBm.bmBits) {
            p.alpha = true;
            auto* px = static_cast<unsigned char*>(ds.dsBm.bmBits);
            // Rows of 32-bit pixels have no padding, so one run covers the picture. It changes the
            // bitmap's own bits and must happen only once: a colour of 200 with alpha 128 becomes
            // 100, and a second pass would darken it to 50.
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
    // A 16-pixel picture is 24 wide at 144 DPI; MulDiv rounds to the nearest pixel.
    int w = MulDiv(p.width, static_cast<int>(dpi), 96), h = MulDiv(p.height, static_cast<int>(dpi), 96);
    UniqueMemoryDc mem(CreateCompatibleDC(dc));
    if (!mem) {
        traceCall("images", "CreateCompatibleDC");
        return;
    }
    // Declared after mem, so it is destroyed first, while the memory DC still exists.
    ScopedSelect select(mem.get(), p.bitmap.get());
    if (p.alpha) {
        BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        // gdi32's own blend, which msimg32's AlphaBlend only forwards to: one DLL less at start.
        GdiAlphaBlend(dc, x, y, w, h, mem.get(), 0, 0, p.width, p.height, bf);
    } else {
        SetStretchBltMode(dc, HALFTONE);
        StretchBlt(dc, x, y, w, h, mem.get(), 0, 0, p.width, p.height, SRCCOPY);
    }
}

}  // namespace platform::win32
