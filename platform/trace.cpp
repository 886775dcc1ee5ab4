#include "platform/trace.h"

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
    std::string out = dateTimeText(at);
    out += ' ';
    out += line;
    out += "\r\n";
    return out;
}

}  // namespace platform
