#include "platform/win32/trace_win32.h"
#include "platform/win32/registry_win32.h"

#include <windows.h>

#include <cwchar>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace platform::win32 {

namespace {

// An empty key means the root itself, an empty value the key's default value. The root is never
// null in what split returns.
struct ValuePath {
    HKEY root = nullptr;
    std::wstring key, value;
};

// "ROOT\key\path\value"; a final backslash names the key's default value.
std::optional<ValuePath> split(const std::string& path) {
    std::wstring w = widen(path);
    auto first = w.find(L'\\');
    if (first == std::wstring::npos) return std::nullopt;
    std::wstring rootName = w.substr(0, first);
    static const struct {
        const wchar_t* name;
        HKEY key;
    } roots[] = {
        {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKLM", HKEY_LOCAL_MACHINE},
        {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKCU", HKEY_CURRENT_USER},
        {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKCR", HKEY_CLASSES_ROOT},
        {L"HKEY_USERS", HKEY_USERS},
        {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    ValuePath vp;
    for (const auto& r : roots) {
        // Root names match in any case: hklm works as HKLM does.
        if (_wcsicmp(rootName.c_str(), r.name) == 0) vp.root = r.key;
    }
    if (!vp.root) return std::nullopt;
    std::wstring rest = w.substr(first + 1);
    // From HKCU\Software\App\Mode the rest is Software\App\Mode; its last backslash, at 12, parts
    // the key Software\App from the value Mode. From HKCU\Mode the rest has no backslash, so the
    // key stays empty. A value whose own name holds a backslash cannot be reached by such a path.
    auto last = rest.rfind(L'\\');
    if (last == std::wstring::npos) {
        vp.value = rest;
    } else {
        vp.key = rest.substr(0, last);
        vp.value = rest.substr(last + 1);
    }
    return vp;
}

// The view's flag for the key functions: the program is 64-bit, so its own
// view is the native one, named all the same so that no build can differ.
REGSAM viewFlag(RegView view) { return view == RegView::Wow32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

}  // namespace

namespace {

struct Data {
    DWORD type = 0;
    std::vector<unsigned char> bytes;
};

// A failure other than a missing key or value, which is an answer.
LSTATUS traced(LSTATUS r, const char* call, const std::string& path) {
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND && r != ERROR_PATH_NOT_FOUND)
        traceCall("registre", call, static_cast<unsigned long>(r), path);
    return r;
}

// The value's type and bytes; the system's result.
LSTATUS readValue(const std::string& valuePath, RegView view, Data& data) {
    auto vp = split(valuePath);
    if (!vp) return ERROR_FILE_NOT_FOUND;
    UniqueKey key;
    LSTATUS r = RegOpenKeyExW(vp->root, vp->key.c_str(), 0, KEY_QUERY_VALUE | viewFlag(view), key.put());
    if (r != ERROR_SUCCESS) return traced(r, "RegOpenKeyExW", valuePath);
    const wchar_t* name = vp->value.empty() ? nullptr : vp->value.c_str();
    DWORD size = 0;
    // An expandable string comes back expanded (REG_SZ): what it names is what opens.
    r = RegGetValueW(key.get(), nullptr, name, RRF_RT_ANY, &data.type, nullptr, &size);
    if (r != ERROR_SUCCESS) return traced(r, "RegGetValueW", valuePath);
    // The value may grow between the two calls: try again with the new size.
    for (int attempt = 0; attempt < 4; ++attempt) {
        data.bytes.assign(size + sizeof(wchar_t) * 2, 0);
        size = static_cast<DWORD>(data.bytes.size() - sizeof(wchar_t));
        r = RegGetValueW(key.get(), nullptr, name, RRF_RT_ANY, &data.type, data.bytes.data(), &size);
        if (r != ERROR_MORE_DATA) break;
    }
    data.bytes.resize(size);
    return traced(r, "RegGetValueW", valuePath);
}

bool isString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// The stored string may lack its terminating zero, or carry several.
std::string textOf(const Data& data) {
    // The division counts whole characters, so an odd last byte is dropped: 7 bytes give 3
    // characters.
    std::wstring text(reinterpret_cast<const wchar_t*>(data.bytes.data()), data.bytes.size() / sizeof(wchar_t));
    auto nul = text.find(L'\0');
    if (nul != std::wstring::npos) text.resize(nul);
    return narrow(text);
}

}  // namespace

// Gives numbers as unsigned decimal text: a DWORD with all bits set reads 4294967295. A failed
// read and a type not handled here both come back as nullopt; regReadString tells them apart.
std::optional<std::string> Win32Registry::regRead(const std::string& valuePath, RegView view) {
    Data data;
    if (readValue(valuePath, view, data) != ERROR_SUCCESS) return std::nullopt;
    if (isString(data.type)) return textOf(data);
    switch (data.type) {
        case REG_DWORD:
            // The stored bytes may be fewer than the type calls for, and the cast below would then
            // read past their end.
            if (data.bytes.size() < 4) return std::nullopt;
            return std::to_string(*reinterpret_cast<const std::uint32_t*>(data.bytes.data()));
        case REG_QWORD:
            if (data.bytes.size() < 8) return std::nullopt;
            return std::to_string(*reinterpret_cast<const std::uint64_t*>(data.bytes.data()));
        default:
            return std::nullopt;
    }
}

RegResult<std::string> Win32Registry::regReadString(const std::string& valuePath, RegView view) {
    Data data;
    const LSTATUS r = readValue(valuePath, view, data);
    if (r != ERROR_SUCCESS) return {static_cast<std::int32_t>(r), {}};
    // The value exists but is no string: a code of its own, so that the caller does not take it
    // for a missing one.
    if (!isString(data.type)) return {ERROR_UNSUPPORTED_TYPE, {}};
    return {ERROR_SUCCESS, textOf(data)};
}

RegStatus Win32Registry::regWrite(const std::string& valuePath, const std::string& data, const std::string& type) {
    auto vp = split(valuePath);
    if (!vp || vp->key.empty()) return {ERROR_INVALID_PARAMETER};
    DWORD regType;
    std::vector<BYTE> bytes;
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        regType = type == "REG_SZ" ? REG_SZ : REG_EXPAND_SZ;
        std::wstring w = widen(data);
        auto* p = reinterpret_cast<const BYTE*>(w.c_str());
        bytes.assign(p, p + (w.size() + 1) * sizeof(wchar_t));  // with its terminating zero
    } else if (type == "REG_DWORD") {
        regType = REG_DWORD;
        wchar_t* end = nullptr;
        std::wstring w = widen(data);
        std::uint32_t v = static_cast<std::uint32_t>(std::wcstoul(w.c_str(), &end, 10));
        if (w.empty() || *end) return {ERROR_INVALID_PARAMETER};
        auto* p = reinterpret_cast<const BYTE*>(&v);
        bytes.assign(p, p + sizeof v);
    } else {
        return {ERROR_INVALID_PARAMETER};
    }
    UniqueKey key;
    LSTATUS r = traced(RegCreateKeyExW(vp->root, vp->key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                                       nullptr, key.put(), nullptr),
                       "RegCreateKeyExW", valuePath);
    if (r == ERROR_SUCCESS)
        r = traced(RegSetValueExW(key.get(), vp->value.empty() ? nullptr : vp->value.c_str(), 0, regType, bytes.data(),
                                  static_cast<DWORD>(bytes.size())),
                   "RegSetValueExW", valuePath);
    return {static_cast<std::int32_t>(r)};
}

namespace {

// "ROOT\key\path", the value named apart: the whole rest is the key.
std::optional<ValuePath> splitKey(const std::string& keyPath, const std::string& name) {
    auto vp = split(keyPath + "\\");
    if (!vp) return std::nullopt;
    vp->key = vp->key.empty() ? vp->value : vp->key + L"\\" + vp->value;
    while (!vp->key.empty() && vp->key.back() == L'\\') vp->key.pop_back();
    vp->value = widen(name);
    return vp;
}

RegResult<RegRawValue> readRaw(const std::optional<ValuePath>& vp, RegView view);
RegStatus writeRaw(const std::optional<ValuePath>& vp, RegView view, const RegRawValue& value);

}  // namespace

RegResult<RegRawValue> Win32Registry::regReadRaw(const std::string& valuePath, RegView view) {
    return readRaw(split(valuePath), view);
}

RegStatus Win32Registry::regWriteRaw(const std::string& valuePath, RegView view, const RegRawValue& value) {
    return writeRaw(split(valuePath), view, value);
}

RegResult<RegRawValue> Win32Registry::regReadRawIn(const std::string& keyPath, const std::string& name, RegView view) {
    return readRaw(splitKey(keyPath, name), view);
}

RegStatus Win32Registry::regWriteRawIn(const std::string& keyPath, const std::string& name, RegView view,
                                       const RegRawValue& value) {
    return writeRaw(splitKey(keyPath, name), view, value);
}

namespace {

// The value's key and name, as a trace line shows them.
std::string shown(const ValuePath& vp) { return narrow(vp.key + L"\\" + vp.value); }

// RegQueryValueExW rather than RegGetValueW: the bytes as stored, an
// expandable string unexpanded and no terminating zero added.
RegResult<RegRawValue> readRaw(const std::optional<ValuePath>& vp, RegView view) {
    if (!vp) return {ERROR_FILE_NOT_FOUND, {}};
    UniqueKey key;
    LSTATUS r = RegOpenKeyExW(vp->root, vp->key.c_str(), 0, KEY_QUERY_VALUE | viewFlag(view), key.put());
    if (r != ERROR_SUCCESS) return {static_cast<std::int32_t>(traced(r, "RegOpenKeyExW", shown(*vp))), {}};
    const wchar_t* name = vp->value.empty() ? nullptr : vp->value.c_str();
    RegRawValue raw;
    DWORD type = 0, size = 0;
    r = RegQueryValueExW(key.get(), name, nullptr, &type, nullptr, &size);
    for (int attempt = 0; r == ERROR_SUCCESS && attempt < 4; ++attempt) {
        raw.bytes.assign(size, '\0');
        r = RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(raw.bytes.data()), &size);
        if (r != ERROR_MORE_DATA) break;
        r = ERROR_SUCCESS;  // grown meanwhile: once more with the new size
    }
    if (r != ERROR_SUCCESS) return {static_cast<std::int32_t>(traced(r, "RegQueryValueExW", shown(*vp))), {}};
    raw.bytes.resize(size);
    raw.type = type;
    return {ERROR_SUCCESS, std::move(raw)};
}

RegStatus writeRaw(const std::optional<ValuePath>& vp, RegView view, const RegRawValue& value) {
    if (!vp || vp->key.empty()) return {ERROR_INVALID_PARAMETER};
    UniqueKey key;
    LSTATUS r = traced(RegCreateKeyExW(vp->root, vp->key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | viewFlag(view),
                                       nullptr, key.put(), nullptr),
                       "RegCreateKeyExW", shown(*vp));
    if (r == ERROR_SUCCESS)
        r = traced(
            RegSetValueExW(key.get(), vp->value.empty() ? nullptr : vp->value.c_str(), 0, value.type,
                           reinterpret_cast<const BYTE*>(value.bytes.data()), static_cast<DWORD>(value.bytes.size())),
            "RegSetValueExW", shown(*vp));
    return {static_cast<std::int32_t>(r)};
}

}  // namespace

namespace {

// An opened key, closed with RegCloseKey when it goes.
class Win32Key final : public RegKey {
public:
    explicit Win32Key(UniqueKey key) : key_(std::move(key)) {}

    // Callers list values by counting index up from 0 until the result is ERROR_NO_MORE_ITEMS.
    // Deleting a value can shift the others, so an index should not be kept across deleteValue.
    RegResult<std::string> enumValue(std::uint32_t index) override {
        // Value names hold at most 16383 characters.
        std::wstring buf(16384, L'\0');
        // On the way in this is the room including the terminator, on the way out the name's
        // length without it.
        DWORD length = static_cast<DWORD>(buf.size());
        const LSTATUS r = RegEnumValueW(key_.get(), index, buf.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS) return {static_cast<std::int32_t>(r), {}};
        return {ERROR_SUCCESS, narrow(std::wstring_view(buf.data(), length))};
    }

    RegStatus deleteValue(const std::string& name) override {
        return {static_cast<std::int32_t>(
            traced(RegDeleteValueW(key_.get(), widen(name).c_str()), "RegDeleteValueW", name))};
    }

private:
    UniqueKey key_;
};

}  // namespace

RegResult<std::unique_ptr<RegKey>> Win32Registry::openKey(std::uint32_t root, const std::string& subKey, RegView view) {
    const HKEY rootKey = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
    const std::wstring sub = widen(subKey);
    UniqueKey opened;
    // Query and delete: what listing the values and taking one away need.
    LSTATUS r = RegOpenKeyExW(rootKey, sub.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE | viewFlag(view), opened.put());
    if (r == ERROR_ACCESS_DENIED)
        // Without the right to change the key, it can still be listed.
        r = RegOpenKeyExW(rootKey, sub.c_str(), 0, KEY_QUERY_VALUE | viewFlag(view), opened.put());
    if (r != ERROR_SUCCESS) return {static_cast<std::int32_t>(traced(r, "RegOpenKeyExW", subKey)), nullptr};
    return {ERROR_SUCCESS, std::make_unique<Win32Key>(std::move(opened))};
}

std::string Win32Registry::describe(std::int32_t code) const {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and wants the address of a
    // pointer, hence the cast below. A code it has no text for leaves the pointer null.
    UniqueLocal<wchar_t> text;
    DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
    if (!text) return "Erreur " + std::to_string(code) + ".";
    // System messages end in a line break, which is trimmed so that the text can stand inside a
    // sentence.
    std::wstring w(text.get(), n);
    while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
    return narrow(w);
}

}  // namespace platform::win32
