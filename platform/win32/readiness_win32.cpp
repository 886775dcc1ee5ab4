#include "platform/win32/readiness_win32.h"

#include <ocidl.h>
#include <shellapi.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <netlistmgr.h>

#include <chrono>
#include <set>
#include <utility>
#include <vector>

#include "platform/win32/shell_win32.h"
#include "platform/win32/text.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

using Endpoint = std::pair<std::string, std::uint16_t>;

namespace {

// Sockets live in a DLL the launcher needs for this probe only: loaded at
// the first probe, on the program's thread (the pool's threads never load
// a DLL under a probe), from the system folder, so that the program's
// imports stay as they are.
struct Sockets {
    Sockets() {
        if (!dll) return;
        startup = get<decltype(startup)>("WSAStartup");
        cleanup = get<decltype(cleanup)>("WSACleanup");
        resolve = get<decltype(resolve)>("GetAddrInfoW");
        freeInfo = get<decltype(freeInfo)>("FreeAddrInfoW");
        open = get<decltype(open)>("socket");
        close = get<decltype(close)>("closesocket");
        control = get<decltype(control)>("ioctlsocket");
        connectTo = get<decltype(connectTo)>("connect");
        wait = get<decltype(wait)>("select");
        option = get<decltype(option)>("getsockopt");
        lastError = get<decltype(lastError)>("WSAGetLastError");
        WSADATA data{};
        started = startup && cleanup && resolve && freeInfo && open && close && control && connectTo && wait &&
                  option && lastError && startup(MAKEWORD(2, 2), &data) == 0;
    }
    ~Sockets() {
        if (started) cleanup();
        if (dll) FreeLibrary(dll);
    }
    Sockets(const Sockets&) = delete;
    Sockets& operator=(const Sockets&) = delete;

    template <class F>
    F get(const char* name) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
    }

    HMODULE dll = LoadLibraryExW(L"ws2_32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    bool started = false;
    int(WSAAPI* startup)(WORD, LPWSADATA) = nullptr;
    int(WSAAPI* cleanup)() = nullptr;
    INT(WSAAPI* resolve)(PCWSTR, PCWSTR, const ADDRINFOW*, PADDRINFOW*) = nullptr;
    VOID(WSAAPI* freeInfo)(PADDRINFOW) = nullptr;
    SOCKET(WSAAPI* open)(int, int, int) = nullptr;
    int(WSAAPI* close)(SOCKET) = nullptr;
    int(WSAAPI* control)(SOCKET, long, u_long*) = nullptr;
    int(WSAAPI* connectTo)(SOCKET, const sockaddr*, int) = nullptr;
    int(WSAAPI* wait)(int, fd_set*, fd_set*, fd_set*, const timeval*) = nullptr;
    int(WSAAPI* option)(SOCKET, int, int, char*, int*) = nullptr;
    int(WSAAPI* lastError)() = nullptr;
};

}  // namespace

struct Win32Readiness::Shared {
    SRWLOCK lock = SRWLOCK_INIT;
    std::map<std::string, bool> paths;
    std::set<std::string> pathsRunning;
    std::map<Endpoint, bool> hosts;
    std::set<Endpoint> hostsRunning;
    // forget() moves it on: a check begun before gives no answer after.
    std::uint64_t generation = 0;
    // Made by the program's thread before the first connection, then only read.
    std::unique_ptr<Sockets> sockets;
};

