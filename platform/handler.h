#pragma once
// What a window, a control or a timer calls back: a callable held by value,
// as std::function holds it, at a fraction of its code. A handler of the
// programs captures `this`, or a pointer or two: held in place, copied as
// bytes, with one small call routine per callable and nothing to manage.
// Anything larger or with a destructor of its own (a test's lambda holding a
// string) goes to the heap, and only such a callable pays for copying and
// freeing it.

#include <new>
#include <type_traits>
#include <utility>

namespace platform {

template <class Signature>
class Handler;

template <class R, class... Args>
class Handler<R(Args...)> {
public:
    Handler() = default;
    Handler(std::nullptr_t) {}  // NOLINT(google-explicit-constructor): `h = nullptr` clears, as with std::function

    template <class Fn>
    requires(!std::is_same_v<Fn, Handler> && std::is_invocable_r_v<R, Fn&, Args...>)
        Handler(Fn f) {  // NOLINT(google-explicit-constructor): assigned from lambdas
        if constexpr (kInPlace<Fn>) {
            ::new (static_cast<void*>(store_.bytes)) Fn(std::move(f));
            call_ = [](const Store& s, Args... args) -> R {
                return (*std::launder(reinterpret_cast<Fn*>(const_cast<unsigned char*>(s.bytes))))(
                    std::forward<Args>(args)...);
            };
        } else {
            store_.heap = new Fn(std::move(f));
            call_ = [](const Store& s, Args... args) -> R {
                return (*static_cast<Fn*>(s.heap))(std::forward<Args>(args)...);
            };
            manage_ = [](Store& to, const Store* from) {
                if (from)
                    to.heap = new Fn(*static_cast<const Fn*>(from->heap));
                else
                    delete static_cast<Fn*>(to.heap);
            };
        }
    }

    Handler(const Handler& other) : call_(other.call_), manage_(other.manage_) {
        if (manage_)
            manage_(store_, &other.store_);
        else
            store_ = other.store_;
    }
    Handler(Handler&& other) noexcept : store_(other.store_), call_(other.call_), manage_(other.manage_) {
        other.call_ = nullptr;
        other.manage_ = nullptr;
    }
    Handler& operator=(Handler other) noexcept {
        std::swap(store_, other.store_);
        std::swap(call_, other.call_);
        std::swap(manage_, other.manage_);
        return *this;
    }
    ~Handler() {
        if (manage_) manage_(store_, nullptr);
    }

    explicit operator bool() const { return call_ != nullptr; }
    R operator()(Args... args) const { return call_(store_, std::forward<Args>(args)...); }

private:
    union Store {
        void* heap;
        alignas(void*) unsigned char bytes[2 * sizeof(void*)];
    };
    template <class Fn>
    static constexpr bool kInPlace =
        sizeof(Fn) <= sizeof(Store) &&
        alignof(Fn) <= alignof(Store) && std::is_trivially_copyable_v<Fn>&& std::is_trivially_destructible_v<Fn>;

    Store store_{};
    R (*call_)(const Store&, Args...) = nullptr;
    // Null while the callable is held in place; else copies it (from set) or frees it.
    void (*manage_)(Store& to, const Store* from) = nullptr;
};

}  // namespace platform
