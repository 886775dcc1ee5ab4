// Pages and downloads over WinHTTP, each on a thread of its own.
#include "platform/win32/web_win32.h"

#include <windows.h>
#include <winhttp.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "platform/win32/trace_win32.h"
#include "platform/win32/trust_win32.h"

namespace platform::win32 {

namespace {

constexpr UINT kMsgJobDone = WM_APP + 0x60;

class Operation;

// Input and output belong to the worker until the job is posted back; owner
// is read and written on the user-interface thread only.
struct Job {
    std::function<void()> work;
    std::function<void()> report;
    Operation* owner = nullptr;
};

class Operation final : public WebOperation {
public:
    explicit Operation(Job* job) : job_(job) {}
    ~Operation() override {
        if (job_) job_->owner = nullptr;  // abandoned: the job is freed when it comes back
    }
    void finished() { job_ = nullptr; }

private:
    Job* job_;
};

void deliver(Job* raw) {
    const std::unique_ptr<Job> job(raw);
    std::function<void()> report;
    if (job->owner) {
        job->owner->finished();
        report = std::move(job->report);
    }
    if (report) report();
}

// Reports come as messages of no window, so that a run that shows nothing
// makes none. The system's modal loops (a message box's, a menu's) drop
// such a message, but hand it to the thread's message filters first, as
// the program's own loops do: this filter takes the reports in all of them.
LRESULT CALLBACK jobFilter(int code, WPARAM wp, LPARAM lp) {
    auto* msg = reinterpret_cast<MSG*>(lp);
    if (code >= 0 && msg && !msg->hwnd && msg->message == kMsgJobDone) {
        deliver(reinterpret_cast<Job*>(msg->lParam));
        return 1;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// The user-interface thread, with its queue and its filter: set on the first job.
DWORD jobThreadTarget() {
    static const DWORD target = [] {
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // makes the thread's queue
        SetWindowsHookExW(WH_MSGFILTER, jobFilter, nullptr, GetCurrentThreadId());
        return GetCurrentThreadId();
    }();
    return target;
}

DWORD WINAPI jobThread(void* param) {
    Job* job = static_cast<Job*>(param);
    job->work();
    // The thread lives as long as the program; if the post fails the job is lost, not freed twice.
    PostThreadMessageW(jobThreadTarget(), kMsgJobDone, 0, reinterpret_cast<LPARAM>(job));
    return 0;
}

// How long is left until the deadline (GetTickCount64), as a time-out of
// at most capMs; 0 once it has passed.
DWORD remainingMs(std::uint64_t deadline, int capMs) {
    const std::uint64_t now = GetTickCount64();
    if (now >= deadline) return 0;
    const std::uint64_t left = deadline - now;
    return static_cast<DWORD>(left < static_cast<std::uint64_t>(capMs) ? left : capMs);
}

bool isRedirect(DWORD status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET. Redirects are followed here, at most kMaxRedirects of them and
// each to a secureAddress() (WinHTTP's own policy would check only the
// scheme's change). Every wait ends by the deadline. sink takes the body
// piece by piece and may refuse more; an announced length above maxBytes
// is refused before any byte. False on any failure or a final status other
// than 200; why goes to failure, never the address.
bool get(const std::string& address, const std::function<bool(const char*, DWORD)>& sink,
         std::optional<std::uint64_t>& announced, std::uint64_t maxBytes, std::uint64_t deadline,
         std::string& failure) {
    const auto failed = [&](const char* call) {
        failure = callText(call, GetLastError(), {});
        return false;
    };
    const auto refused = [&](std::string why) {
        failure = std::move(why);
        return false;
    };
    UniqueInternet session(WinHttpOpen(L"Startivella-updater/1.0", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session)  // before Windows 8.1
        session.reset(WinHttpOpen(L"Startivella-updater/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return failed("WinHttpOpen");
    DWORD protocols = WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
#ifdef WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3
    protocols |= WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_3;
#endif
    WinHttpSetOption(session.get(), WINHTTP_OPTION_SECURE_PROTOCOLS, &protocols, sizeof protocols);

    std::string current = address;
    for (int hop = 0;; ++hop) {
        if (!platform::secureAddress(current)) return refused("adresse refusée");
        const std::wstring url = widen(current);
        URL_COMPONENTS parts{};
        parts.dwStructSize = sizeof parts;
        parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
        if (!WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return failed("WinHttpCrackUrl");
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
        path.append(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
        if (path.empty()) path = L"/";

        const int left = static_cast<int>(remainingMs(deadline, 0x7FFFFFFF));
        if (left == 0) return refused("délai dépassé");
        WinHttpSetTimeouts(session.get(), kResolveMs < left ? kResolveMs : left, kConnectMs < left ? kConnectMs : left,
                           kSendMs < left ? kSendMs : left, kReceiveMs < left ? kReceiveMs : left);
        UniqueInternet connection(WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
        if (!connection) return failed("WinHttpConnect");
        const DWORD flags = parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;
        UniqueInternet request(WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                                  WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
        if (!request) return failed("WinHttpOpenRequest");
        DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
        WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
        // A connection kept for reuse would be drained to the end of a body
        // given up on, however long the server makes it.
        DWORD once = WINHTTP_DISABLE_KEEP_ALIVE;
        WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &once, sizeof once);
        if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
            return failed("WinHttpSendRequest");
        if (!WinHttpReceiveResponse(request.get(), nullptr)) return failed("WinHttpReceiveResponse");

        DWORD status = 0, size = sizeof status;
        if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                                 WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
            return failed("WinHttpQueryHeaders");
        if (isRedirect(status)) {
            if (hop == platform::kMaxRedirects) return refused("trop de redirections");
            wchar_t location[2048];
            size = sizeof location;
            if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location,
                                     &size, WINHTTP_NO_HEADER_INDEX))
                return failed("WinHttpQueryHeaders");
            const std::optional<std::string> next = platform::redirectTarget(current, narrow(location));
            if (!next) return refused("redirection refusée");
            current = *next;
            continue;
        }
        if (status != 200) return refused("statut HTTP " + std::to_string(status));
        // However long the header (leading zeros make it as long as the
        // server likes), its whole text is read: a length that does not fit
        // a buffer is still a length. One that is no number fails the transfer.
        size = 0;
        if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                                 WINHTTP_NO_OUTPUT_BUFFER, &size, WINHTTP_NO_HEADER_INDEX) &&
            GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
            std::wstring length(size / sizeof(wchar_t) + 1, L'\0');
            size = static_cast<DWORD>(length.size() * sizeof(wchar_t));
            if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                                     length.data(), &size, WINHTTP_NO_HEADER_INDEX))
                return failed("WinHttpQueryHeaders");
            length.resize(size / sizeof(wchar_t));
            announced = platform::contentLength(narrow(length));
            if (!announced) return refused("longueur illisible");
        }
        if (announced && *announced > maxBytes) return refused("longueur annoncée au-delà de la limite");

        std::vector<char> buffer(64 * 1024);
        std::uint64_t received = 0;
        for (;;) {
            // Each read waits no longer than what is left: a server that
            // trickles a byte now and then cannot hold the transfer.
            DWORD wait = remainingMs(deadline, kReceiveMs);
            if (wait == 0) return refused("délai dépassé");
            WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, &wait, sizeof wait);
            // Only what has come: a read of a whole buffer may wait for it
            // to fill, byte by trickled byte, past any deadline.
            DWORD available = 0;
            if (!WinHttpQueryDataAvailable(request.get(), &available)) return failed("WinHttpQueryDataAvailable");
            if (available == 0) return true;
            const DWORD want = available < buffer.size() ? available : static_cast<DWORD>(buffer.size());
            DWORD got = 0;
            if (!WinHttpReadData(request.get(), buffer.data(), want, &got)) return failed("WinHttpReadData");
            if (got == 0) return true;
            received += got;
            if (received > maxBytes) return refused("réponse au-delà de la limite");
            if (!sink(buffer.data(), got)) return refused(failure.empty() ? "réponse refusée" : failure);
        }
    }
}

}  // namespace

std::unique_ptr<WebOperation> runInBackground(std::function<void()> work, std::function<void()> report) {
    jobThreadTarget();  // read on the user-interface thread, which then receives the reports
    auto job = std::make_unique<Job>(Job{std::move(work), std::move(report)});
    auto operation = std::make_unique<Operation>(job.get());
    job->owner = operation.get();
    // From here the job is the thread's, then the job window's, which frees it.
    Job* handed = job.release();
    const UniqueKernelHandle thread(CreateThread(nullptr, 0, jobThread, handed, 0, nullptr));
    // No thread: the work runs here and reports as if it had been posted.
    if (!thread) jobThread(handed);
    return operation;
}

std::string pageText(const std::string& bytes) {
    if (bytes.empty()) return {};
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) >
        0)
        return bytes;
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return narrow(wide);
}

Win32Web::~Win32Web() = default;

std::unique_ptr<WebOperation> Win32Web::fetchPage(const std::string& address,
                                                  std::function<void(std::optional<std::string>)> onDone) {
    // Not make_shared: without type information, its control block would pull
    // in the library's exception support (so in the two below).
    std::shared_ptr<std::optional<std::string>> result(new std::optional<std::string>());
    std::shared_ptr<std::string> failure(new std::string());
    return runInBackground(
        [address, result, failure] {
            std::string body;
            std::optional<std::uint64_t> announced;
            // The logic gives up on a page long before; this only bounds the thread.
            const bool ok = get(
                address,
                [&](const char* data, DWORD n) {
                    body.append(data, n);
                    return true;
                },
                announced, kMaxPageBytes, GetTickCount64() + kPageDeadlineMs, *failure);
            if (ok && (!announced || *announced == body.size()))
                *result = pageText(body);
            else if (ok)
                *failure = "page incomplète";
        },
        [result, failure, onDone = std::move(onDone)] {
            if (!*result) traceText("web", "page non lue : " + *failure);
            onDone(*result);
        });
}

// The bytes go to a temporary file of the target's folder, which takes the
// target's name only once the transfer is whole, so no later run can take a
// partial file for a setup.
std::unique_ptr<WebOperation> Win32Web::download(const std::string& address, const std::string& path,
                                                 const DownloadLimits& limits, std::function<void(bool)> onDone) {
    std::shared_ptr<bool> result(new bool(false));
    std::shared_ptr<std::string> failure(new std::string());
    const std::uint64_t deadline =
        GetTickCount64() + static_cast<std::uint64_t>(limits.deadlineMs > 0 ? limits.deadlineMs : 0);
    return runInBackground(
        [address, path, limits, deadline, result, failure] {
            const std::wstring target = widen(path);
            const std::size_t slash = target.find_last_of(L"\\/");
            if (slash == std::wstring::npos) {
                *failure = "chemin sans dossier";
                return;
            }
            wchar_t temp[MAX_PATH + 1];
            if (!GetTempFileNameW(target.substr(0, slash).c_str(), L"upd", 0, temp)) {
                *failure = callText("GetTempFileNameW", GetLastError(), {});
                return;
            }
            UniqueFile file(
                CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            bool ok = static_cast<bool>(file);
            if (!ok) *failure = callText("CreateFileW", GetLastError(), {});
            std::uint64_t written = 0;
            std::optional<std::uint64_t> announced;
            if (ok) {
                ok = get(
                    address,
                    [&](const char* data, DWORD n) {
                        DWORD done = 0;
                        if (!WriteFile(file.get(), data, n, &done, nullptr) || done != n) {
                            *failure = callText("WriteFile", GetLastError(), {});
                            return false;
                        }
                        written += n;
                        return true;
                    },
                    announced, limits.maxBytes, deadline, *failure);
                if (ok && announced && *announced != written) {
                    ok = false;
                    *failure = "téléchargement incomplet";
                }
                if (ok && !FlushFileBuffers(file.get())) {
                    ok = false;
                    *failure = callText("FlushFileBuffers", GetLastError(), {});
                }
                file.reset();  // closed before it is moved into place
            }
            if (ok && !MoveFileExW(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                ok = false;
                *failure = callText("MoveFileExW", GetLastError(), {});
            }
            if (!ok) DeleteFileW(temp);
            *result = ok;
        },
        [result, failure, onDone = std::move(onDone)] {
            if (!*result) traceText("web", "téléchargement manqué : " + *failure);
            onDone(*result);
        });
}

std::unique_ptr<WebOperation> Win32Web::verifySignature(const std::string& path,
                                                        std::function<void(Verification)> onDone) {
    std::shared_ptr<Verification> result(new Verification());
    return runInBackground([path, result] { *result = verifyFile(widen(path)); },
                           [result, onDone = std::move(onDone)] { onDone(std::move(*result)); });
}

}  // namespace platform::win32
