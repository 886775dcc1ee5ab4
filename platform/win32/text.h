#pragma once
// UTF-8 inside, UTF-16 at the Win32 call.

#include <string>
#include <string_view>

namespace platform::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
// Lone CR or LF become CRLF: the static and tool-tip controls break lines only on CRLF.
std::string crlf(std::string_view text);

}  // namespace platform::win32