namespace {

class Lock {
public:
    explicit Lock(SRWLOCK& l) : l_(l) { AcquireSRWLockExclusive(&l_); }
    ~Lock() { ReleaseSRWLockExclusive(&l_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    SRWLOCK& l_;
};

struct Job {
    std::shared_ptr<Win32Readiness::Shared> shared;
    std::uint64_t generation = 0;
    std::string path;  // a path check, or
    Endpoint host;     // a connection
    int timeoutMs = 0;
};

// A drive alone ("E:") is the current folder of that drive, and a share's
// root answers only with its final backslash: both are asked as roots.
bool pathExists(const std::string& path) {
    std::wstring w = widen(path);
    if (w.empty()) return false;
    if (GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    if (w.back() == L'\\') return false;
    w += L'\\';
    return GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// FD_ISSET calls into ws2_32 by its import: the set is looked through here.
bool holds(const fd_set& set, SOCKET sock) {
    for (u_int i = 0; i < set.fd_count; ++i)
        if (set.fd_array[i] == sock) return true;
    return false;
}

// A connection that must be accepted within the time given: a socket that
// does not block, connect, then a wait for its outcome.
bool accepts(const Sockets& s, const std::string& host, std::uint16_t port, int timeoutMs) {
    if (!s.started) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool accepted = false;
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    PADDRINFOW found = nullptr;
    const std::wstring service = std::to_wstring(port);
    if (s.resolve(widen(host).c_str(), service.c_str(), &hints, &found) == 0) {
        for (PADDRINFOW a = found; a && !accepted; a = a->ai_next) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            const SOCKET sock = s.open(a->ai_family, a->ai_socktype, a->ai_protocol);
            if (sock == INVALID_SOCKET) continue;
            u_long nonBlocking = 1;
            if (s.control(sock, static_cast<long>(FIONBIO), &nonBlocking) == 0) {
                const int r = s.connectTo(sock, a->ai_addr, static_cast<int>(a->ai_addrlen));
                if (r == 0) {
                    accepted = true;
                } else if (s.lastError() == WSAEWOULDBLOCK) {
                    fd_set writable, failed;
                    FD_ZERO(&writable);
                    FD_ZERO(&failed);
                    FD_SET(sock, &writable);
                    FD_SET(sock, &failed);
                    const timeval tv{static_cast<long>(left.count() / 1000),
                                     static_cast<long>(left.count() % 1000) * 1000};
                    if (s.wait(0, nullptr, &writable, &failed, &tv) > 0 && holds(writable, sock)) {
                        int error = 0;
                        int size = sizeof(error);
                        accepted = s.option(sock, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                                   error == 0;
                    }
                }
            }
            s.close(sock);
        }
        s.freeInfo(found);
    }
    return accepted;
}

void CALLBACK runJob(PTP_CALLBACK_INSTANCE, void* context) {
    const std::unique_ptr<Job> job(static_cast<Job*>(context));
    const bool isPath = !job->path.empty();
    const bool answer = isPath ? pathExists(job->path)
                               : accepts(*job->shared->sockets, job->host.first, job->host.second, job->timeoutMs);
    Win32Readiness::Shared& s = *job->shared;
    const Lock lock(s.lock);
    if (isPath) {
        s.pathsRunning.erase(job->path);
        if (job->generation == s.generation) s.paths[job->path] = answer;
    } else {
        s.hostsRunning.erase(job->host);
        if (job->generation == s.generation) s.hosts[job->host] = answer;
    }
}

// The pool takes the job, or nothing runs and nothing is marked as running.
bool submit(std::unique_ptr<Job> job) {
    if (!TrySubmitThreadpoolCallback(runJob, job.get(), nullptr)) return false;
    job.release();
    return true;
}

// Told by Windows when the Internet comes or goes. The events arrive on the
// program's thread (it is a single-threaded apartment), or on one of COM's
// when it is not: the value is atomic either way.
class NetworkEvents final : public INetworkListManagerEvents {
public:
    explicit NetworkEvents(std::shared_ptr<std::atomic<int>> target) : target_(std::move(target)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(INetworkListManagerEvents))) {
            *out = static_cast<INetworkListManagerEvents*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long left = --refs_;
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE ConnectivityChanged(NLM_CONNECTIVITY c) override {
        *target_ = (c & (NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET)) != 0 ? 1 : 0;
        return S_OK;
    }

private:
    ~NetworkEvents() = default;
    std::atomic<long> refs_{1};
    std::shared_ptr<std::atomic<int>> target_;
};

}  // namespace

Win32Readiness::Win32Readiness()
    : shared_(std::make_shared<Shared>()), connectivity_(std::make_shared<std::atomic<int>>(-1)) {}

Win32Readiness::~Win32Readiness() { stopListening(); }

void Win32Readiness::askPath(const std::string& path) {
    auto job = std::make_unique<Job>();
    {
        const Lock lock(shared_->lock);
        if (shared_->pathsRunning.count(path)) return;
        shared_->pathsRunning.insert(path);
        job->generation = shared_->generation;
    }
    job->shared = shared_;
    job->path = path;
    if (submit(std::move(job))) return;
    const Lock lock(shared_->lock);
    shared_->pathsRunning.erase(path);
}

std::optional<bool> Win32Readiness::pathAnswer(const std::string& path) {
    const Lock lock(shared_->lock);
    const auto it = shared_->paths.find(path);
    if (it == shared_->paths.end()) return std::nullopt;
    return it->second;
}

void Win32Readiness::askTcp(const std::string& host, std::uint16_t port, int timeoutMs) {
    const Endpoint e{host, port};
    if (!shared_->sockets) shared_->sockets = std::make_unique<Sockets>();
    auto job = std::make_unique<Job>();
    {
        const Lock lock(shared_->lock);
        if (shared_->hostsRunning.count(e)) return;
        shared_->hostsRunning.insert(e);
        job->generation = shared_->generation;
    }
    job->shared = shared_;
    job->host = e;
    job->timeoutMs = timeoutMs;
    if (submit(std::move(job))) return;
    const Lock lock(shared_->lock);
    shared_->hostsRunning.erase(e);
}

std::optional<bool> Win32Readiness::tcpAnswer(const std::string& host, std::uint16_t port) {
    const Lock lock(shared_->lock);
    const auto it = shared_->hosts.find({host, port});
    if (it == shared_->hosts.end()) return std::nullopt;
    return it->second;
}

void Win32Readiness::listen() {
    if (listened_) return;
    listened_ = true;
    enterComApartment();
    if (FAILED(CoCreateInstance(CLSID_NetworkListManager, nullptr, CLSCTX_ALL, __uuidof(INetworkListManager),
                                reinterpret_cast<void**>(&network_))))
        network_ = nullptr;
    if (!network_) return;
    IConnectionPointContainer* container = nullptr;
    if (SUCCEEDED(
            network_->QueryInterface(__uuidof(IConnectionPointContainer), reinterpret_cast<void**>(&container)))) {
        if (FAILED(container->FindConnectionPoint(__uuidof(INetworkListManagerEvents), &point_))) point_ = nullptr;
        container->Release();
    }
    if (point_) {
        auto* sink = new NetworkEvents(connectivity_);
        if (FAILED(point_->Advise(sink, &cookie_))) {
            point_->Release();
            point_ = nullptr;
        }
        sink->Release();  // the connection point holds it while advised
    }
}

void Win32Readiness::stopListening() {
    if (point_) {
        point_->Unadvise(cookie_);
        point_->Release();
        point_ = nullptr;
    }
    if (network_) {
        network_->Release();
        network_ = nullptr;
    }
    listened_ = false;
    *connectivity_ = -1;
}

// The last event's answer once one came; until then, and where no event
// comes, the state asked for (a call within the process, cheap).
std::optional<bool> Win32Readiness::internet() {
    listen();
    if (!network_) return std::nullopt;
    const int known = *connectivity_;
    if (known >= 0 && point_) return known == 1;
    NLM_CONNECTIVITY c{};
    if (FAILED(network_->GetConnectivity(&c))) return std::nullopt;
    const bool reachable = (c & (NLM_CONNECTIVITY_IPV4_INTERNET | NLM_CONNECTIVITY_IPV6_INTERNET)) != 0;
    if (point_) *connectivity_ = reachable ? 1 : 0;
    return reachable;
}

std::optional<std::int64_t> Win32Readiness::idleMs() {
    LASTINPUTINFO info{sizeof(info), 0};
    if (!GetLastInputInfo(&info)) return std::nullopt;
    // Both in the 32-bit tick count: the difference is right across its wrap.
    return static_cast<std::int64_t>(static_cast<DWORD>(GetTickCount() - info.dwTime));
}

platform::UserState Win32Readiness::userState() {
    QUERY_USER_NOTIFICATION_STATE state{};
    if (FAILED(SHQueryUserNotificationState(&state))) return platform::UserState::Unknown;
    switch (state) {
        case QUNS_BUSY:
        case QUNS_RUNNING_D3D_FULL_SCREEN:
        case QUNS_PRESENTATION_MODE:
        case QUNS_QUIET_TIME:
            return platform::UserState::Busy;
        default:
            return platform::UserState::Free;
    }
}

namespace {
struct WindowSearch {
    DWORD processId;
    bool found;
};
BOOL CALLBACK findVisibleWindow(HWND hwnd, LPARAM context) {
    auto& search = *reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    if (owner == search.processId && IsWindowVisible(hwnd) && !GetWindow(hwnd, GW_OWNER)) {
        search.found = true;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

void Win32Readiness::watch(std::uint32_t processId) {
    if (processes_.count(processId)) return;
    UniqueHandle<HANDLE, traits::Kernel> h(
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (h) processes_.emplace(processId, std::move(h));
}

platform::ProcessState Win32Readiness::processState(std::uint32_t processId) {
    const auto it = processes_.find(processId);
    if (it == processes_.end()) return platform::ProcessState::Unknown;
    HANDLE h = it->second.get();
    if (WaitForSingleObject(h, 0) == WAIT_OBJECT_0) return platform::ProcessState::Ended;
    // A program with windows says when it first waits for input; a console
    // program or one without a message queue makes the call fail at once:
    // a visible top-level window of its own then says it.
    const DWORD idle = WaitForInputIdle(h, 0);
    if (idle == 0) return platform::ProcessState::ShowsWindow;
    WindowSearch search{processId, false};
    EnumWindows(findVisibleWindow, reinterpret_cast<LPARAM>(&search));
    return search.found ? platform::ProcessState::ShowsWindow : platform::ProcessState::Starting;
}

platform::Readiness& Win32Platform::readiness() {
    if (!readiness_) readiness_ = std::make_unique<Win32Readiness>();
    return *readiness_;
}

void Win32Readiness::forget() {
    {
        const Lock lock(shared_->lock);
        ++shared_->generation;
        shared_->paths.clear();
        shared_->hosts.clear();
    }
    stopListening();
}

}  // namespace platform::win32
