// Files, registry and shell (with the tray icon) of the fake platform.
#include <array>

#include "platform/fake/fake_internal.h"
#include "platform/fake/fake_platform.h"

namespace fake {

namespace {

// "C:\" becomes "C:", the form in which makeFolder() stores a drive.
std::string withoutFinalBackslash(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
}

// The folder part of a path: the text before its last backslash.
std::string parentOf(const std::string& path) {
    auto pos = path.rfind('\\');
    return pos == std::string::npos ? std::string() : path.substr(0, pos);
}

// Code page 1252 from 0x80 to 0x9F; the five holes map to the C1 controls,
// as MultiByteToWideChar maps them.
constexpr std::array<char32_t, 32> kHigh1252 = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80 to 0x9F, a byte and its code point have the same number; 0x80 gives U+20AC through
// the table.
char32_t fromByte(unsigned char b) { return b >= 0x80 && b <= 0x9F ? kHigh1252[b - 0x80] : b; }

std::optional<unsigned char> toByte(char32_t cp) {
    // Code points from U+0080 to U+009F are left to the table, since only the five holes stand for
    // themselves: U+0081 gives 0x81, while U+0080 is not there and gives nullopt. U+20AC is found
    // at index 0 and gives 0x80.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHigh1252.size(); ++i)
        if (kHigh1252[i] == cp) return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// The next code point of strict UTF-8 (no overlongs, no surrogates); nullopt when invalid.
std::optional<char32_t> nextCodePoint(std::string_view s, std::size_t& i) {
    // i must be below s.size(). It moves only when a code point is returned; fromAnsi() relies on
    // that to step over a bad byte itself.
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len;
    char32_t cp, min;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        // A continuation byte (0x80 to 0xBF) or one from 0xF8 up cannot start a sequence.
        return std::nullopt;
    }
    if (i + len > s.size()) return std::nullopt;
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    // min is the smallest value that needs this length: C0 80 decodes to 0, below 0x80, and is
    // refused as an overlong form.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += len;
    return cp;
}

}  // namespace

// --- FakeFiles ---

std::optional<std::string> FakeFiles::read(const std::string& path) {
    const std::string key = asciiLower(path);
    // A file marked by failRead() looks the same to the caller as a missing one; lastError_ is not
    // set in either case.
    if (unreadable_.count(key)) return std::nullopt;
    auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return it->second.bytes;
}

bool FakeFiles::writeReplace(const std::string& path, std::string_view bytes) {
    // Counts attempts: refused writes and those on a full disk are included.
    ++writes_;
    const std::string key = asciiLower(path);
    // Comes before the cleanup, so a refused save leaves the older temporary files where they are.
    if (refused(path)) return false;
    // As on Windows: the new files that saves of this file left behind when
    // the process ended before their rename go first.
    for (auto it = files_.lower_bound(key + ".~"); it != files_.end() && it->first.starts_with(key + ".~");) {
        // Keys with the same prefix are adjacent in the ordered map, so the loop can stop at the
        // first one without it. Saving "C:\d\a.ini" removes "c:\d\a.ini.~1.tmp" but not
        // "c:\d\a.ini.~1.bak", nor a file inside a folder whose name begins that way.
        if (it->first.ends_with(".tmp") && it->first.find('\\', key.size()) == std::string::npos) {
            // The name goes first, while it->first can still be read; erase() then gives the entry
            // to go on from.
            names_.erase(it->first);
            it = files_.erase(it);
        } else {
            ++it;
        }
    }
    // A full disk: the new file beside the old one was partly written and
    // then removed; the old file never was touched.
    if (diskFull_) {
        lastError_ = {platform::kErrorDiskFull, "Espace insuffisant sur le disque."};
        return false;
    }
    auto it = files_.find(key);
    // A replaced file keeps its attributes and the case of its first name; a new one takes the
    // path as given and the archive bit.
    const unsigned attributes = it == files_.end() ? platform::kAttrArchive : it->second.attributes;
    put(it == files_.end() ? path : names_[key], std::string(bytes), attributes);
    return true;
}

bool FakeFiles::append(const std::string& path, std::string_view bytes) {
    ++writes_;
    const std::string key = asciiLower(path);
    if (refused(path)) return false;
    // put() would create the folder, so the check has to come before it for an append to a missing
    // folder to fail.
    if (!folders_.count(asciiLower(parentOf(path)))) {
        lastError_ = {3, "Le chemin d'accès spécifié est introuvable."};
        return false;
    }
    if (diskFull_) {
        lastError_ = {platform::kErrorDiskFull, "Espace insuffisant sur le disque."};
        return false;
    }
    // An existing file grows in place and keeps its attributes and the case of its name.
    auto it = files_.find(key);
    if (it == files_.end())
        put(path, std::string(bytes));
    else
        it->second.bytes.append(bytes);
    return true;
}

bool FakeFiles::createFolder(const std::string& path) {
    const std::string key = asciiLower(withoutFinalBackslash(path));
    // A folder already there counts as success, even where writing is refused, because refused()
    // is asked only afterwards.
    if (folders_.count(key)) return true;
    if (refused(withoutFinalBackslash(path))) return false;
    // The parent must exist, so one call makes one level. A file of the same name gives 183, a
    // missing parent 3.
    if (files_.count(key) || !folders_.count(asciiLower(parentOf(withoutFinalBackslash(path))))) {
        lastError_ = {files_.count(key) ? 183u : 3u, "Impossible de créer le dossier."};
        return false;
    }
    makeFolder(path);
    return true;
}

// A folder the user may not write, or a file another program holds open.
bool FakeFiles::refused(const std::string& path) {
    // Only the folder directly above counts: a mark on "C:\A" does not refuse "C:\A\B\x.txt". The
    // error is set here, so callers just return false.
    if (unwritableFolders_.count(asciiLower(parentOf(path)))) {
        lastError_ = {platform::kErrorAccessDenied, "Accès refusé."};
        return true;
    }
    if (locked_.count(asciiLower(path)) || held_.count(asciiLower(path))) {
        lastError_ = {platform::kErrorSharingViolation,
                      "Le processus ne peut pas accéder au fichier car ce fichier est utilisé par un autre processus."};
        return true;
    }
    return false;
}

bool FakeFiles::exists(const std::string& path) {
    ++lookups_;
    const std::string key = asciiLower(withoutFinalBackslash(path));
    // Files and folders both count, with or without a final backslash. A file that failRead() made
    // unreadable still exists.
    return files_.count(key) || folders_.count(key);
}

bool FakeFiles::remove(const std::string& path) {
    const std::string key = asciiLower(path);
    if (refused(path)) return false;
    if (!files_.erase(key)) {
        lastError_ = {2, "Le fichier spécifié est introuvable."};
        return false;
    }
    names_.erase(key);
    // Drops the failRead() mark too, so a new file of the same name can be read.
    unreadable_.erase(key);
    return true;
}

std::vector<platform::DirEntry> FakeFiles::list(const std::string& folder, unsigned attributeMask) {
    const std::string dir = asciiLower(withoutFinalBackslash(folder));
    // As Dir: normal entries always; hidden, system and directory entries
    // only when the mask asks for each of their special bits.
    constexpr unsigned kSpecial = platform::kAttrHidden | platform::kAttrSystem | platform::kAttrDirectory;
    // Gives the special bits an entry has and the mask lacks; one such bit is enough to leave the
    // entry out. A hidden file with the archive bit is skipped for mask 0 and listed once the mask
    // has the hidden bit; the archive bit plays no part.
    auto fits = [&](unsigned attributes) { return (attributes & kSpecial & ~attributeMask) == 0; };
    auto nameOf = [&](const std::string& key) {
        // Keys are lower-cased; names_ holds the spelling to show. put() and makeFolder() write
        // both together, and what removes a file removes its name, so the entry is there for each
        // key listed.
        const std::string& given = names_[key];
        auto pos = given.rfind('\\');
        return pos == std::string::npos ? given : given.substr(pos + 1);
    };
    std::vector<platform::DirEntry> out;
    // Folders come before files. Comparing the parent exactly keeps out what lies deeper.
    for (const auto& f : folders_)
        if (parentOf(f) == dir && fits(platform::kAttrDirectory)) out.push_back({nameOf(f), platform::kAttrDirectory});
    for (const auto& [key, entry] : files_)
        if (parentOf(key) == dir && fits(entry.attributes)) out.push_back({nameOf(key), entry.attributes});
    return out;
}

namespace {
// The length of the run of ASCII bytes that starts at i.
std::size_t asciiRun(std::string_view s, std::size_t i) {
    // Gives 0 when the byte at i is not ASCII; the callers then decode one character from there.
    std::size_t j = i;
    while (j < s.size() && static_cast<unsigned char>(s[j]) < 0x80) ++j;
    return j - i;
}
}  // namespace

std::optional<std::string> FakeFiles::toAnsi(std::string_view utf8) const {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        // Runs of ASCII are the same bytes in both encodings: copy them whole.
        std::size_t run = asciiRun(utf8, i);
        if (run) {
            out.append(utf8.substr(i, run));
            i += run;
            continue;
        }
        auto cp = nextCodePoint(utf8, i);
        if (!cp) return std::nullopt;
        if (utf8Ansi_) return std::nullopt;
        auto b = toByte(*cp);
        // One character without a byte in code page 1252, such as U+4E2D, makes the whole result
        // nullopt rather than a text with a substitute in it.
        if (!b) return std::nullopt;
        out += static_cast<char>(*b);
    }
    return out;
}

