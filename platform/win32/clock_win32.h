#pragma once
// The clock. Internal to the backend.

#include "platform/clock.h"

namespace platform::win32 {

class Win32Clock final : public platform::Clock {
public:
    Win32Clock();
    double now() const override;
    void sleep(int ms) override;
    LocalDateTime localNow() const override;

private:
    double frequency_ = 0;
};

}  // namespace platform::win32
