// The code-signature check: the signature, the chain, the signer, the version.
#include "platform/win32/trust_win32.h"

#define CERT_CHAIN_PARA_HAS_EXTRA_FIELDS
#include <windows.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

// crypt32.dll and wintrust.dll are loaded when a setup is first checked,
// not at start: under Wine they bring the TLS library with them, which a
// check that finds nothing new never needs.
struct Crypto {
    decltype(&::WinVerifyTrust) winVerifyTrust = nullptr;
    decltype(&::WTHelperProvDataFromStateData) provDataFromStateData = nullptr;
    decltype(&::WTHelperGetProvSignerFromChain) provSignerFromChain = nullptr;
    decltype(&::CertGetCertificateChain) certGetCertificateChain = nullptr;
    decltype(&::CertVerifyCertificateChainPolicy) certVerifyCertificateChainPolicy = nullptr;
    decltype(&::CertFreeCertificateChain) certFreeCertificateChain = nullptr;
    decltype(&::CertDuplicateCertificateContext) certDuplicateCertificateContext = nullptr;
    decltype(&::CertFreeCertificateContext) certFreeCertificateContext = nullptr;
    decltype(&::CertDuplicateStore) certDuplicateStore = nullptr;
    decltype(&::CertOpenStore) certOpenStore = nullptr;
    decltype(&::CertCloseStore) certCloseStore = nullptr;
    decltype(&::CertRDNValueToStrW) certRDNValueToStrW = nullptr;
    decltype(&::CryptDecodeObjectEx) cryptDecodeObjectEx = nullptr;
    decltype(&::CryptEncodeObjectEx) cryptEncodeObjectEx = nullptr;
    decltype(&::CryptHashCertificate2) cryptHashCertificate2 = nullptr;
    bool ready = false;
};

const Crypto& crypto() {
    static const Crypto c = [] {
        Crypto f;
        HMODULE trust = LoadLibraryExW(L"wintrust.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        HMODULE crypt = LoadLibraryExW(L"crypt32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!trust || !crypt) return f;
        bool all = true;
        auto get = [&all]<class F>(HMODULE m, F& fn, const char* name) {
            fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
            all = all && fn;
        };
        get(trust, f.winVerifyTrust, "WinVerifyTrust");
        get(trust, f.provDataFromStateData, "WTHelperProvDataFromStateData");
        get(trust, f.provSignerFromChain, "WTHelperGetProvSignerFromChain");
        get(crypt, f.certGetCertificateChain, "CertGetCertificateChain");
        get(crypt, f.certVerifyCertificateChainPolicy, "CertVerifyCertificateChainPolicy");
        get(crypt, f.certFreeCertificateChain, "CertFreeCertificateChain");
        get(crypt, f.certDuplicateCertificateContext, "CertDuplicateCertificateContext");
        get(crypt, f.certFreeCertificateContext, "CertFreeCertificateContext");
        get(crypt, f.certDuplicateStore, "CertDuplicateStore");
        get(crypt, f.certOpenStore, "CertOpenStore");
        get(crypt, f.certCloseStore, "CertCloseStore");
        get(crypt, f.certRDNValueToStrW, "CertRDNValueToStrW");
        get(crypt, f.cryptDecodeObjectEx, "CryptDecodeObjectEx");
        get(crypt, f.cryptEncodeObjectEx, "CryptEncodeObjectEx");
        get(crypt, f.cryptHashCertificate2, "CryptHashCertificate2");
        f.ready = all;
        return f;
    }();
    return c;
}

struct LazyCertStore {
    static HCERTSTORE invalid() { return nullptr; }
    static void close(HCERTSTORE h) { crypto().certCloseStore(h, 0); }
};
struct LazyCertChain {
    static PCCERT_CHAIN_CONTEXT invalid() { return nullptr; }
    static void close(PCCERT_CHAIN_CONTEXT c) { crypto().certFreeCertificateChain(c); }
};
using CertStore = UniqueHandle<HCERTSTORE, LazyCertStore>;
using CertChain = UniqueHandle<PCCERT_CHAIN_CONTEXT, LazyCertChain>;

