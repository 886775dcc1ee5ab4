#include "platform/trace.h"

#include <cstdio>

namespace platform {

namespace {

void ajouter(std::string& out, std::string_view text) {
    for (char c : text) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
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
    char quand[80];
    std::snprintf(quand, sizeof quand, "%04d-%02d-%02d %02d:%02d:%02d ", at.year, at.month, at.day, at.hour,
                  at.minute, at.second);
    return std::string(quand) + std::string(line) + "\r\n";
}

}  // namespace platform
