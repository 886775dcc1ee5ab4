#include "platform/packed_picture.h"

#include <cstdint>

namespace platform {

namespace {

std::uint32_t lire32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The deflated pixels, read bit by bit from the lowest; past the end every
// read gives zeros and marks the stream as damaged.
struct Bits {
    const unsigned char* p;
    std::size_t taille, i = 0;
    std::uint32_t reserve = 0;
    int compte = 0;
    bool abime = false;

    unsigned lire(int n) {
        while (compte < n) {
            if (i == taille) {
                abime = true;
                return 0;
            }
            reserve |= static_cast<std::uint32_t>(p[i++]) << compte;
            compte += 8;
        }
        const unsigned v = reserve & ((1u << n) - 1);
        reserve >>= n;
        compte -= n;
        return v;
    }
};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Code {
    std::uint16_t nombre[16];
    std::uint16_t symboles[288];

    void construire(const std::uint8_t* longueurs, int n) {
        std::uint16_t debut[16] = {};
        for (auto& c : nombre) c = 0;
        for (int s = 0; s < n; ++s) ++nombre[longueurs[s]];
        nombre[0] = 0;
        for (int l = 1; l < 15; ++l) debut[l + 1] = debut[l] + nombre[l];
        for (int s = 0; s < n; ++s)
            if (longueurs[s]) symboles[debut[longueurs[s]]++] = static_cast<std::uint16_t>(s);
    }

    // The next symbol, or -1 for a code the table does not have.
    int decoder(Bits& b) const {
        int code = 0, premier = 0, index = 0;
        for (int l = 1; l < 16; ++l) {
            code |= static_cast<int>(b.lire(1));
            if (code - nombre[l] < premier) return symboles[index + code - premier];
            index += nombre[l];
            premier = (premier + nombre[l]) << 1;
            code <<= 1;
        }
        return -1;
    }
};

constexpr std::uint16_t kBaseLongueur[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kBitsLongueur[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kBaseDistance[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kBitsDistance[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint64_t kExpansionMax = std::uint64_t{258} * 4;
constexpr std::uint8_t kOrdreLongueurs[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// One block's symbols into out, up to its end mark; false when damaged or
// when out would pass its size.
bool inflerBloc(Bits& b, const Code& litteraux, const Code& distances, std::vector<unsigned char>& out,
                std::size_t debut, std::size_t total) {
    for (;;) {
        const int s = litteraux.decoder(b);
        if (s < 0 || b.abime) return false;
        if (s == 256) return true;
        if (s < 256) {
            if (out.size() == total) return false;
            out.push_back(static_cast<unsigned char>(s));
            continue;
        }
        if (s > 285) return false;
        const std::size_t longueur = kBaseLongueur[s - 257] + b.lire(kBitsLongueur[s - 257]);
        const int d = distances.decoder(b);
        if (d < 0 || d > 29) return false;
        const std::size_t distance = kBaseDistance[d] + b.lire(kBitsDistance[d]);
        if (b.abime || distance > out.size() - debut || longueur > total - out.size()) return false;
        for (std::size_t k = 0; k < longueur; ++k) out.push_back(out[out.size() - distance]);
    }
}

// The pixels deflated (RFC 1951, without a header) appended to out.
bool infler(Bits& b, std::vector<unsigned char>& out, std::size_t total) {
    const std::size_t debut = out.size();
    Code litteraux, distances;
    std::uint8_t longueurs[288 + 32];
    for (bool dernier = false; !dernier;) {
        dernier = b.lire(1);
        const unsigned type = b.lire(2);
        if (type == 0) {
            b.reserve = 0;
            b.compte = 0;
            if (b.taille - b.i < 4) return false;
            const unsigned n = b.p[b.i] | b.p[b.i + 1] << 8, complement = b.p[b.i + 2] | b.p[b.i + 3] << 8;
            b.i += 4;
            if ((n ^ 0xFFFFu) != complement || b.taille - b.i < n || total - out.size() < n) return false;
            out.insert(out.end(), b.p + b.i, b.p + b.i + n);
            b.i += n;
            continue;
        }
        int nLitteraux = 288, nDistances = 30;
        if (type == 1) {
            for (int s = 0; s < 288; ++s) longueurs[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
            for (int s = 0; s < 30; ++s) longueurs[288 + s] = 5;
        } else if (type == 2) {
            nLitteraux = static_cast<int>(b.lire(5)) + 257;
            nDistances = static_cast<int>(b.lire(5)) + 1;
            const int nLongueurs = static_cast<int>(b.lire(4)) + 4;
            if (nLitteraux > 286 || nDistances > 30) return false;
            std::uint8_t lc[19] = {};
            for (int k = 0; k < nLongueurs; ++k) lc[kOrdreLongueurs[k]] = static_cast<std::uint8_t>(b.lire(3));
            Code codeLongueurs;
            codeLongueurs.construire(lc, 19);
            for (int k = 0; k < nLitteraux + nDistances;) {
                const int s = codeLongueurs.decoder(b);
                if (s < 0 || b.abime) return false;
                if (s < 16) {
                    longueurs[k++] = static_cast<std::uint8_t>(s);
                    continue;
                }
                if (s == 16 && k == 0) return false;
                const std::uint8_t repete = s == 16 ? longueurs[k - 1] : 0;
                const int fois = static_cast<int>(s == 16 ? 3 + b.lire(2) : s == 17 ? 3 + b.lire(3) : 11 + b.lire(7));
                if (k + fois > nLitteraux + nDistances) return false;
                for (int f = 0; f < fois; ++f) longueurs[k++] = repete;
            }
            // Moved up so that the distances' lengths follow the literals' as in the fixed code.
            for (int k = nDistances - 1; k >= 0; --k) longueurs[288 + k] = longueurs[nLitteraux + k];
            if (longueurs[256] == 0) return false;
        } else {
            return false;
        }
        litteraux.construire(longueurs, nLitteraux);
        distances.construire(longueurs + 288, nDistances);
        if (!inflerBloc(b, litteraux, distances, out, debut, total)) return false;
    }
    return !b.abime;
}

}  // namespace

std::vector<unsigned char> unpackPicture(const unsigned char* data, std::size_t size) {
    if (size < 30) return {};
    const std::uint32_t total = lire32(data + 2), debut = lire32(data + 10);
    if (data[0] != 'B' || data[1] != 'M' || debut < 30 || debut > size || total < debut) return {};
    // Deflate gives at most 258 bytes for two bits of code: a size beyond
    // that is refused before it is reserved (a header may claim 4 GiB).
    if (total - debut > std::uint64_t{size - debut} * kExpansionMax) return {};
    std::vector<unsigned char> bmp(data, data + debut);
    bmp.reserve(total);
    Bits bits{data + debut, size - debut};
    if (!infler(bits, bmp, total) || bmp.size() != total || bits.i != bits.taille) return {};
    return bmp;
}

}  // namespace platform
