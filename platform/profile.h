#pragma once
// Settings files in the system's profile format ("updater.ini": [section],
// key=value lines), read with the system's own profile functions.

#include <optional>
#include <string>

namespace platform {

class Profile {
public:
    virtual ~Profile() = default;
    // The key's value, blanks around it removed; nullopt when the file, the
    // section or the key is missing.
    virtual std::optional<std::string> readString(const std::string& file, const std::string& section,
                                                  const std::string& key) = 0;
};

}  // namespace platform
