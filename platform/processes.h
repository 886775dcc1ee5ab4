#pragma once
// Processes: finding running programs by executable name and ending them. Used by the updater.

#include <string>
#include <vector>

namespace platform {

class Processes {
public:
    virtual ~Processes() = default;
};

}  // namespace platform
