/* A plain blue 16x16 icon made in memory: the minimal programs need no
   resources, and the benchmark sees a coloured square in the tray. */
#pragma once
#include <windows.h>

static HICON bareIcon(HINSTANCE inst) {
    static BYTE mask[16 * 16 / 8];
    static DWORD pixels[16 * 16];
    for (int i = 0; i < 16 * 16; ++i) pixels[i] = 0xFF2040E0; /* opaque, blue */
    return CreateIcon(inst, 16, 16, 1, 32, mask, (const BYTE*)pixels);
}
