// A whole buffer through WriteFile's rules: what counts as written, and what
// a failure reports.
#include "platform/win32/write_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::win32 {
namespace {

// One call of WriteFile as the system answers it: how much it takes in (at
// most what it is given), or a failure with the code GetLastError then gives.
struct Reponse {
    std::uint32_t prend = ~0u;
    bool echec = false;
    std::uint32_t code = 0;
};

TEST(WriteAll, EveryByteWrittenOrTheFailureSaysWhy) {
    const std::string troisMio(3u << 20, 'x');
    struct Cas {
        const char* nom;
        std::string octets;
        std::vector<Reponse> reponses;  // past its end: every call takes all
        std::uint32_t resultat;
        std::size_t ecrits;  // bytes gone in
    };
    const std::vector<Cas> cas{
        {"taken in one call", "abc", {}, 0, 3},
        {"nothing to write", "", {}, 0, 0},
        {"in pieces of 1 MiB", troisMio, {}, 0, troisMio.size()},
        {"taken a few bytes at a time", "abcdef", {{2}, {1}, {3}}, 0, 6},
        {"a failure with its code", troisMio, {{}, {0, true, 112}}, 112, 1u << 20},
        {"a failure with no code is no success", troisMio, {{}, {0, true, 0}}, kWriteFault, 1u << 20},
        {"a success that takes nothing in", "abc", {{0}}, kWriteFault, 0},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        std::string fichier;
        std::size_t appel = 0;
        std::uint32_t dernierCode = 0;
        const std::uint32_t resultat = writeAll(
            c.octets,
            [&](const char* data, std::uint32_t n, std::uint32_t& written) {
                EXPECT_LE(n, 1u << 20);
                const Reponse r = appel < c.reponses.size() ? c.reponses[appel] : Reponse{};
                ++appel;
                written = 0;
                if (r.echec) {
                    dernierCode = r.code;
                    return false;
                }
                written = std::min(n, r.prend);
                fichier.append(data, written);
                return true;
            },
            [&] { return dernierCode; });
        EXPECT_EQ(resultat, c.resultat);
        EXPECT_EQ(fichier, c.octets.substr(0, c.ecrits));
    }
}

}  // namespace
}  // namespace platform::win32
