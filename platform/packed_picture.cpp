/*
 * Expands a run-length packed bitmap in one pass, checking each run against the remaining input
 * and the declared size before appending it.
 */
#include "platform/packed_picture.h"

#include <cstdint>

namespace platform {

namespace {

std::uint32_t lire32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

std::vector<unsigned char> unpackPicture(const unsigned char* data, std::size_t size) {
    if (size < 30) return {};
    const std::uint32_t total = lire32(data + 2), debut = lire32(data + 10);
    const unsigned bits = data[28] | data[29] << 8;
    // Below 8 bits per pixel, runs count whole bytes.
    const std::size_t unite = bits >= 8 ? bits / 8 : 1;
    if (data[0] != 'B' || data[1] != 'M' || debut < 30 || debut > size || total < debut || (total - debut) % unite != 0)
        return {};
    std::vector<unsigned char> bmp(data, data + debut);
    bmp.reserve(total);
    std::size_t i = debut;
    while (bmp.size() < total) {
        if (i >= size) return {};
        const unsigned c = data[i++];
        // At 24 bits, 2 copies three pixels (9 bytes), while 130 repeats one 3-byte pixel four
        // times.
        const std::size_t pixels = c < 128 ? c + 1 : c - 126, octets = c < 128 ? pixels * unite : unite;
        // Neither subtraction can wrap: i is at most size, and the loop keeps bmp.size() below
        // total.
        if (size - i < octets || total - bmp.size() < pixels * unite) return {};
        if (c < 128) {
            bmp.insert(bmp.end(), data + i, data + i + octets);
        } else {
            for (std::size_t k = 0; k < pixels; ++k) bmp.insert(bmp.end(), data + i, data + i + unite);
        }
        i += octets;
    }
    // Bytes left after the last run reject the data.
    if (i != size) return {};
    return bmp;
}

}  // namespace platform
