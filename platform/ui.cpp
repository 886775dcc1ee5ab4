#include "platform/ui.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

// A control or timer that a window's definition does not declare is a
// programming error: stop at once rather than run on with a null reference.
void Form::missing(std::string_view name) {
    // Plain puts, not printf: the printf engine alone would add 10 KiB to the programs.
    std::fputs("no control or timer named ", stderr);
    std::fwrite(name.data(), 1, name.size(), stderr);
    std::fputs("\n", stderr);
    std::abort();
}

}  // namespace platform
