#include "platform/ui.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

// A control or timer that a window's definition does not declare is a
// programming error: stop at once rather than run on with a null reference.
void Form::missing(const std::string& name) {
    std::fprintf(stderr, "no control or timer named %s\n", name.c_str());
    std::abort();
}

}  // namespace platform
