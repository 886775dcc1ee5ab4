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

void appendTraceLine(TraceFiles& files, const std::string& folder, std::string_view fileLine) {
    const std::string path = folder + "\\" + kTraceFileName;
    // The launcher and the updater share the file: at worst both move it
    // at once, and the old copy is the shorter one.
    const auto size = files.size(path);
    if (size && *size > 0 && *size + fileLine.size() > kTraceFileMax)
        files.replace(path, folder + "\\" + kTraceOldFileName);
    files.append(path, fileLine);
}

}  // namespace platform
