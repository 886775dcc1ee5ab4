#pragma once
// The registry: single values by value path, and keys by root handle with the
// system's result codes. Internal to the backend.

#include "platform/registry.h"

namespace platform::win32 {

class Win32Registry final : public platform::Registry {
public:
    std::optional<std::string> regRead(const std::string& valuePath, RegView view = RegView::Native) override;
    RegResult<std::string> regReadString(const std::string& valuePath, RegView view) override;
    RegStatus regWrite(const std::string& valuePath, const std::string& data, const std::string& type) override;
    RegResult<RegRawValue> regReadRaw(const std::string& valuePath, RegView view) override;
    RegStatus regWriteRaw(const std::string& valuePath, RegView view, const RegRawValue& value) override;
    RegResult<RegRawValue> regReadRawIn(const std::string& keyPath, const std::string& name, RegView view) override;
    RegStatus regWriteRawIn(const std::string& keyPath, const std::string& name, RegView view,
                            const RegRawValue& value) override;
    RegResult<std::unique_ptr<RegKey>> openKey(std::uint32_t root, const std::string& subKey, RegView view) override;
    std::string describe(std::int32_t code) const override;
};

}  // namespace platform::win32
