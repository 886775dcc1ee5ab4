#pragma once
// The registry, in the two ways the launcher uses it.
//
// Single values by value path, as the script host's shell object addresses
// them: a root-key name written out in full ("HKEY_LOCAL_MACHINE", ...), the
// key path and the value name, joined by backslashes; a final backslash
// names the key's default value. Names compare without regard to case.
//
// Keys by root handle and sub-key, as the system's registry functions take
// them, with the system's result codes, so that the logic's loops and
// decisions are the same whatever stands behind them.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The predefined root keys.
inline constexpr std::uint32_t kHkeyClassesRoot = 0x80000000, kHkeyCurrentUser = 0x80000001,
                               kHkeyLocalMachine = 0x80000002, kHkeyUsers = 0x80000003;

// Result codes of the system's registry functions.
inline constexpr std::int32_t kRegSuccess = 0, kRegFileNotFound = 2, kRegAccessDenied = 5, kRegMoreData = 234,
                              kRegNoMoreItems = 259, kRegKeyDeleted = 1018, kRegUnsupportedType = 1630;

// Which registry a 64-bit system shows: its own (64-bit programs), or the
// one that 32-bit programs see, where their all-users keys live under
// WOW6432Node. Windows starts the Run values of both at log-on.
enum class RegView { Native, Wow32 };

using RegKey = std::uintptr_t;

class Registry {
public:
    virtual ~Registry() = default;

    // The value's data as text (numbers in decimal, an expandable string
    // expanded); nullopt when the key or the value does not exist, cannot be
    // read, or holds no text nor number (bytes, a list of strings).
    virtual std::optional<std::string> regRead(const std::string& valuePath, RegView view = RegView::Native) = 0;
    // The data of a string value (REG_SZ; REG_EXPAND_SZ expanded) into text,
    // and kRegSuccess; kRegUnsupportedType when the value holds anything else
    // (a number, bytes, a list of strings), text then untouched; otherwise the
    // failure's code (kRegFileNotFound for a key or a value that does not exist).
    virtual std::int32_t regReadString(const std::string& valuePath, RegView view, std::string& text) = 0;
    // Stores a string value ("REG_SZ"), creating the key when missing; false
    // when it cannot be written (no right to write there, among others),
    // lastResult() then saying why.
    virtual bool regWrite(const std::string& valuePath, const std::string& data, const std::string& type) = 0;

    virtual std::int32_t openKey(std::uint32_t root, const std::string& subKey, RegView view, RegKey& key) = 0;
    // The name of the value at index; kRegNoMoreItems past the last one.
    virtual std::int32_t enumValue(RegKey key, std::uint32_t index, std::string& name) = 0;
    virtual std::int32_t deleteValue(RegKey key, const std::string& name) = 0;
    virtual void closeKey(RegKey key) = 0;

    // The result code of the last call that failed, and the system's own
    // description of a code, in the user's language.
    virtual std::int32_t lastResult() const = 0;
    virtual std::string describe(std::int32_t code) const = 0;
};

}  // namespace platform
