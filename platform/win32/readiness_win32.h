#pragma once
// The probes on the real system. Internal to the backend.
//
// A path or a host is checked on the system's thread pool: a share that does
// not answer blocks a pool thread, never the program. The answers go into a
// table under a lock that the pool holds only to write one answer, and that
// the calls of the program's thread read: nothing of the program runs on the
// pool. The network's state and the user's come from calls that return at
// once, on the program's thread.

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "platform/readiness.h"
#include "platform/win32/handles.h"

struct INetworkListManager;
struct IConnectionPoint;

namespace platform::win32 {

class Win32Readiness final : public platform::Readiness {
public:
    Win32Readiness();
    ~Win32Readiness() override;
    Win32Readiness(const Win32Readiness&) = delete;
    Win32Readiness& operator=(const Win32Readiness&) = delete;

    void askPath(const std::string& path) override;
    std::optional<bool> pathAnswer(const std::string& path) override;
    void askTcp(const std::string& host, std::uint16_t port, int timeoutMs) override;
    std::optional<bool> tcpAnswer(const std::string& host, std::uint16_t port) override;
    std::optional<bool> internet() override;
    std::optional<std::int64_t> idleMs() override;
    platform::UserState userState() override;
    void watch(std::uint32_t processId) override;
    platform::ProcessState processState(std::uint32_t processId) override;
    void forget() override;

    struct Shared;  // what the pool's threads share with the program's

private:
    void listen();  // the network's change events, once asked for
    void stopListening();

    std::shared_ptr<Shared> shared_;
    std::map<std::uint32_t, UniqueHandle<HANDLE, traits::Kernel>> processes_;
    INetworkListManager* network_ = nullptr;
    IConnectionPoint* point_ = nullptr;
    DWORD cookie_ = 0;
    bool listened_ = false;
    // -1 unknown; else whether the Internet is reachable, as the last event said.
    std::shared_ptr<std::atomic<int>> connectivity_;
};

}  // namespace platform::win32