std::string FakeFiles::fromAnsi(std::string_view ansi) const {
    if (!utf8Ansi_) return fromWindows1252(ansi);
    // Each invalid sequence becomes U+FFFD, as MultiByteToWideChar without MB_ERR_INVALID_CHARS has it.
    std::string out;
    for (std::size_t i = 0; i < ansi.size();) {
        // On failure i has not moved, so the other branch must step over one byte itself or the
        // loop would not end. The bytes 41 FF 42 give "A", U+FFFD and "B".
        if (auto cp = nextCodePoint(ansi, i))
            appendUtf8(out, *cp);
        else
            appendUtf8(out, 0xFFFD), ++i;
    }
    return out;
}

std::optional<std::string> FakeFiles::fromAnsiStrict(std::string_view ansi) const {
    // Code page 1252 has a code point for each byte, so this path cannot fail; only UTF-8 can be
    // invalid.
    if (!utf8Ansi_) return fromWindows1252(ansi);
    for (std::size_t i = 0; i < ansi.size();)
        if (!nextCodePoint(ansi, i)) return std::nullopt;
    return std::string(ansi);
}

std::string FakeFiles::fromWindows1252(std::string_view ansi) const {
    std::string out;
    out.reserve(ansi.size());
    for (std::size_t i = 0; i < ansi.size();) {
        std::size_t run = asciiRun(ansi, i);
        if (run) {
            out.append(ansi.substr(i, run));
            i += run;
            continue;
        }
        // One byte makes one character, which may take several bytes in UTF-8: E9 gives C3 A9, and
        // 80 gives E2 82 AC.
        appendUtf8(out, fromByte(static_cast<unsigned char>(ansi[i++])));
    }
    return out;
}

