#pragma once
// The code-signature check of a program file. Internal to the backend.

#include <string>

namespace platform::win32 {

// True when the file's Authenticode signature is valid (WinVerifyTrust), its
// signer's chain is trusted for code signing under the Authenticode chain
// policy, and the signer certificate's common name is publisher, exactly.
// May take a while (revocation look-ups): call it off the user-interface thread.
bool signedBy(const std::wstring& path, const std::wstring& publisher);

// How long one revocation look-up may take, in ms.
inline constexpr unsigned kRevocationLookupMs = 15000;

}  // namespace platform::win32
