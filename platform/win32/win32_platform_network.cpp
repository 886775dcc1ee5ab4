// The platform with the web and the process list: in a file of its own, so
// that a program built without them never links them. The program that uses
// them (the updater) never reads nor writes the registry, never reads the
// machine's counters and shows neither list box nor canvas: it links none of
// their code.
#include "platform/win32/processes_win32.h"
#include "platform/win32/web_win32.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

namespace {

// Every call fails as if access were denied.
struct NoRegistry final : platform::Registry {
    std::optional<std::string> regRead(const std::string&, RegView) override { return std::nullopt; }
    RegResult<std::string> regReadString(const std::string&, RegView) override { return {kRegAccessDenied}; }
    RegStatus regWrite(const std::string&, const std::string&, const std::string&) override {
        return {kRegAccessDenied};
    }
    RegResult<RegRawValue> regReadRaw(const std::string&, RegView) override { return {kRegAccessDenied}; }
    RegStatus regWriteRaw(const std::string&, RegView, const RegRawValue&) override { return {kRegAccessDenied}; }
    RegResult<RegRawValue> regReadRawIn(const std::string&, const std::string&, RegView) override {
        return {kRegAccessDenied};
    }
    RegStatus regWriteRawIn(const std::string&, const std::string&, RegView, const RegRawValue&) override {
        return {kRegAccessDenied};
    }
    RegResult<std::unique_ptr<RegKey>> openKey(std::uint32_t, const std::string&, RegView) override {
        return {kRegAccessDenied};
    }
    std::string describe(std::int32_t) const override { return {}; }
};

// The system cannot say.
struct NoMachine final : platform::Machine {
    std::optional<BusyTimes> processorTimes() override { return std::nullopt; }
    std::optional<BusyTimes> diskTimes() override { return std::nullopt; }
    std::optional<std::int64_t> sinceLogon() override { return std::nullopt; }
};

}  // namespace

Win32Platform::Win32Platform()
    : Win32Platform(L"Local\\Startivella.Updater", {}, std::make_unique<NoRegistry>(), std::make_unique<NoMachine>(),
                    std::make_unique<Win32Web>(), std::make_unique<Win32Processes>()) {}

}  // namespace platform::win32