// Stores directly: refusals and the full disk are not looked at, and neither writes_ nor
// lastError_ changes. An existing file loses its old bytes and attributes.
void FakeFiles::put(const std::string& path, std::string bytes, unsigned attributes) {
    const std::string key = asciiLower(path);
    files_[key] = {std::move(bytes), attributes};
    names_[key] = path;
    if (std::string parent = parentOf(path); !parent.empty()) makeFolder(parent);
}

// Unlike remove(), it asks for no permission, sets no error and leaves a failRead() mark in place.
void FakeFiles::discard(const std::string& path) {
    files_.erase(asciiLower(path));
    names_.erase(asciiLower(path));
}

// Gives the bytes even of a file that failRead() made unreadable.
std::optional<std::string> FakeFiles::get(const std::string& path) const {
    auto it = files_.find(asciiLower(path));
    if (it == files_.end()) return std::nullopt;
    return it->second.bytes;
}

void FakeFiles::makeFolder(const std::string& path) {
    // The folder and every folder above it, down to the drive ("C:").
    for (std::string p = withoutFinalBackslash(path); !p.empty(); p = parentOf(p)) {
        const std::string key = asciiLower(p);
        // A folder is recorded together with those above it, so meeting a known one means the rest
        // are there too. "C:\A\B" adds "c:\a\b", "c:\a" and "c:"; a later "C:\A\D" adds only
        // itself. The first spelling of a folder's name also stays.
        if (!folders_.insert(key).second) break;
        names_[key] = p;
        if (p.find('\\') == std::string::npos) break;
    }
}

