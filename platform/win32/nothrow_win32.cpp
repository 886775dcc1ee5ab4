// The programs are built without exceptions, yet the standard library's
// containers and strings still name its throw helpers, and those pull in the
// exception machinery, the old string and stdexcept. Nothing here throws: a
// failure the library would throw for (a length past max_size, an index past
// the end, memory exhausted) is a fault of the program, so it ends at once.
#include <bits/functexcept.h>

#include <cstdlib>
#include <new>

#include "platform/win32/trace_win32.h"

namespace std {

void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() {
    platform::win32::traceOutOfMemory();
    std::abort();
}
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
void __throw_ios_failure(const char*) { std::abort(); }
void __throw_ios_failure(const char*, int) { std::abort(); }
void __throw_system_error(int) { std::abort(); }
void __throw_future_error(int) { std::abort(); }
void __throw_bad_function_call() { std::abort(); }

}  // namespace std

// The library's own allocation throws bad_alloc, which pulls the same
// machinery back in: memory exhausted ends the program here as well.
void* operator new(std::size_t taille) {
    if (void* p = std::malloc(taille ? taille : 1)) return p;
    platform::win32::traceOutOfMemory();
    std::abort();
}
void* operator new[](std::size_t taille) { return operator new(taille); }
// The form that answers null instead (a stable sort asks for its buffer so):
// the library's own catches the bad_alloc, and the catch is the machinery.
void* operator new(std::size_t taille, const std::nothrow_t&) noexcept { return std::malloc(taille ? taille : 1); }
void* operator new[](std::size_t taille, const std::nothrow_t&) noexcept { return std::malloc(taille ? taille : 1); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
