#pragma once
// The code-signature check of a program file. Internal to the backend.

#include <string>

#include "platform/trust.h"

namespace platform::win32 {

// Opens the file once, denying writes and deletes to every other opener, and
// checks everything through that handle: the Authenticode signature
// (WinVerifyTrust), the signer it found, its chain under the Authenticode
// policy with the machine's chain engine, and the version resource.
// May take a while (revocation look-ups): call it off the user-interface thread.
Verification verifyFile(const std::wstring& path);

// How long the chain check, revocation look-ups included, may take in all, in ms.
inline constexpr unsigned kRevocationLookupMs = 15000;
// A program larger than this is no setup of ours; its version is not read.
inline constexpr long long kMaxImageBytes = 256ll << 20;

}  // namespace platform::win32