void FakeFiles::failRead(const std::string& path, bool fail) {
    if (fail)
        unreadable_.insert(asciiLower(path));
    else
        unreadable_.erase(asciiLower(path));
}

void FakeFiles::failWriteIn(const std::string& folder, bool fail) {
    const std::string key = asciiLower(withoutFinalBackslash(folder));
    if (fail)
        unwritableFolders_.insert(key);
    else
        unwritableFolders_.erase(key);
}

void FakeFiles::setDiskFull(bool full) { diskFull_ = full; }

void FakeFiles::lock(const std::string& path, bool locked) {
    if (locked)
        locked_.insert(asciiLower(path));
    else
        locked_.erase(asciiLower(path));
}

void FakeFiles::hold(const std::string& path) { held_.insert(asciiLower(path)); }

void FakeFiles::release(const std::string& path) {
    // Erases one entry through its iterator, not all equal ones, and does nothing for a path that
    // is not held.
    if (auto it = held_.find(asciiLower(path)); it != held_.end()) held_.erase(it);
}

bool FakeFiles::held(const std::string& path) const { return held_.count(asciiLower(path)) > 0; }

// --- FakeShell and its tray icon ---

// The icon as the program wants it (tip(), image()) apart from what the task
// bar shows (the shell's TrayState). The keeper decides, as on Windows, when
// to add, modify and retry; the shell's task bar answers.
class FakeTray final : public platform::KeptTrayIcon {
public:
    // The icon keeps a reference to the shell and uses it in its destructor, so the shell must
    // outlive it.
    explicit FakeTray(FakeShell& shell)
        : KeptTrayIcon(&shell.owner_.trace_), shell_(shell), retry_(shell.owner_, "trayRetry", kRetryMs, false) {
        retry_.onTick = [this] { keeper().retry(); };
    }
    ~FakeTray() override {
        // createTrayIcon() may already have put a newer icon in its place; without this test,
        // destroying the old one would cut the new one off from the shell.
        if (shell_.trayIcon_ == this) shell_.trayIcon_ = nullptr;
    }

    void taskbarCreated() { keeper().taskbarCreated(); }
    // Asks the task bar, not the icon: it is false while adds are being refused and after
    // recreateTaskbar(), even though the icon object exists.
    bool shown() const { return shell_.tray_.present; }

private:
    static constexpr int kRetryMs = 1000;

    // The task bar is the shell's.
    bool shellAdd() override { return shell_.shellAdd(); }
    bool shellModify() override { return shell_.shellModify(); }
    void shellDelete() override { shell_.shellDelete(); }
    void startRetries() override { retry_.setEnabled(true); }
    void stopRetries() override { retry_.setEnabled(false); }

    FakeShell& shell_;
    FakeTimer retry_;
};

bool FakeShell::shellAdd() {
    if (!trayIcon_) return false;
    // NIM_ADD of an icon already there fails, and so does one the task bar cannot take yet.
    if (tray_.present) return false;
    // Each attempt that gets this far uses up one refusal: after refuseTrayAdds(2), two adds fail
    // and the third succeeds. An add that fails because the icon is already present does not use
    // one.
    if (refuseAdds_ > 0) {
        --refuseAdds_;
        return false;
    }
    tray_.present = true;
    // A copy of the moment: a later change of tip or image reaches the task bar state only through
    // shellModify().
    tray_.tip = trayIcon_->tip();
    tray_.image = trayIcon_->image();
    ++tray_.adds;
    return true;
}

bool FakeShell::shellModify() {
    if (!trayIcon_ || !tray_.present) return false;
    ++tray_.modifies;
    tray_.tip = trayIcon_->tip();
    tray_.image = trayIcon_->image();
    return true;
}

void FakeShell::shellDelete() {
    tray_.present = false;
    // Counts each request, even when no icon was present.
    ++tray_.removes;
}

std::intptr_t FakeShell::execute(platform::WindowHandle owner, const std::optional<std::string>& verb,
                                 const std::string& file, const std::string& parameters,
                                 const std::optional<std::string>& directory, int showCommand) {
    // Recorded before the result is looked up, so launches set to fail are in the list too.
    calls_.push_back({owner_.now(), owner, verb, file, parameters, directory, showCommand});
    auto it = results_.find(asciiLower(file));
    // Without a setResult() for this file the call succeeds: ShellExecute reports success with a
    // value above 32. The result is copied before any waiting below, so a setResult() made
    // meanwhile does not change this call.
    const std::intptr_t result = it == results_.end() ? 42 : it->second;
    if (callMs_ > 0) owner_.ui_.idle([this] { owner_.runUntil(owner_.nowMs_ + callMs_); });
    return result;
}

