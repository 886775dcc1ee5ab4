#pragma once
// Single registry values addressed by value path. Internal to the backend.

#include "platform/registry.h"

namespace platform::win32 {

class Win32Registry final : public platform::Registry {
public:
    std::optional<std::string> regRead(const std::string& valuePath) override;
    bool regWrite(const std::string& valuePath, const std::string& data, const std::string& type) override;
};

}  // namespace platform::win32
