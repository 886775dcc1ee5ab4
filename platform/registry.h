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
//
// Every call that can fail hands back its own result code: nothing is kept
// between calls for a caller to ask about afterwards.

#include <cstdint>
#include <memory>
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

// A value as the registry holds it: its type and its bytes, unchanged (an
// expandable string not expanded, a string with its terminating zeros as
// stored, UTF-16 as Windows keeps it).
inline constexpr std::uint32_t kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4, kRegMultiSz = 7,
                               kRegQword = 11;
struct RegRawValue {
    std::uint32_t type = 0;
    std::string bytes;
    friend bool operator==(const RegRawValue&, const RegRawValue&) = default;
};

// The outcome of a call that gives nothing but its result code.
struct RegStatus {
    std::int32_t code = kRegSuccess;
    bool ok() const { return code == kRegSuccess; }
};

// The outcome of a call that gives something: its result code, and what it
// gives (meaningful only when the code is kRegSuccess).
template <class T>
struct RegResult {
    std::int32_t code = kRegSuccess;
    T value{};
    bool ok() const { return code == kRegSuccess; }
};

// An opened key. It closes itself when it goes, so that no way out of a
// caller leaves it open; it cannot be copied, only handed on.
class RegKey {
public:
    RegKey() = default;
    virtual ~RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    // The name of the value at index; kRegNoMoreItems past the last one.
    [[nodiscard]] virtual RegResult<std::string> enumValue(std::uint32_t index) = 0;
    virtual RegStatus deleteValue(const std::string& name) = 0;
};

class Registry {
public:
    virtual ~Registry() = default;

    // The value's data as text (numbers in decimal, an expandable string
    // expanded); nullopt when the key or the value does not exist, cannot be
    // read, or holds no text nor number (bytes, a list of strings).
    [[nodiscard]] virtual std::optional<std::string> regRead(const std::string& valuePath,
                                                             RegView view = RegView::Native) = 0;
    // The data of a string value (REG_SZ; REG_EXPAND_SZ expanded);
    // kRegUnsupportedType when the value holds anything else (a number,
    // bytes, a list of strings); otherwise the failure's code
    // (kRegFileNotFound for a key or a value that does not exist).
    [[nodiscard]] virtual RegResult<std::string> regReadString(const std::string& valuePath, RegView view) = 0;
    // Stores a string value ("REG_SZ"), creating the key when missing; the
    // code says why it could not be written (no right to write there, among
    // others).
    virtual RegStatus regWrite(const std::string& valuePath, const std::string& data, const std::string& type) = 0;

    // A value's type and bytes exactly as stored, of any type; the failure's
    // code otherwise (kRegFileNotFound for a key or a value that does not exist).
    [[nodiscard]] virtual RegResult<RegRawValue> regReadRaw(const std::string& valuePath, RegView view) = 0;
    // Stores the type and bytes exactly, creating the key when missing; the
    // code says why it could not be written.
    virtual RegStatus regWriteRaw(const std::string& valuePath, RegView view, const RegRawValue& value) = 0;
    // The same two for a value named apart from its key (a full key path): a
    // value's name may hold backslashes, which a value path cannot tell from
    // the key's own.
    [[nodiscard]] virtual RegResult<RegRawValue> regReadRawIn(const std::string& keyPath, const std::string& name,
                                                              RegView view) = 0;
    virtual RegStatus regWriteRawIn(const std::string& keyPath, const std::string& name, RegView view,
                                    const RegRawValue& value) = 0;

    // The key, opened to list its values and delete them (to list them
    // only, where changing it is not allowed); no key unless the code is
    // kRegSuccess.
    [[nodiscard]] virtual RegResult<std::unique_ptr<RegKey>> openKey(std::uint32_t root, const std::string& subKey,
                                                                     RegView view) = 0;

    // The system's own description of a result code, in the user's language.
    virtual std::string describe(std::int32_t code) const = 0;
};

}  // namespace platform
