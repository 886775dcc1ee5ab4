// Walks what a screen reader reads of the program's windows, as one would:
// from another process, through AccessibleObjectFromWindow. For each visible
// top-level window of the program's window class (or of the titles given),
// and each of its child windows in Z order, writes the accessible role and
// name, and the role and name of every item the object has. Lines of
// tab-separated fields, UTF-8, tabs and line breaks written as \t and \n:
//   window  <title>  <role>  <name>
//   control <class>  <visible 0/1>  <role>  <name>  <item count>  <window text>
//   item    <index from 1>  <role>  <name>
// Usage: a11y_walk <report file> [title...]. Exit code 0 when a window was
// walked, 1 otherwise.
#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t* w, int n = -1) {
    if (!w) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, w, n, s.data(), size, nullptr, nullptr);
    if (n < 0 && !s.empty()) s.pop_back();  // the terminating zero
    return s;
}

std::string field(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

std::string windowText(HWND hwnd) {
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return utf8(text);
}

VARIANT childId(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::string nameOf(IAccessible* acc, long id) {
    BSTR name = nullptr;
    if (FAILED(acc->get_accName(childId(id), &name)) || !name) return {};
    std::string s = utf8(name, static_cast<int>(SysStringLen(name)));
    SysFreeString(name);
    return s;
}

std::string roleOf(IAccessible* acc, long id) {
    VARIANT role;
    VariantInit(&role);
    if (FAILED(acc->get_accRole(childId(id), &role))) return "none";
    std::string s = role.vt == VT_I4 ? std::to_string(role.lVal) : "none";
    VariantClear(&role);
    return s;
}

IAccessible* clientOf(HWND hwnd) {
    // Not IID_IAccessible: mingw-w64's import library resolves that name to a thunk.
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&acc))))
        return nullptr;
    return acc;
}

void walk(HWND form, std::string& out) {
    IAccessible* acc = clientOf(form);
    out += "window\t" + field(windowText(form)) + "\t" + (acc ? roleOf(acc, CHILDID_SELF) : "none") + "\t" +
           (acc ? field(nameOf(acc, CHILDID_SELF)) : "") + "\n";
    if (acc) acc->Release();
    for (HWND c = GetWindow(form, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        wchar_t cls[128] = {};
        GetClassNameW(c, cls, 128);
        IAccessible* control = clientOf(c);
        long count = 0;
        if (control && FAILED(control->get_accChildCount(&count))) count = 0;
        out += "control\t" + field(utf8(cls)) + "\t" + (IsWindowVisible(c) ? "1" : "0") + "\t" +
               (control ? roleOf(control, CHILDID_SELF) : "none") + "\t" +
               (control ? field(nameOf(control, CHILDID_SELF)) : "") + "\t" + std::to_string(count) + "\t" +
               field(windowText(c)) + "\n";
        for (long i = 1; control && i <= count && i <= 1000; ++i)
            out += "item\t" + std::to_string(i) + "\t" + roleOf(control, i) + "\t" + field(nameOf(control, i)) + "\n";
        if (control) control->Release();
    }
}

struct Search {
    std::vector<std::wstring> titles;
    std::vector<HWND> found;
};

BOOL CALLBACK collect(HWND hwnd, LPARAM lp) {
    auto* search = reinterpret_cast<Search*>(lp);
    if (!IsWindowVisible(hwnd)) return TRUE;
    wchar_t cls[128] = {}, title[512] = {};
    GetClassNameW(hwnd, cls, 128);
    GetWindowTextW(hwnd, title, 512);
    if (search->titles.empty()) {
        if (lstrcmpW(cls, L"Startivella.Form") == 0) search->found.push_back(hwnd);
    } else {
        for (const auto& t : search->titles)
            if (t == title) search->found.push_back(hwnd);
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Search search;
    for (int i = 2; i < argc; ++i) search.titles.emplace_back(argv[i]);
    EnumWindows(&collect, reinterpret_cast<LPARAM>(&search));
    std::string out;
    for (HWND form : search.found) walk(form, out);
    HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
        CloseHandle(file);
    }
    CoUninitialize();
    return search.found.empty() ? 1 : 0;
}
