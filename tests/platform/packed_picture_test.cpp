// Each picture the programs carry unpacks to its BMP file byte for byte, so
// the programs draw exactly the pixels they always drew; a damaged one
// unpacks to nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/packed_picture.h"

namespace platform {
namespace {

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

TEST(PackedPicture, DamagedDataUnpacksToNothing) {
    const auto paquet = lire(std::string(STARTIVELLA_PACKED_DIR "/") + kImages[3] + ".pak");
    // The cases below index the first byte and copy a 20-byte prefix, which would run out of range
    // on a packet left empty by a failed read.
    ASSERT_GT(paquet.size(), 60u);
    struct Cas {
        const char* nom;
        std::vector<unsigned char> donnees;
    };
    auto sansFin = paquet;
    sansFin.pop_back();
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

}  // namespace
}  // namespace platform