platform::Opened FakeShell::open(platform::WindowHandle owner, const std::string& file, const std::string& parameters,
                                 const std::optional<std::string>& directory, int showCommand, bool keepProcess) {
    platform::Opened opened{execute(owner, std::nullopt, file, parameters, directory, showCommand), std::nullopt};
    const auto it = processIds_.find(asciiLower(file));
    // An id is given only when the caller asked for the process, the launch succeeded and
    // setProcess() named the file. A result of 2 therefore comes without an id.
    if (keepProcess && opened.result > 32 && it != processIds_.end()) opened.processId = it->second;
    return opened;
}

void FakeShell::setProcess(const std::string& file, std::uint32_t processId) {
    processIds_[asciiLower(file)] = processId;
}

std::unique_ptr<platform::TrayIcon> FakeShell::createTrayIcon(const platform::Form&) {
    auto tray = std::make_unique<FakeTray>(*this);
    // The caller owns the icon; the shell keeps a plain pointer that ~FakeTray() clears. A second
    // icon replaces the first as the one the shell talks to.
    trayIcon_ = tray.get();
    return tray;
}

std::optional<int> FakeShell::runElevated(const platform::Form* owner, const std::string& file,
                                          const std::string& parameters) {
    // Recorded even when no handler is set, in which case the result is nullopt. A null owner is
    // recorded as an empty name.
    elevated_.push_back({owner ? std::string(owner->name()) : std::string(), file, parameters});
    return onRunElevated ? onRunElevated(file, parameters) : std::nullopt;
}

// As ExpandEnvironmentStrings: %NAME% of a name not set, and a lone %, stay as they are.
std::string FakeShell::expandEnvironment(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t debut = text.find('%', i);
        const std::size_t fin = debut == std::string::npos ? debut : text.find('%', debut + 1);
        // No complete pair is left: the rest, with any lone %, is copied after the loop.
        if (fin == std::string::npos) break;
        out.append(text, i, debut - i);
        const auto it = environment_.find(asciiLower(text.substr(debut + 1, fin - debut - 1)));
        if (it != environment_.end()) {
            // The value is added as it is and scanning goes on after the closing %, so a %NAME%
            // inside a value is not expanded again.
            out += it->second;
            i = fin + 1;
        } else {
            // The closing % may open the next name.
            out.append(text, debut, fin - debut);
            // In "100% of %TEMP%" the first pair encloses " of ", which is not set. "100% of " is
            // copied up to the second %, which then opens %TEMP%.
            i = fin;
        }
    }
    out.append(text, i, std::string::npos);
    return out;
}

std::vector<std::string> FakeShell::programSearchFolders() {
    // The order is the search order: program folder, current folder, system folders, Windows, then
    // PATH. Duplicates are kept.
    std::vector<std::string> out{owner_.ui_.programFolder()};
    // The presence of the variable is enough to leave the current folder out; its value is not
    // looked at.
    if (!environment_.contains("nodefaultcurrentdirectoryinexepath")) out.push_back(currentFolder_);
    out.insert(out.end(), {"C:\\Windows\\system32", "C:\\Windows\\System", "C:\\Windows"});
    const auto path = environment_.find("path");
    if (path == environment_.end()) return out;
    std::size_t debut = 0;
    for (;;) {
        const std::size_t fin = path->second.find(';', debut);
        std::string dossier = path->second.substr(debut, fin == std::string::npos ? fin : fin - debut);
        // Quotes are removed only as a pair; the size test keeps a lone quote from counting as
        // both ends.
        if (dossier.size() >= 2 && dossier.front() == '"' && dossier.back() == '"')
            dossier = dossier.substr(1, dossier.size() - 2);
        // Empty pieces are skipped: C:\A;;"C:\B C" adds C:\A and C:\B C. The return comes after
        // this line so that the last piece, which no semicolon ends, is added too.
        if (!dossier.empty()) out.push_back(std::move(dossier));
        if (fin == std::string::npos) return out;
        debut = fin + 1;
    }
}

