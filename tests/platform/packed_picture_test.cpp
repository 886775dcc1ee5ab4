// Each picture the programs carry unpacks to its BMP file byte for byte, so
// the programs draw exactly the pixels they always drew; a damaged one
// unpacks to nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/packed_picture.h"

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's allocator tells every allocation to these hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(  // NOLINT(bugprone-reserved-identifier)
    void (*onAlloc)(const volatile void*, std::size_t), void (*onFree)(const volatile void*));
#endif

namespace platform {
namespace {

// The largest allocation made while a test watches (the sanitized build
// only: elsewhere nothing is seen).
struct PlusGrandeAllocation {
    static inline bool active = false;
    static inline std::size_t taille = 0;
    static bool disponible() {
#ifdef __SANITIZE_ADDRESS__
        static const bool installe = __sanitizer_install_malloc_and_free_hooks(
                                         [](const volatile void*, std::size_t n) {
                                             if (active && n > taille) taille = n;
                                         },
                                         [](const volatile void*) {}) != 0;
        return installe;
#else
        return false;
#endif
    }
};

// Reads pictures and their packed forms from disk and holds unpackPicture to two results: the
// BMP's own bytes from intact data, an empty vector from damaged data. lire does the reading for
// both tests. A file it can't open comes back empty, because the iterators of a failed stream
// already stand at the end, so the tests assert on sizes first: two empty vectors would compare
// equal and hide a missing picture.
std::vector<unsigned char> lire(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

const char* const kImages[] = {"launcher/res/info", "launcher/res/splash", "launcher/res/tempo", "updater/res/notice"};

TEST(PackedPicture, EveryPictureUnpacksToItsFile) {
    for (const char* image : kImages) {
        SCOPED_TRACE(image);
        const auto bmp = lire(std::string(STARTIVELLA_SOURCE_DIR "/") + image + ".bmp");
        const auto paquet = lire(std::string(STARTIVELLA_PACKED_DIR "/") + image + ".pak");
        ASSERT_FALSE(bmp.empty());
        ASSERT_LT(paquet.size(), bmp.size());
        EXPECT_EQ(unpackPicture(paquet.data(), paquet.size()), bmp);
    }
}

// The pictures' packer gives Huffman codes of its own choosing; the other
// two forms of block unpack as well.
TEST(PackedPicture, StoredAndFixedBlocksUnpack) {
    // A 2x2 picture of 32 bits: its headers, then its 16 bytes of pixels.
    std::vector<unsigned char> bmp(54);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[2] = 70;
    bmp[10] = 54;
    bmp[14] = 40;
    bmp[18] = bmp[22] = 2;
    bmp[26] = 1;
    bmp[28] = 32;
    const unsigned char pixels[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 9, 8, 7, 6};
    struct Cas {
        const char* nom;
        std::vector<unsigned char> deflate;
    };
    const Cas cas[] = {
        {"one stored block", {0x01, 0x10, 0x00, 0xef, 0xff, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 9, 8, 7, 6}},
        // Two halves in fixed codes, an empty stored block between them; the
        // first half repeats its first four bytes.
        {"fixed codes, a repeat, an empty stored block",
         {0x62, 0x64, 0x62, 0x66, 0x61, 0x04, 0x62, 0x00, 0x00, 0x00, 0x00, 0xff,
          0xff, 0x63, 0x64, 0x62, 0x66, 0xe1, 0xe4, 0x60, 0x67, 0x03, 0x00}},
    };
    std::vector<unsigned char> attendu = bmp;
    attendu.insert(attendu.end(), std::begin(pixels), std::end(pixels));
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::vector<unsigned char> paquet = bmp;
        paquet.insert(paquet.end(), c.deflate.begin(), c.deflate.end());
        EXPECT_EQ(unpackPicture(paquet.data(), paquet.size()), attendu);
    }
}

TEST(PackedPicture, DamagedDataUnpacksToNothing) {
    const auto paquet = lire(std::string(STARTIVELLA_PACKED_DIR "/") + kImages[3] + ".pak");
    ASSERT_GT(paquet.size(), 60u);
    struct Cas {
        const char* nom;
        std::vector<unsigned char> donnees;
    };
    // A copy of a range, not pop_back(): GCC 12 at -O2 reads the latter as a
    // destructor run before the buffer's start (a false -Warray-bounds).
    const auto sansFin = std::vector<unsigned char>(paquet.begin(), paquet.end() - 1);
    auto enTrop = paquet;
    enTrop.push_back(0);
    auto pasBmp = paquet;
    pasBmp[0] = 'X';
    auto enteteCourt = std::vector<unsigned char>(paquet.begin(), paquet.begin() + 20);
    const Cas cas[] = {
        {"cut short", sansFin}, {"bytes past the end", enTrop}, {"not a BMP", pasBmp}, {"header cut", enteteCourt}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_TRUE(unpackPicture(c.donnees.data(), c.donnees.size()).empty());
    }
}

// A header may claim up to 4 GiB: nothing is reserved for more than the
// data could unpack to.
TEST(PackedPicture, ASizeTheDataCannotReachIsRefusedBeforeAnythingIsReserved) {
    if (!PlusGrandeAllocation::disponible()) GTEST_SKIP() << "allocations are seen in the sanitized build only";
    // A BMP header claiming 0xFFFFFFF0 bytes, then one stored block of 4 bytes.
    std::vector<unsigned char> paquet(30, 0);
    paquet[0] = 'B';
    paquet[1] = 'M';
    paquet[2] = 0xF0, paquet[3] = paquet[4] = paquet[5] = 0xFF;
    paquet[10] = 30;
    for (unsigned char c : {0x01, 0x04, 0x00, 0xFB, 0xFF, 1, 2, 3, 4}) paquet.push_back(c);
    PlusGrandeAllocation::taille = 0;
    PlusGrandeAllocation::active = true;
    const auto bmp = unpackPicture(paquet.data(), paquet.size());
    PlusGrandeAllocation::active = false;
    EXPECT_TRUE(bmp.empty());
    EXPECT_LT(PlusGrandeAllocation::taille, std::size_t{1} << 20);
}

}  // namespace
}  // namespace platform
