#pragma once
// The web: loading a page's HTML and downloading a file. Used by the updater.

#include <optional>
#include <string>

namespace platform {

class Web {
public:
    virtual ~Web() = default;
};

}  // namespace platform