std::optional<platform::ShellLink> FakeShell::readShortcut(const std::string& path) {
    const auto it = shortcuts_.find(asciiLower(path));
    // setShortcut() gives only the target; the file itself must be among the fake files as well.
    // Once it is removed, the shortcut can no longer be read.
    if (it == shortcuts_.end() || !owner_.files_.get(path)) return std::nullopt;
    return it->second;
}

void FakeShell::setEnvironment(const std::string& name, std::string value) {
    // Names are stored in lower case, and expandEnvironment() lowers what it looks up, so %Temp%
    // and %TEMP% are the same variable.
    environment_[asciiLower(name)] = std::move(value);
}

void FakeShell::setShortcut(const std::string& path, platform::ShellLink link) {
    shortcuts_[asciiLower(path)] = std::move(link);
}

void FakeShell::setResult(const std::string& file, std::intptr_t result) { results_[asciiLower(file)] = result; }

void FakeShell::refuseTrayAdds(int n) { refuseAdds_ = n; }

// "TaskbarCreated" reaches the program as a message, at the next dispatch.
void FakeShell::recreateTaskbar() {
    // The icon is gone at once, but the program hears of it later; until then modifies fail and
    // trayEvent() does nothing.
    tray_.present = false;
    owner_.post(0, [this] {
        // Tested when the message runs, as the icon may have been destroyed since it was posted.
        if (trayIcon_) trayIcon_->taskbarCreated();
    });
}

void FakeShell::trayEvent(int code) {
    // The user can act only on an icon the task bar shows.
    if (!trayIcon_ || !trayIcon_->shown()) return;
    FakeTray* tray = trayIcon_;
    owner_.userEvent([this, tray, code] {
        // The icon may have been destroyed or replaced before the event runs. The pointers are
        // compared first, so tray is used only if it is still the current icon.
        if (trayIcon_ != tray || !tray->onEvent) return;
        // A copy, because the handler may replace onEvent or destroy the icon while it runs.
        auto handler = tray->onEvent;
        handler(code);
    });
}

void FakeShell::postTrayEvent(int code, int afterMs) {
    // Whether the icon is shown is decided when the time comes, not when the event is posted.
    owner_.post(afterMs, [this, code] { trayEvent(code); });
}

// --- FakeTrace ---

void FakeTrace::line(std::string_view area, std::string_view text) {
    const std::string line = platform::traceLine(owner_.ui_.exeName(), area, text);
    // Kept whatever the setting says, so has() finds lines that were not written to the file.
    lines_.push_back(line);
    // As Win32 reads the setting, at every line; written beside the files'
    // own bookkeeping, as the trace's own handle leaves the program's last error alone.
    if (owner_.registry_.typeOf(platform::kTraceSetting) != "REG_DWORD" ||
        owner_.registry_.get(platform::kTraceSetting) == "0")
        return;
    // The files as Win32's trace reaches them: straight, with no error of their own.
    struct Fichiers final : platform::TraceFiles {
        explicit Fichiers(FakeFiles& f) : files(f) {}
        FakeFiles& files;
        std::optional<std::uint64_t> size(const std::string& path) override {
            const auto bytes = files.get(path);
            return bytes ? std::optional<std::uint64_t>(bytes->size()) : std::nullopt;
        }
        bool replace(const std::string& from, const std::string& to) override {
            auto bytes = files.get(from);
            // With no source file the target is left as it was.
            if (!bytes) return false;
            // The bytes are a copy, so they can be moved into the target before the source is
            // discarded. An existing target is overwritten.
            files.put(to, std::move(*bytes));
            files.discard(from);
            return true;
        }
        bool append(const std::string& path, std::string_view bytes) override {
            // Stores the whole text again with the new bytes at its end, starting from nothing
            // when there is no file. Going through put(), it works on a full disk and does not
            // count as a write.
            files.put(path, files.get(path).value_or("") + std::string(bytes));
            return true;
        }
    } fichiers(owner_.files_);
    platform::appendTraceLine(fichiers, owner_.files_.userFolder(),
                              platform::traceFileLine(owner_.clock_.localNow(), line));
}

bool FakeTrace::has(std::string_view part) const {
    for (const std::string& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string FakeTrace::filePath() const { return owner_.files_.userFolder() + "\\" + platform::kTraceFileName; }

}  // namespace fake
