#pragma once
// Files, folders and the system's 8-bit code page. Internal to the backend.

#include <string>

#include "platform/files.h"

namespace platform::win32 {

// The user's own folder of the programs (under the local application data),
// made when missing; empty when the system gives none.
std::wstring userFolderPath();

class Win32Files final : public platform::Files {
public:
    std::optional<std::string> read(const std::string& path) override;
    bool writeReplace(const std::string& path, std::string_view bytes) override;
    bool append(const std::string& path, std::string_view bytes) override;
    bool createFolder(const std::string& path) override;
    bool exists(const std::string& path) override;
    bool remove(const std::string& path) override;
    std::vector<DirEntry> list(const std::string& folder, unsigned attributeMask) override;
    std::optional<std::string> toAnsi(std::string_view utf8) const override;
    std::string fromAnsi(std::string_view ansi) const override;
    std::optional<std::string> fromAnsiStrict(std::string_view ansi) const override;
    std::string fromWindows1252(std::string_view bytes) const override;
    FileError lastError() const override { return lastError_; }
    std::string tempFolder() override;
    std::string userFolder() override;
    std::string sha256(std::string_view bytes) const override;

private:
    // Keeps the system's code and description of the failure under way.
    bool fail(unsigned long code);
    FileError lastError_;
};

}  // namespace platform::win32