// "\\?\C:\..." and "\\?\UNC\server\share\..." as the shell takes them.
std::wstring withoutPrefix(std::wstring path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

std::wstring finalPathOf(HANDLE h) {
    std::wstring path(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD n = GetFinalPathNameByHandleW(h, path.data(), static_cast<DWORD>(path.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return withoutPrefix(path);
        }
        path.assign(n + 1, L'\0');
    }
    return {};
}

bool sameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

bool isReparsePoint(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    return !GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

class Win32HeldFile final : public HeldFile {
public:
    // The folders on the way are held from the moment the file is: each,
    // from the volume's root down, opened as it is (a link is not followed)
    // and held without sharing deletion, which a rename or a move needs. So
    // the path that led to the file when it was opened leads to it for as
    // long as it is held. A reparse point on the way leaves no path.
    explicit Win32HeldFile(UniqueFile h) : handle(std::move(h)) {
        const std::wstring path = finalPathOf(handle.get());
        if (path.empty() || isReparsePoint(handle.get())) return;
        const std::size_t first = path.starts_with(L"\\\\") ? path.find(L'\\', path.find(L'\\', 2) + 1) : 2;
        if (first == std::wstring::npos) return;
        for (std::size_t end = path.find(L'\\', first + 1); end != std::wstring::npos;
             end = path.find(L'\\', end + 1)) {
            const std::wstring folder = path.substr(0, end);
            const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
            UniqueFile f(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr));
            // A folder the user may not list is still looked at, if not held.
            if (!f)
                f.reset(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    flags, nullptr));
            if (!f || isReparsePoint(f.get())) {
                folders_.clear();
                return;
            }
            folders_.push_back(std::move(f));
        }
        path_ = path;
    }

    // A folder moved between the file's opening and the folders' hold is
    // seen here: the path must still lead to the held file itself.
    std::string startPath() override {
        if (path_.empty()) return {};
        const UniqueFile there(CreateFileW(path_.c_str(), FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!there || !sameFile(there.get(), handle.get()) ||
            CompareStringOrdinal(finalPathOf(handle.get()).c_str(), -1, path_.c_str(), -1, TRUE) != CSTR_EQUAL)
            return {};
        return narrow(path_);
    }

    const UniqueFile handle;

private:
    std::vector<UniqueFile> folders_;
    std::wstring path_;
};

// WinVerifyTrust's state, kept open while the signer it found is used.
class TrustState {
public:
    TrustState(const std::wstring& path, HANDLE file) {
        file_.cbStruct = sizeof file_;
        file_.pcwszFilePath = path.c_str();
        file_.hFile = file;
        data_.cbStruct = sizeof data_;
        data_.dwUIChoice = WTD_UI_NONE;
        data_.fdwRevocationChecks = WTD_REVOKE_NONE;  // the chain check looks revocation up, within a time limit
        data_.dwUnionChoice = WTD_CHOICE_FILE;
        data_.pFile = &file_;
        data_.dwStateAction = WTD_STATEACTION_VERIFY;
        data_.dwProvFlags = WTD_SAFER_FLAG;
        status_ = crypto().winVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    ~TrustState() {
        data_.dwStateAction = WTD_STATEACTION_CLOSE;
        crypto().winVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action_, &data_);
    }
    TrustState(const TrustState&) = delete;
    TrustState& operator=(const TrustState&) = delete;

    // The signature and the content agree: not tampered, not unsigned. On
    // Windows this also checks a chain (the user's engine); Wine's accepts
    // any signer, so the chain is built again with the machine's.
    bool valid() const { return status_ == ERROR_SUCCESS; }
    CRYPT_PROVIDER_DATA* provider() const { return crypto().provDataFromStateData(data_.hWVTStateData); }
    CRYPT_PROVIDER_SGNR* signer() const {
        CRYPT_PROVIDER_DATA* p = provider();
        return p ? crypto().provSignerFromChain(p, 0, FALSE, 0) : nullptr;
    }

private:
    WINTRUST_FILE_INFO file_{};
    WINTRUST_DATA data_{};
    GUID action_ = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG status_ = -1;
};

// A chain to a root that the machine (not only this user) trusts, valid for
// code signing at the given time, under the Authenticode policy. A
// certificate known to be revoked fails; a look-up that cannot be made in
// time (offline, no revocation list) does not. cacheOnly: no look-up on the
// network, only what the machine knows already.
bool chainTrustedOnce(PCCERT_CONTEXT signer, HCERTSTORE carried, const FILETIME* at, bool cacheOnly) {
    LPSTR usages[] = {const_cast<LPSTR>(szOID_PKIX_KP_CODE_SIGNING)};
    CERT_CHAIN_PARA para{};
    para.cbSize = sizeof para;
    para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
    para.RequestedUsage.Usage.cUsageIdentifier = 1;
    para.RequestedUsage.Usage.rgpszUsageIdentifier = usages;
    // The time of all the look-ups together, not of each: a signer whose
    // certificates name several revocation addresses waits no longer.
    para.dwUrlRetrievalTimeout = kRevocationLookupMs;
    const DWORD flags = CERT_CHAIN_REVOCATION_CHECK_CHAIN_EXCLUDE_ROOT | CERT_CHAIN_REVOCATION_ACCUMULATIVE_TIMEOUT |
                        (cacheOnly ? CERT_CHAIN_REVOCATION_CHECK_CACHE_ONLY | CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL : 0);
    CertChain chain;
    if (!crypto().certGetCertificateChain(HCCE_LOCAL_MACHINE, signer, const_cast<FILETIME*>(at), carried, &para, flags,
                                          nullptr, chain.put()))
        return false;
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof policy;
    policy.dwFlags = CERT_CHAIN_POLICY_IGNORE_ALL_REV_UNKNOWN_FLAGS;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    return crypto().certVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain.get(), &policy, &status) &&
           status.dwError == 0 &&
           (chain.get()->TrustStatus.dwErrorStatus &
            ~static_cast<DWORD>(CERT_TRUST_REVOCATION_STATUS_UNKNOWN | CERT_TRUST_IS_OFFLINE_REVOCATION)) == 0;
}

// The look-ups on a thread of their own, with copies of what they need;
// the last of the two sides to be done with them frees them.
struct ChainJob {
    PCCERT_CONTEXT signer = nullptr;
    HCERTSTORE carried = nullptr;
    FILETIME at{};
    bool hasAt = false;
    bool trusted = false;
    LONG users = 2;
};

void release(ChainJob* job) {
    if (InterlockedDecrement(&job->users) != 0) return;
    crypto().certFreeCertificateContext(job->signer);
    if (job->carried) crypto().certCloseStore(job->carried, 0);
    delete job;
}

DWORD WINAPI chainThread(void* param) {
    auto* job = static_cast<ChainJob*>(param);
    job->trusted = chainTrustedOnce(job->signer, job->carried, job->hasAt ? &job->at : nullptr, false);
    release(job);
    return 0;
}

// The whole check within kRevocationLookupMs, however the engine spends its
// time-out (some take it per address, and an address that takes the
// connection and never answers may hold one longer): past it, the check is
// made again with what the machine knows, as for a computer offline.
bool chainTrusted(PCCERT_CONTEXT signer, HCERTSTORE carried, const FILETIME* at) {
    auto* job = new ChainJob;
    job->signer = crypto().certDuplicateCertificateContext(signer);
    job->carried = carried ? crypto().certDuplicateStore(carried) : nullptr;
    if (at) {
        job->at = *at;
        job->hasAt = true;
    }
    const UniqueKernelHandle thread(CreateThread(nullptr, 0, chainThread, job, 0, nullptr));
    if (!thread) {
        release(job);  // the thread's share
        release(job);
        return chainTrustedOnce(signer, carried, at, false);
    }
    const bool done = WaitForSingleObject(thread.get(), kRevocationLookupMs) == WAIT_OBJECT_0;
    const bool trusted = done ? job->trusted : chainTrustedOnce(signer, carried, at, true);
    release(job);
    return trusted;
}

// Every CN of the subject, multi-valued parts included.
std::vector<std::string> commonNames(PCCERT_CONTEXT cert) {
    std::vector<std::string> names;
    UniqueLocal<CERT_NAME_INFO> owned;
    DWORD size = 0;
    if (!crypto().cryptDecodeObjectEx(X509_ASN_ENCODING, X509_NAME, cert->pCertInfo->Subject.pbData,
                                      cert->pCertInfo->Subject.cbData, CRYPT_DECODE_ALLOC_FLAG, nullptr, owned.put(),
                                      &size))
        return names;
    const CERT_NAME_INFO* info = owned.get();
    for (DWORD i = 0; i < info->cRDN; ++i)
        for (DWORD j = 0; j < info->rgRDN[i].cRDNAttr; ++j) {
            CERT_RDN_ATTR& attr = info->rgRDN[i].rgRDNAttr[j];
            if (std::string_view(attr.pszObjId) != szOID_COMMON_NAME) continue;
            const DWORD n = crypto().certRDNValueToStrW(attr.dwValueType, &attr.Value, nullptr, 0);
            std::wstring value(n, L'\0');
            crypto().certRDNValueToStrW(attr.dwValueType, &attr.Value, value.data(), n);
            value.resize(n > 0 ? n - 1 : 0);
            names.push_back(narrow(value));
        }
    return names;
}

// SHA-256 of the DER SubjectPublicKeyInfo, as `openssl pkey -pubin -outform der` writes it.
std::string publicKeySha256(PCCERT_CONTEXT cert) {
    UniqueLocal<BYTE> der;
    DWORD size = 0;
    if (!crypto().cryptEncodeObjectEx(X509_ASN_ENCODING, X509_PUBLIC_KEY_INFO, &cert->pCertInfo->SubjectPublicKeyInfo,
                                      CRYPT_ENCODE_ALLOC_FLAG, nullptr, der.put(), &size))
        return {};
    BYTE digest[32];
    DWORD length = sizeof digest;
    const BOOL hashed =
        crypto().cryptHashCertificate2(BCRYPT_SHA256_ALGORITHM, 0, nullptr, der.get(), size, digest, &length);
    if (!hashed || length != sizeof digest) return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (BYTE b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// The fixed file version of the version resource, read from the held file
// itself (a read by path would read whatever the path leads to now).
std::optional<std::array<std::uint16_t, 4>> fileVersion(HANDLE h) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size) || size.QuadPart <= 0 || size.QuadPart > kMaxImageBytes) return std::nullopt;
    const UniqueKernelHandle mapping(CreateFileMappingW(h, nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return std::nullopt;
    const void* view = MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (!view) return std::nullopt;
    std::optional<std::array<std::uint16_t, 4>> version =
        imageFileVersion(std::string_view(static_cast<const char*>(view), static_cast<std::size_t>(size.QuadPart)));
    UnmapViewOfFile(view);
    return version;
}

}  // namespace

Verification verifyFile(const std::wstring& path) {
    Verification v;
    if (!crypto().ready) return v;
    // Others may read (the system loads the program from it) but neither
    // write, nor rename, nor delete it while it is held.
    UniqueFile held(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held) return v;
    const HANDLE h = held.get();
    v.file = std::make_unique<Win32HeldFile>(std::move(held));

    {
        TrustState trust(path, h);
        CRYPT_PROVIDER_DATA* provider = trust.provider();
        CRYPT_PROVIDER_SGNR* signer = trust.signer();
        if (trust.valid() && provider && signer && signer->csCertChain > 0 && signer->pasCertChain[0].pCert) {
            PCCERT_CONTEXT cert = signer->pasCertChain[0].pCert;
            v.signer = Signer{commonNames(cert), publicKeySha256(cert)};
            // A signature timestamped by a time-stamp authority the
            // verification trusted is judged at that time, so a release
            // outlives its certificate; without one, now.
            const FILETIME* at = signer->csCounterSigners > 0 ? &signer->sftVerifyAsOf : nullptr;
            // The intermediate certificates the signature carries.
            const CertStore carried(provider->hMsg ? crypto().certOpenStore(CERT_STORE_PROV_MSG,
                                                                            X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                                            0, provider->hMsg)
                                                   : nullptr);
            v.chainTrusted = chainTrusted(cert, carried.get(), at);
        }
    }
    v.version = fileVersion(h);
    return v;
}

}  // namespace platform::win32
