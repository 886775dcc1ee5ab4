#pragma once
// Settings files through the system's profile functions. Internal to the backend.

#include "platform/profile.h"

namespace platform::win32 {

class Win32Profile final : public platform::Profile {
public:
    std::optional<std::string> readString(const std::string& file, const std::string& section,
                                          const std::string& key) override;
};

}  // namespace platform::win32
