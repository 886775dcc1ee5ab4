// The version a setup carries, read from its bytes as the check holds them.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/trust.h"

namespace {

using Version = std::optional<std::array<std::uint16_t, 4>>;

// Low byte first, as the format wants: 0x8664 is written 64 86. The string is not grown, so at + 1
// must lie within it.
void put16(std::string& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Where the parts of the image below lie in the file.
constexpr std::size_t kPe = 0x40, kOptional = kPe + 24, kSection = kOptional + 240, kResources = 0x200;
// The data entry and the version block; image() repeats their offsets 0x48 and 0x58 as plain
// numbers, so change both together.
constexpr std::size_t kLeaf = kResources + 0x48, kBlock = kResources + 0x58;
// Differs from the file offset 0x200 so that the reader must translate: 0x1058 - 0x1000 + 0x200 =
// 0x258, which is kBlock.
constexpr std::uint32_t kRva = 0x1000;
constexpr std::size_t kResourceTable = kOptional + 112 + 16;  // the third data directory

// A 64-bit program with one section of resources holding a version 1.2.3.26,
// laid out as a linker lays it out.
std::string image() {
    std::string b(0x400, '\0');
    b[0] = 'M';
    b[1] = 'Z';
    put32(b, 0x3C, kPe);
    // The explicit length keeps the two NULs, where a plain literal would stop after "PE".
    b.replace(kPe, 4, std::string("PE\0\0", 4));
    put16(b, kPe + 4, 0x8664);
    put16(b, kPe + 6, 1);     // sections
    put16(b, kPe + 20, 240);  // the optional header's size
    put16(b, kOptional, 0x20B);
    put32(b, kOptional + 108, 16);  // data directories
    put32(b, kResourceTable, kRva);
    // 0x58 bytes of tables plus the 92 of the block make 0xB4.
    put32(b, kResourceTable + 4, 0xB4);
    b.replace(kSection, 6, ".rsrc");
    put32(b, kSection + 8, 0xB4);
    put32(b, kSection + 12, kRva);
    put32(b, kSection + 16, 0x200);
    put32(b, kSection + 20, kResources);
    // Type 16 (version), name 1, language 1033, then the data.
    put16(b, kResources + 14, 1);
    put32(b, kResources + 16, 16);
    // The high bit marks a folder. Offsets count from the start of the resources; a folder with
    // one entry takes 16 + 8 = 0x18 bytes, hence 0, 0x18, 0x30 and then the leaf at 0x48.
    put32(b, kResources + 20, 0x80000000u | 0x18);
    put16(b, kResources + 0x18 + 14, 1);
    put32(b, kResources + 0x28, 1);
    put32(b, kResources + 0x2C, 0x80000000u | 0x30);
    put16(b, kResources + 0x30 + 14, 1);
    put32(b, kResources + 0x40, 1033);
    put32(b, kResources + 0x44, 0x48);
    // An address in memory, unlike the offsets in the folders above.
    put32(b, kLeaf, kRva + 0x58);
    put32(b, kLeaf + 4, 92);
    // 6 bytes of header and 32 of key with its end make 38, padded to 40; the fixed part's 52
    // bring it to 92.
    put16(b, kBlock, 92);
    put16(b, kBlock + 2, 52);
    const std::string key = "VS_VERSION_INFO";
    for (std::size_t i = 0; i < key.size(); ++i) put16(b, kBlock + 6 + 2 * i, static_cast<unsigned char>(key[i]));
    put32(b, kBlock + 40, 0xFEEF04BD);
    put32(b, kBlock + 44, 0x10000);
    put32(b, kBlock + 48, (1u << 16) | 2);
    put32(b, kBlock + 52, (3u << 16) | 26);
    return b;
}

TEST(UpdaterImageVersion, FixedFileVersionOfAWholeImageOnly) {
    // The untouched image must pass first, or the refusals below would prove nothing about their
    // one change.
    EXPECT_EQ(platform::imageFileVersion(image()), (Version{{1, 2, 3, 26}}));

    struct Cas {
        const char* nom;
        std::function<void(std::string&)> changer;
    };
    const std::vector<Cas> cas{
        {"no MZ", [](std::string& b) { b[0] = 'X'; }},
        {"the PE header past the end", [](std::string& b) { put32(b, 0x3C, 0xFFFFFFF0u); }},
        {"no resource table", [](std::string& b) { put32(b, kResourceTable, 0); }},
        {"the resource table outside every section", [](std::string& b) { put32(b, kResourceTable, 0x9000); }},
        {"no version among the resources", [](std::string& b) { put32(b, kResources + 16, 3); }},
        {"the version's entry is data, not a folder", [](std::string& b) { put32(b, kResources + 20, 0x18); }},
        {"the data entry past the end", [](std::string& b) { put32(b, kResources + 0x44, 0x7FFFFFF0); }},
        {"the data past the section", [](std::string& b) { put32(b, kLeaf, kRva + 0x1F0); }},
        {"data too short for the fixed part", [](std::string& b) { put32(b, kLeaf + 4, 60); }},
        {"another key", [](std::string& b) { put16(b, kBlock + 6, 'W'); }},
        {"no fixed part", [](std::string& b) { put16(b, kBlock + 2, 0); }},
        {"another signature", [](std::string& b) { put32(b, kBlock + 40, 0xFEEF04BC); }},
        {"sections past the end",
         [](std::string& b) {
             // The first section no longer covers the resources, so the search goes on through
             // 65535 claimed headers that the file does not hold.
             put16(b, kPe + 6, 0xFFFF);
             put32(b, kSection + 12, 0x8000);
         }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::string b = image();
        c.changer(b);
        EXPECT_EQ(platform::imageFileVersion(b), std::nullopt);
    }
    // Cut anywhere before the end of the version: nothing read past the cut.
    const std::string whole = image();
    // The file version's last byte is at kBlock + 55, so each shorter length lacks some of it.
    for (std::size_t n = 0; n < kBlock + 56; ++n) {
        // An exact copy, so that a memory checker can see a read past the cut; a view into the
        // whole string would hide it.
        const std::vector<char> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(platform::imageFileVersion(std::string_view(cut.data(), cut.size())), std::nullopt) << n;
    }
}

}  // namespace
