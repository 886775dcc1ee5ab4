#include "platform/trace.h"

#include <charconv>

namespace platform {

namespace {

void ajouter(std::string& out, std::string_view text) {
    for (char c : text) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
}

// One field as printf's "%0*d" writes it, the sign within the width: the
// programs carry no printf of their own for this one line.
void champ(std::string& out, int valeur, int largeur) {
    char buf[16];
    const char* fin = std::to_chars(buf, buf + sizeof buf, valeur).ptr;
    const char* chiffres = buf;
    if (valeur < 0) {
        out += '-';
        ++chiffres;
        --largeur;
    }
    for (auto n = fin - chiffres; n < largeur; ++n) out += '0';
    out.append(chiffres, fin);
}

}  // namespace

std::string traceLine(std::string_view program, std::string_view area, std::string_view text) {
    std::string out = "Startivella ";
    ajouter(out, program);
    out += " [";
    ajouter(out, area);
    out += "] ";
    ajouter(out, text);
    return out;
}

std::string traceFileLine(const LocalDateTime& at, std::string_view line) {
    std::string out;
    champ(out, at.year, 4);
    out += '-';
    champ(out, at.month, 2);
    out += '-';
    champ(out, at.day, 2);
    out += ' ';
    champ(out, at.hour, 2);
    out += ':';
    champ(out, at.minute, 2);
    out += ':';
    champ(out, at.second, 2);
    out += ' ';
    out += line;
    out += "\r\n";
    return out;
}

}  // namespace platform
