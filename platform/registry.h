#pragma once
// The registry, addressed as the script host's shell object does it: a value
// path is a root-key name written out in full ("HKEY_LOCAL_MACHINE", ...), the
// key path and the value name, joined by backslashes; a final backslash names
// the key's default value. Names compare without regard to case.

#include <optional>
#include <string>

namespace platform {

class Registry {
public:
    virtual ~Registry() = default;
    // The value's data as text (numbers in decimal); nullopt when the key or
    // the value does not exist or cannot be read.
    virtual std::optional<std::string> regRead(const std::string& valuePath) = 0;
    // Stores a string value ("REG_SZ"), creating the key when missing; false
    // when it cannot be written (no right to write there, among others).
    virtual bool regWrite(const std::string& valuePath, const std::string& data, const std::string& type) = 0;
};

}  // namespace platform
