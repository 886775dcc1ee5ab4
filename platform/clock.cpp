/*
 * Builds the date and time text field by field, each number zero-padded to its width, with the
 * caller's separators in between.
 */
#include "platform/clock.h"

#include <charconv>

namespace platform {

namespace {

// One field as printf's "%0*d" writes it, the sign within the width.
void champ(std::string& out, int valeur, int largeur) {
    char buf[16];
    const char* fin = std::to_chars(buf, buf + sizeof buf, valeur).ptr;
    const char* chiffres = buf;
    if (valeur < 0) {
        out += '-';
        ++chiffres;
        --largeur;
    }
    // 7 at width 2 gives "07" and -5 at width 4 gives "-005"; a number wider than its field is
    // written whole.
    for (auto n = fin - chiffres; n < largeur; ++n) out += '0';
    out.append(chiffres, fin);
}

}  // namespace

std::string dateTimeText(const LocalDateTime& at, char dateSep, char middle, char timeSep) {
    std::string out;
    out.reserve(20);
    champ(out, at.year, 4);
    out += dateSep;
    champ(out, at.month, 2);
    out += dateSep;
    champ(out, at.day, 2);
    out += middle;
    champ(out, at.hour, 2);
    out += timeSep;
    champ(out, at.minute, 2);
    out += timeSep;
    champ(out, at.second, 2);
    return out;
}

}  // namespace platform
