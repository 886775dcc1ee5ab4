#pragma once
// The registry: single values by value path, and keys by root handle with the
// system's result codes. Internal to the backend.

#include "platform/registry.h"

namespace platform::win32 {

class Win32Registry final : public platform::Registry {
public:
    std::optional<std::string> regRead(const std::string& valuePath, RegView view = RegView::Native) override;
    std::int32_t regReadString(const std::string& valuePath, RegView view, std::string& text) override;
    bool regWrite(const std::string& valuePath, const std::string& data, const std::string& type) override;
    std::int32_t openKey(std::uint32_t root, const std::string& subKey, RegView view, RegKey& key) override;
    std::int32_t enumValue(RegKey key, std::uint32_t index, std::string& name) override;
    std::int32_t deleteValue(RegKey key, const std::string& name) override;
    void closeKey(RegKey key) override;
    std::int32_t lastResult() const override { return lastResult_; }
    std::string describe(std::int32_t code) const override;

private:
    std::int32_t lastResult_ = 0;
};

}  // namespace platform::win32
