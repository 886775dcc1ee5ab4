#pragma once
// The web on WinHTTP, and the code-signature check. Internal to the backend.
//
// Each operation runs on a thread of its own and posts its result to the
// user-interface thread as a message of no window, which its event loops
// (the idle loop, a message box's) hand to the logic.

#include <functional>
#include <memory>
#include <string>

#include "platform/web.h"

namespace platform::win32 {

class Win32Web final : public platform::Web {
public:
    ~Win32Web() override;
    std::unique_ptr<WebOperation> fetchPage(const std::string& address,
                                            std::function<void(std::optional<std::string>)> onDone) override;
    std::unique_ptr<WebOperation> download(const std::string& address, const std::string& path,
                                           const DownloadLimits& limits, std::function<void(bool)> onDone) override;
    std::unique_ptr<WebOperation> verifySignature(const std::string& path,
                                                  std::function<void(Verification)> onDone) override;
};

// The page's bytes as UTF-8 (bytes that are no UTF-8 are taken as the
// system's 8-bit code page).
std::string pageText(const std::string& bytes);

// Runs work on a thread of its own; report then runs on the user-interface
// thread with what work left in the job. Destroying the operation abandons
// the report.
std::unique_ptr<WebOperation> runInBackground(std::function<void()> work, std::function<void()> report);

// Time-outs of one transfer, in ms.
inline constexpr int kResolveMs = 10000, kConnectMs = 10000, kSendMs = 10000, kReceiveMs = 20000;
// A page larger than this is no page of ours.
inline constexpr std::size_t kMaxPageBytes = 4u << 20;
// However slowly a page comes, its thread ends after this (ms).
inline constexpr int kPageDeadlineMs = 60000;

}  // namespace platform::win32
