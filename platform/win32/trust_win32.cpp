// The code-signature check: the signature, the chain, the signer's name.
#include "platform/win32/trust_win32.h"

#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

namespace platform::win32 {

namespace {

// The file's signature and content agree: not tampered, not unsigned. On
// Windows this also checks the chain; Wine's accepts any signer, so the
// chain is checked again below.
bool signatureValid(const std::wstring& path) {
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof file;
    file.pcwszFilePath = path.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;  // the chain check below looks revocation up, within a time limit
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_SAFER_FLAG;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    return status == ERROR_SUCCESS;
}

struct Signature {
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    PCCERT_CONTEXT signer = nullptr;
    ~Signature() {
        if (signer) CertFreeCertificateContext(signer);
        if (message) CryptMsgClose(message);
        if (store) CertCloseStore(store, 0);
    }
};

// The signer's certificate, found in the certificates the signature carries.
bool readSigner(const std::wstring& path, Signature& s) {
    DWORD encoding = 0, contentType = 0, formatType = 0;
    if (!CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                          CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &contentType, &formatType, &s.store, &s.message,
                          nullptr))
        return false;
    DWORD size = 0;
    if (!CryptMsgGetParam(s.message, CMSG_SIGNER_INFO_PARAM, 0, nullptr, &size) || size == 0) return false;
    std::vector<unsigned char> buffer(size);
    if (!CryptMsgGetParam(s.message, CMSG_SIGNER_INFO_PARAM, 0, buffer.data(), &size)) return false;
    const auto* info = reinterpret_cast<const CMSG_SIGNER_INFO*>(buffer.data());
    CERT_INFO wanted{};
    wanted.Issuer = info->Issuer;
    wanted.SerialNumber = info->SerialNumber;
    s.signer = CertFindCertificateInStore(s.store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0, CERT_FIND_SUBJECT_CERT,
                                          &wanted, nullptr);
    return s.signer != nullptr;
}

// A chain to a trusted root, valid for code signing now, under the
// Authenticode policy. A certificate known to be revoked fails; a look-up
// that cannot be made in time (offline, no revocation list) does not.
bool chainTrusted(const Signature& s) {
    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING)};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    para.dwUrlRetrievalTimeout = kRevocationLookupMs;
    PCCERT_CHAIN_CONTEXT chain = nullptr;
    if (!CertGetCertificateChain(nullptr, s.signer, nullptr, s.store, &para,
                                 CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT, nullptr, &chain))
        return false;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    const bool ok = CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain, &policy, &status) &&
                    status.dwError == 0 &&
                    (chain->TrustStatus.dwErrorStatus & ~static_cast<DWORD>(CERT_TRUST_REVOCATION_STATUS_UNKNOWN |
                                                                            CERT_TRUST_IS_OFFLINE_REVOCATION)) == 0;
    CertFreeCertificateChain(chain);
    return ok;
}

std::wstring commonName(PCCERT_CONTEXT cert) {
    const DWORD n = CertGetNameStringW(cert, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_COMMON_NAME), nullptr, 0);
    if (n <= 1) return {};
    std::wstring name(n, L'\0');
    CertGetNameStringW(cert, CERT_NAME_ATTR_TYPE, 0, const_cast<char*>(szOID_COMMON_NAME), name.data(), n);
    name.resize(n - 1);
    return name;
}

}  // namespace

bool signedBy(const std::wstring& path, const std::wstring& publisher) {
    if (publisher.empty() || !signatureValid(path)) return false;
    Signature s;
    return readSigner(path, s) && chainTrusted(s) && commonName(s.signer) == publisher;
}

}  // namespace platform::win32
