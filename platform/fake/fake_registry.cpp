// The registry of the fake platform.
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/fake/fake_internal.h"
#include "platform/fake/fake_platform.h"

namespace fake {

namespace {

// Cuts at the last backslash: "A\B\C" gives "A\B". A path with no backslash gives an empty string,
// not the path itself.
std::string parentOf(const std::string& path) {
    auto pos = path.rfind('\\');
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

std::string nameOf(const std::string& path) {
    auto pos = path.rfind('\\');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// A value's key and name: its name may hold backslashes when it was given apart.
template <class V>
std::string keyOfValue(const V& v) {
    // nom is the offset in path where the name starts, or npos when the name is simply what
    // follows the last backslash. With key "A\B" and name "x\y", path is "A\B\x\y" and nom is 4,
    // so the key is the first 3 characters; the -1 drops the backslash between the two.
    return v.nom == std::string::npos ? parentOf(v.path) : v.path.substr(0, v.nom - 1);
}
template <class V>
std::string nameOfValue(const V& v) {
    return v.nom == std::string::npos ? nameOf(v.path) : v.path.substr(v.nom);
}

// A prefix longer than the text does not match. The comparison respects case, so both sides must
// already be upper-cased.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// What a 32-bit program sees of HKEY_LOCAL_MACHINE\SOFTWARE.
std::string inView(const std::string& upperPath, platform::RegView view) {
    // The final backslash matters: it keeps a sibling such as HKEY_LOCAL_MACHINE\SOFTWAREX out of
    // the redirection.
    const std::string software = "HKEY_LOCAL_MACHINE\\SOFTWARE\\";
    if (view != platform::RegView::Wow32 || !startsWith(upperPath, software) ||
        startsWith(upperPath, software + "WOW6432NODE\\"))
        return upperPath;
    // "HKEY_LOCAL_MACHINE\SOFTWARE\ACME" becomes "HKEY_LOCAL_MACHINE\SOFTWARE\WOW6432NODE\ACME". A
    // path already below WOW6432NODE was returned above, so applying the view twice does not nest
    // the node.
    return software + "WOW6432NODE\\" + upperPath.substr(software.size());
}

// The null for an unknown root is what openKey() turns into kInvalidHandle.
const char* rootName(std::uint32_t root) {
    switch (root) {
        case platform::kHkeyClassesRoot:
            return "HKEY_CLASSES_ROOT";
        case platform::kHkeyCurrentUser:
            return "HKEY_CURRENT_USER";
        case platform::kHkeyLocalMachine:
            return "HKEY_LOCAL_MACHINE";
        case platform::kHkeyUsers:
            return "HKEY_USERS";
        default:
            return nullptr;
    }
}

bool isString(const std::string& type) { return type == "REG_SZ" || type == "REG_EXPAND_SZ"; }

struct TypeName {
    std::uint32_t code;
    const char* name;
};
// Read in both directions: typeName() goes from code to text and typeCode() from text to code. A
// type added here also needs its case in rawOf() and in the two raw writers if its text differs
// from its bytes.
constexpr TypeName kTypes[] = {
    {platform::kRegSz, "REG_SZ"},       {platform::kRegExpandSz, "REG_EXPAND_SZ"}, {platform::kRegBinary, "REG_BINARY"},
    {platform::kRegDword, "REG_DWORD"}, {platform::kRegMultiSz, "REG_MULTI_SZ"},   {platform::kRegQword, "REG_QWORD"}};

std::string typeName(std::uint32_t code) {
    for (const TypeName& t : kTypes)
        if (t.code == code) return t.name;
    // A code outside the table still gets a distinct name: 8 gives "REG_8".
    return "REG_" + std::to_string(code);
}

std::uint32_t typeCode(const std::string& name) {
    for (const TypeName& t : kTypes)
        if (name == t.name) return t.code;
    return platform::kRegBinary;
}

// UTF-8 to UTF-16LE bytes and back, as the registry keeps its strings.
std::string utf16(const std::string& text) {
    // Built as bytes, low byte first, with no terminator; rawOf() adds the two zero bytes that end
    // a stored string.
    std::string out;
    const auto unit = [&](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = c;
        // The lead byte tells how many continuation bytes follow, and the mask on the next line
        // keeps its payload bits. For "é" (C3 A9), more is 1 and cp starts at 3; adding the 6 bits
        // of A9 gives 0xE9, written as E9 00.
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more) cp = c & (0x3F >> more);
        ++i;
        // The size check ends a sequence cut short by the end of the text, so the loop does not
        // read past it.
        for (; more > 0 && i < text.size(); --more, ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        // Above U+FFFF one unit is not enough. U+1F600 less 0x10000 is 0xF600, whose upper bits
        // give 0xD83D and lower ten bits 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

std::string utf8(const std::string& bytes) {
    std::string out;
    // Works on whole 16-bit units; an odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t cp = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        // Text ends at the first null unit, so a stored terminator does not become part of the
        // string.
        if (cp == 0) break;
        // A high surrogate takes the next unit too: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
        // which is U+1F600. The extra i += 2 steps over that second unit, and the bound on i + 3
        // makes sure it is there.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t lo =
                static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        }
        appendUtf8(out, cp);
    }
    return out;
}

// 258 in 4 bytes gives 02 01 00 00. Bits above the given size are dropped.
std::string littleEndian(std::uint64_t v, int size) {
    std::string out;
    for (int i = 0; i < size; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::uint64_t fromLittleEndian(const std::string& bytes) {
    std::uint64_t v = 0;
    // Goes from the last byte to the first, so the highest byte is shifted furthest: 02 01 00 00
    // gives 258. No bytes give 0.
    for (std::size_t i = bytes.size(); i-- > 0;) v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    return v;
}

// The system's codes for a root it does not know and for a type it does not store.
constexpr std::int32_t kInvalidHandle = 6, kInvalidParameter = 87;

}  // namespace

// A value path names the value after its last backslash, as Windows splits
// it: a name that holds backslashes is reached only with its key apart.
std::vector<FakeRegistry::Value>::iterator FakeRegistry::find(const std::string& valuePath) {
    const std::string key = asciiUpper(parentOf(valuePath)), name = asciiUpper(nameOf(valuePath));
    return std::find_if(values_.begin(), values_.end(), [&](const Value& v) {
        return asciiUpper(keyOfValue(v)) == key && asciiUpper(nameOfValue(v)) == name;
    });
}

std::vector<FakeRegistry::Value>::const_iterator FakeRegistry::find(const std::string& valuePath) const {
    const std::string key = asciiUpper(parentOf(valuePath)), name = asciiUpper(nameOf(valuePath));
    return std::find_if(values_.begin(), values_.end(), [&](const Value& v) {
        return asciiUpper(keyOfValue(v)) == key && asciiUpper(nameOfValue(v)) == name;
    });
}

std::optional<std::string> FakeRegistry::regRead(const std::string& valuePath, platform::RegView view) {
    // The view is applied before anything is looked up, so a failRead() mark meant for a 32-bit
    // read must name the path below WOW6432Node.
    const std::string path = inView(asciiUpper(valuePath), view);
    if (unreadable_.count(path)) return std::nullopt;
    auto it = find(path);
    if (it == values_.end()) return std::nullopt;
    // Bytes and lists of strings have no text to give, as on Windows.
    if (!isString(it->type) && it->type != "REG_DWORD" && it->type != "REG_QWORD") return std::nullopt;
    // Numbers come back as decimal text: the raw writers store a REG_DWORD of 16 as "16".
    return it->data;
}

platform::RegResult<std::string> FakeRegistry::regReadString(const std::string& valuePath, platform::RegView view) {
    const std::string path = inView(asciiUpper(valuePath), view);
    // The mark is tested before the value is looked up, so a marked path gives access denied even
    // when no such value exists.
    if (unreadable_.count(path)) return {platform::kRegAccessDenied, {}};
    auto it = find(path);
    if (it == values_.end()) return {platform::kRegFileNotFound, {}};
    if (!isString(it->type)) return {platform::kRegUnsupportedType, {}};
    return {platform::kRegSuccess, it->data};
}

platform::RegStatus FakeRegistry::regWrite(const std::string& valuePath, const std::string& data,
                                           const std::string& type) {
    // Takes no view: the path is matched against the denied prefixes and stored as given.
    const std::string key = asciiUpper(valuePath);
    for (const auto& prefix : deniedPrefixes_)
        if (startsWith(key, prefix)) return {platform::kRegAccessDenied};
    // The denied prefixes come first, so a write that is both denied and of another type reports
    // access denied.
    if (type != "REG_SZ") return {kInvalidParameter};
    set(valuePath, data, type);
    return {platform::kRegSuccess};
}

platform::RegResult<platform::RegRawValue> FakeRegistry::regReadRaw(const std::string& valuePath,
                                                                    platform::RegView view) {
    const std::string path = inView(asciiUpper(valuePath), view);
    if (unreadable_.count(path)) return {platform::kRegAccessDenied, {}};
    auto it = find(path);
    if (it == values_.end()) return {platform::kRegFileNotFound, {}};
    return {platform::kRegSuccess, rawOf(*it)};
}

// Bytes written raw win over the text, so a raw read gives them back exactly, with an odd length
// or no terminator if that is how they were written. Without them the bytes are made from data.
// For REG_DWORD and REG_QWORD, data must then be a decimal number, since std::stoull throws on
// text that does not start with one.
platform::RegRawValue FakeRegistry::rawOf(const Value& v) const {
    platform::RegRawValue raw{typeCode(v.type), {}};
    if (v.raw)
        raw.bytes = *v.raw;
    else if (isString(v.type))
        raw.bytes = utf16(v.data) + std::string(2, '\0');
    else if (v.type == "REG_DWORD" || v.type == "REG_QWORD")
        raw.bytes = littleEndian(std::stoull(v.data), v.type == "REG_DWORD" ? 4 : 8);
    else
        raw.bytes = v.data;
    return raw;
}

// upperKey must already be upper-cased and in its view; name may be in any case. The name is
// compared whole, which is how one with backslashes is reached.
std::vector<FakeRegistry::Value>::iterator FakeRegistry::findIn(const std::string& upperKey, const std::string& name) {
    const std::string upperName = asciiUpper(name);
    return std::find_if(values_.begin(), values_.end(), [&](const Value& v) {
        return asciiUpper(keyOfValue(v)) == upperKey && asciiUpper(nameOfValue(v)) == upperName;
    });
}

platform::RegResult<platform::RegRawValue> FakeRegistry::regReadRawIn(const std::string& keyPath,
                                                                      const std::string& name, platform::RegView view) {
    const std::string key = inView(asciiUpper(keyPath), view);
    // Joined this way, the mark is the same one that failRead() sets for the full value path.
    if (unreadable_.count(key + "\\" + asciiUpper(name))) return {platform::kRegAccessDenied, {}};
    auto it = findIn(key, name);
    if (it == values_.end()) return {platform::kRegFileNotFound, {}};
    return {platform::kRegSuccess, rawOf(*it)};
}

platform::RegStatus FakeRegistry::regWriteRawIn(const std::string& keyPath, const std::string& name,
                                                platform::RegView view, const platform::RegRawValue& value) {
    const std::string key = inView(asciiUpper(keyPath), view);
    for (const auto& prefix : deniedPrefixes_)
        if (startsWith(key + "\\" + asciiUpper(name), prefix)) return {platform::kRegAccessDenied};
    const std::size_t software = std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\").size();
    // key is upper-cased and serves only for comparing; storedKey keeps the caller's case. The two
    // differ only when the view redirected the key: "HKEY_LOCAL_MACHINE\Software\Acme" is then
    // stored as "HKEY_LOCAL_MACHINE\Software\WOW6432Node\Acme".
    const std::string storedKey =
        key == asciiUpper(keyPath) ? keyPath : keyPath.substr(0, software) + "WOW6432Node\\" + keyPath.substr(software);
    makeKey(storedKey);
    const std::string type = typeName(value.type);
    // Both forms are kept: the text for regRead(), regReadString() and get(), the exact bytes for
    // the raw reads. Types that are neither strings nor numbers have their bytes as data.
    std::string data = value.bytes;
    if (isString(type))
        data = utf8(value.bytes);
    else if (type == "REG_DWORD" || type == "REG_QWORD")
        data = std::to_string(fromLittleEndian(value.bytes));
    auto it = findIn(key, name);
    if (it == values_.end()) {
        // The last field is nom, just after the backslash that joins key and name. It marks where
        // the name starts even when the name holds backslashes itself.
        values_.push_back({storedKey + "\\" + name, data, type, value.bytes, storedKey.size() + 1});
    } else {
        // Path and nom stay, so a value written again in another case keeps its first spelling.
        it->data = data, it->type = type, it->raw = value.bytes;
    }
    return {platform::kRegSuccess};
}

platform::RegStatus FakeRegistry::regWriteRaw(const std::string& valuePath, platform::RegView view,
                                              const platform::RegRawValue& value) {
    // Denied prefixes are matched against the path after redirection, as in regWriteRawIn().
    const std::string path = inView(asciiUpper(valuePath), view);
    for (const auto& prefix : deniedPrefixes_)
        if (startsWith(path, prefix)) return {platform::kRegAccessDenied};
    const std::string type = typeName(value.type);
    std::string data = value.bytes;
    if (isString(type))
        data = utf8(value.bytes);
    else if (type == "REG_DWORD" || type == "REG_QWORD")
        data = std::to_string(fromLittleEndian(value.bytes));
    // Redirected into WOW6432Node, the name keeps its case, as set() is given it.
    const std::size_t software = std::string("HKEY_LOCAL_MACHINE\\SOFTWARE\\").size();
    const std::string stored = path == asciiUpper(valuePath)
                                   ? valuePath
                                   : valuePath.substr(0, software) + "WOW6432Node\\" + valuePath.substr(software);
    set(stored, data, type);
    // This must follow set(), which clears the raw bytes. The same path was stored just above, so
    // find() cannot miss it.
    find(stored)->raw = value.bytes;
    return {platform::kRegSuccess};
}

// Counted while it lives, as Windows counts the handles a program holds.
class FakeRegistry::Key final : public platform::RegKey {
public:
    Key(FakeRegistry& registry, std::string path) : registry_(registry), path_(std::move(path)) {
        ++registry_.openKeys_;
    }
    // Writes to the registry, so the registry must outlive the keys it has opened.
    ~Key() override { --registry_.openKeys_; }

    platform::RegResult<std::string> enumValue(std::uint32_t index) override {
        return registry_.enumValueOf(path_, index);
    }
    platform::RegStatus deleteValue(const std::string& name) override { return registry_.deleteValueOf(path_, name); }

private:
    FakeRegistry& registry_;
    const std::string path_;  // upper-cased, in the key's view
};

platform::RegResult<std::unique_ptr<platform::RegKey>> FakeRegistry::openKey(std::uint32_t root,
                                                                             const std::string& subKey,
                                                                             platform::RegView view) {
    const char* name = rootName(root);
    if (!name) return {kInvalidHandle, nullptr};
    // Final backslashes go because keys_ holds its paths without them; "Software\Acme\" opens the
    // same key as "Software\Acme".
    std::string sub = subKey;
    while (!sub.empty() && sub.back() == '\\') sub.pop_back();
    const std::string path = inView(asciiUpper(sub.empty() ? std::string(name) : std::string(name) + "\\" + sub), view);
    // A root opens even when nothing was stored below it; a sub-key must have been recorded by
    // makeKey().
    if (!sub.empty() && !keys_.count(path)) return {platform::kRegFileNotFound, nullptr};
    return {platform::kRegSuccess, std::make_unique<Key>(*this, path)};
}

platform::RegResult<std::string> FakeRegistry::enumValueOf(const std::string& keyPath, std::uint32_t index) const {
    // A planned failure comes first, so it is reported for its index even when a value stands
    // there.
    if (auto f = enumFailures_.find({keyPath, index}); f != enumFailures_.end()) return {f->second, {}};
    std::uint32_t n = 0;
    for (const Value& v : values_) {
        if (asciiUpper(keyOfValue(v)) != keyPath) continue;
        // n counts only the values of this key, in the order they are stored. Deleting one moves
        // the later ones down: after index 0 is deleted, the former index 1 answers to 0.
        if (n++ == index) return {platform::kRegSuccess, nameOfValue(v)};
    }
    // For a key given to endlessEnum(), running past the last value reports a deleted key instead
    // of the normal end.
    return {endless_.count(keyPath) ? platform::kRegKeyDeleted : platform::kRegNoMoreItems, {}};
}

platform::RegStatus FakeRegistry::deleteValueOf(const std::string& keyPath, const std::string& name) {
    // The prefix is matched against the key alone, not the value path as in the writers, so a
    // prefix that includes a value's name does not match.
    for (const auto& prefix : deniedDeletes_)
        if (startsWith(keyPath, prefix)) return {platform::kRegAccessDenied};
    auto v = findIn(keyPath, name);
    if (v == values_.end()) return {platform::kRegFileNotFound};
    values_.erase(v);
    return {platform::kRegSuccess};
}

std::string FakeRegistry::describe(std::int32_t code) const {
    switch (code) {
        case platform::kRegSuccess:
            return "L'opération a réussi.";
        case platform::kRegFileNotFound:
            return "Le fichier spécifié est introuvable.";
        case platform::kRegAccessDenied:
            return "Accès refusé.";
        // Other codes show their number: 87 gives "Erreur 87.".
        default:
            return "Erreur " + std::to_string(code) + ".";
    }
}

void FakeRegistry::set(const std::string& valuePath, const std::string& data, const std::string& type) {
    makeKey(parentOf(valuePath));
    // An existing value keeps its path and nom but loses its raw bytes; otherwise a raw read would
    // go on giving the bytes of the old data.
    auto it = find(valuePath);
    if (it != values_.end())
        *it = {it->path, data, type, std::nullopt, it->nom};
    else
        values_.push_back({valuePath, data, type, std::nullopt});
}

// Looks straight at the store: no view is applied, and failRead() marks do not count.
std::optional<std::string> FakeRegistry::get(const std::string& valuePath) const {
    auto it = find(valuePath);
    if (it == values_.end()) return std::nullopt;
    return it->data;
}

std::optional<std::string> FakeRegistry::typeOf(const std::string& valuePath) const {
    auto it = find(valuePath);
    if (it == values_.end()) return std::nullopt;
    return it->type;
}

void FakeRegistry::erase(const std::string& valuePath) {
    auto it = find(valuePath);
    if (it != values_.end()) values_.erase(it);
}

void FakeRegistry::makeKey(const std::string& keyPath) {
    // Climbs from the key to its root: "A\B\C" records "A\B\C" and "A\B", then stops at "A", which
    // has no backslash. The root is not recorded, which is why openKey() accepts it without a
    // lookup. Nothing here takes a key out again, so it can still be opened after its last value
    // is gone.
    for (std::string p = asciiUpper(keyPath); p.find('\\') != std::string::npos; p = parentOf(p)) {
        while (!p.empty() && p.back() == '\\') p.pop_back();
        keys_.insert(p);
    }
}

void FakeRegistry::failRead(const std::string& valuePath, bool fail) {
    if (fail)
        unreadable_.insert(asciiUpper(valuePath));
    else
        unreadable_.erase(asciiUpper(valuePath));
}

// A plain text prefix, not a key: "HKEY_CURRENT_USER\Soft" also denies everything below
// "HKEY_CURRENT_USER\Software". Taking it back needs the same prefix, in any case.
void FakeRegistry::denyWrite(const std::string& prefix, bool deny) {
    if (deny)
        deniedPrefixes_.insert(asciiUpper(prefix));
    else
        deniedPrefixes_.erase(asciiUpper(prefix));
}

void FakeRegistry::denyDelete(const std::string& prefix, bool deny) {
    if (deny)
        deniedDeletes_.insert(asciiUpper(prefix));
    else
        deniedDeletes_.erase(asciiUpper(prefix));
}

// The key is matched as the open key holds it, after its view was applied. A second call for the
// same index replaces the code.
void FakeRegistry::failEnum(const std::string& keyPath, std::uint32_t index, std::int32_t code) {
    enumFailures_[{asciiUpper(keyPath), index}] = code;
}

void FakeRegistry::endlessEnum(const std::string& keyPath) { endless_.insert(asciiUpper(keyPath)); }

}  // namespace fake
