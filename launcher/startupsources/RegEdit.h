#pragma once
// Registry keys addressed by a full key path that begins with a root-key name
// ("HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\run"):
// listing a key's value names and deleting one. Stateless: every call opens
// the key it needs and closes it before it returns.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace startivella::RegEdit {

// The root key's handle, 0 when the path begins with no known root-key name.
// Only the start of the path is compared, without regard to case.
std::uint32_t GetRootKey(std::string_view keyPath);

// The path below the root, upper-cased: from the character after the one
// that follows the root-key name. Empty for a handle outside the four roots.
std::string GetSubKey(std::uint32_t root, std::string_view keyPath);

// The key's value names in the registry's order, exactly as the registry
// holds them ("Outil" and "Outil " are two values, each read and deleted by
// its own name); the default value, when it holds data, as an empty name. A key that does
// not exist or cannot be opened gives the empty list. The listing ends when
// the registry says there is nothing more, or after kEchecsDeSuite failures in
// a row (a key deleted meanwhile fails forever), those failures left out.
inline constexpr int kEchecsDeSuite = 8;
std::vector<std::string> EnumValues(platform::Registry& registry, const std::string& keyPath,
                                    platform::RegView view = platform::RegView::Native);

// Whether the key holds a value of exactly that name, blanks and all (case
// aside, as the registry compares names). A key that cannot be opened holds none.
bool ValueExists(platform::Registry& registry, const std::string& keyPath, const std::string& name,
                 platform::RegView view = platform::RegView::Native);

// Deletes one value; the registry's result (kRegSuccess when the value is gone).
std::int32_t DeleteValue(platform::Registry& registry, const std::string& keyPath, const std::string& name,
                         platform::RegView view = platform::RegView::Native);

}  // namespace startivella::RegEdit
