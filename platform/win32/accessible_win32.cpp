// What a screen reader (Microsoft Active Accessibility) reads of the
// controls. Each control answers WM_GETOBJECT with the system's proxy of its
// standard counterpart (the static control's for the program's own label
// class), wrapped so that the role and the name are the ones that
// counterpart has on Windows whatever the proxy of the system at hand gives,
// and so that rows the proxy cannot read (a canvas's, a list drawn from the
// model) are read from the program.
//
// oleacc is bound at run time, not imported: a run that no screen reader
// reads never loads it.
#include <oleacc.h>

#include <new>

#include "platform/win32/controls_win32.h"
#include "platform/win32/shell_win32.h"
#include "platform/win32/text.h"

namespace platform::win32 {

long ControlCore::accessibleRole() const {
    switch (def_.kind) {
        case ControlKind::Label:
            return ROLE_SYSTEM_STATICTEXT;
        case ControlKind::Button:
            return ROLE_SYSTEM_PUSHBUTTON;
        case ControlKind::CheckBox:
            return ROLE_SYSTEM_CHECKBUTTON;
        case ControlKind::OptionButton:
            return ROLE_SYSTEM_RADIOBUTTON;
        case ControlKind::TextBox:
            return ROLE_SYSTEM_TEXT;
        case ControlKind::ListBox:
        case ControlKind::Canvas:  // its rows are the items
            return ROLE_SYSTEM_LIST;
        case ControlKind::Slider:
            return ROLE_SYSTEM_SLIDER;
        case ControlKind::Image:
            break;
    }
    return ROLE_SYSTEM_GRAPHIC;
}

std::string ControlCore::accessibleName() const {
    switch (def_.kind) {
        case ControlKind::Label:
        case ControlKind::Button:
        case ControlKind::CheckBox:
        case ControlKind::OptionButton:
            // The caption as designed, not the lines a wrapped button shows.
            return caption_;
        default:
            break;
    }
    if (def_.kind != ControlKind::Image) {
        const ControlCore* before = form_.controlBefore(*this);
        if (before && before->def_.kind == ControlKind::Label && !before->caption_.empty()) return before->caption_;
    }
    if (!def_.accessibleName.empty()) return std::string(def_.accessibleName);
    if (!tip_.empty()) return tip_;
    // A picture that says nothing of its own illustrates its window.
    return def_.kind == ControlKind::Image ? form_.caption() : std::string();
}

namespace {

struct OleAcc {
    decltype(&CreateStdAccessibleObject) createObject = nullptr;
    decltype(&CreateStdAccessibleProxyW) createProxy = nullptr;
    decltype(&LresultFromObject) lresult = nullptr;
    decltype(&SysAllocStringLen) allocString = nullptr;
    bool ready() const { return createObject && lresult && allocString; }
};

template <class F>
F bound(HMODULE dll, const char* name) {
    return dll ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name))) : nullptr;
}

const OleAcc& oleAcc() {
    static const OleAcc acc = [] {
        OleAcc a;
        HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        HMODULE oleaut = LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        a.createObject = bound<decltype(a.createObject)>(oleacc, "CreateStdAccessibleObject");
        a.createProxy = bound<decltype(a.createProxy)>(oleacc, "CreateStdAccessibleProxyW");
        a.lresult = bound<decltype(a.lresult)>(oleacc, "LresultFromObject");
        a.allocString = bound<decltype(a.allocString)>(oleaut, "SysAllocStringLen");
        // Wine exports the proxy of a named class as a stub that ends the
        // process: there labels take the generic proxy of a client area.
        if (bound<void (*)()>(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) a.createProxy = nullptr;
        return a;
    }();
    return acc;
}

HRESULT giveString(const std::string& text, BSTR* out) {
    if (!out) return E_POINTER;
    const std::wstring w = widen(text);
    *out = oleAcc().allocString(w.c_str(), static_cast<UINT>(w.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool isSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The system's proxy, with the role, the name and, where the control keeps
// them itself, the items. It asks the control at each call: a control gone
// since answers as its proxy does.
class Accessible final : public IAccessible, public IOleWindow {
public:
    Accessible(HWND hwnd, IAccessible* proxy) : hwnd_(hwnd), proxy_(proxy) {}
    Accessible(const Accessible&) = delete;
    Accessible& operator=(const Accessible&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
        } else if (iid == IID_IOleWindow) {
            *out = static_cast<IOleWindow*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }

    // IOleWindow
    STDMETHODIMP GetWindow(HWND* out) override {
        if (!out) return E_POINTER;
        *out = hwnd_;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL /*enter*/) override { return E_NOTIMPL; }

    // IDispatch: the proxy's.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { return proxy_->GetTypeInfoCount(n); }
    STDMETHODIMP GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return proxy_->GetTypeInfo(i, lcid, info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return proxy_->GetIDsOfNames(iid, names, n, lcid, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* error, UINT* arg) override {
        return proxy_->Invoke(id, iid, lcid, flags, params, result, error, arg);
    }

    // IAccessible
    STDMETHODIMP get_accParent(IDispatch** out) override { return proxy_->get_accParent(out); }
    STDMETHODIMP get_accChildCount(long* out) override {
        if (!out) return E_POINTER;
        if (ownsItems()) {
            *out = core()->accessibleItemCount();
            return S_OK;
        }
        return proxy_->get_accChildCount(out);
    }
    STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
        if (!ownsItems()) return proxy_->get_accChild(child, out);
        if (!out) return E_POINTER;
        *out = nullptr;
        return item(child) >= 0 ? S_FALSE : E_INVALIDARG;  // rows are simple elements
    }
    STDMETHODIMP get_accName(VARIANT child, BSTR* out) override {
        ControlCore* c = core();
        if (!c) return proxy_->get_accName(child, out);
        if (isSelf(child)) return giveString(c->accessibleName(), out);
        if (child.vt == VT_I4 && child.lVal > 0)
            if (auto text = c->accessibleItem(static_cast<int>(child.lVal - 1))) return giveString(*text, out);
        return ownsItems() ? E_INVALIDARG : proxy_->get_accName(child, out);
    }
    STDMETHODIMP get_accValue(VARIANT child, BSTR* out) override {
        return ownItem(child) ? none(out) : proxy_->get_accValue(child, out);
    }
    STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override {
        return ownItem(child) ? none(out) : proxy_->get_accDescription(child, out);
    }
    STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override {
        if (!out) return E_POINTER;
        ControlCore* c = core();
        if (c && (isSelf(child) || ownItem(child))) {
            out->vt = VT_I4;
            out->lVal = isSelf(child) ? c->accessibleRole() : ROLE_SYSTEM_LISTITEM;
            return S_OK;
        }
        return ownsItems() ? E_INVALIDARG : proxy_->get_accRole(child, out);
    }
    STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
        if (!ownItem(child)) return proxy_->get_accState(child, out);
        if (!out) return E_POINTER;
        ControlCore* c = core();
        out->vt = VT_I4;
        if (c->def().kind == ControlKind::Canvas) {
            out->lVal = STATE_SYSTEM_READONLY;
        } else {
            const bool selected = c->accessibleSelection() == item(child);
            out->lVal = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE |
                        (selected ? STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED : 0);
        }
        return S_OK;
    }
    STDMETHODIMP get_accHelp(VARIANT child, BSTR* out) override {
        return ownItem(child) ? none(out) : proxy_->get_accHelp(child, out);
    }
    STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return ownItem(child) ? S_FALSE : proxy_->get_accHelpTopic(file, child, topic);
    }
    STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* out) override {
        return ownItem(child) ? none(out) : proxy_->get_accKeyboardShortcut(child, out);
    }
    STDMETHODIMP get_accFocus(VARIANT* out) override { return proxy_->get_accFocus(out); }
    STDMETHODIMP get_accSelection(VARIANT* out) override { return proxy_->get_accSelection(out); }
    STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override {
        return ownItem(child) ? none(out) : proxy_->get_accDefaultAction(child, out);
    }
    STDMETHODIMP accSelect(long flags, VARIANT child) override {
        return ownItem(child) ? DISP_E_MEMBERNOTFOUND : proxy_->accSelect(flags, child);
    }
    STDMETHODIMP accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
        return ownItem(child) ? DISP_E_MEMBERNOTFOUND : proxy_->accLocation(x, y, w, h, child);
    }
    // From the canvas to its first or last row, and from row to row.
    STDMETHODIMP accNavigate(long dir, VARIANT start, VARIANT* out) override {
        if (!ownsItems() || !(isSelf(start) || ownItem(start))) return proxy_->accNavigate(dir, start, out);
        if (!out) return E_POINTER;
        out->vt = VT_EMPTY;
        const long n = core()->accessibleItemCount();
        long to = 0;
        if (isSelf(start)) {
            if (dir == NAVDIR_FIRSTCHILD) to = 1;
            if (dir == NAVDIR_LASTCHILD) to = n;
            if (to == 0) return proxy_->accNavigate(dir, start, out);
        } else if (dir == NAVDIR_NEXT || dir == NAVDIR_DOWN) {
            to = start.lVal + 1;
        } else if (dir == NAVDIR_PREVIOUS || dir == NAVDIR_UP) {
            to = start.lVal - 1;
        }
        if (to < 1 || to > n) return S_FALSE;
        out->vt = VT_I4;
        out->lVal = to;
        return S_OK;
    }
    STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override { return proxy_->accHitTest(x, y, out); }
    STDMETHODIMP accDoDefaultAction(VARIANT child) override {
        return ownItem(child) ? DISP_E_MEMBERNOTFOUND : proxy_->accDoDefaultAction(child);
    }
    STDMETHODIMP put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    STDMETHODIMP put_accValue(VARIANT child, BSTR value) override { return proxy_->put_accValue(child, value); }

private:
    ~Accessible() { proxy_->Release(); }

    ControlCore* core() const {
        return IsWindow(hwnd_) ? reinterpret_cast<ControlCore*>(GetWindowLongPtrW(hwnd_, GWLP_USERDATA)) : nullptr;
    }
    // The items are answered here where the proxy knows none of them: a
    // canvas's, and a list's where the proxy counts no rows (Wine's) while
    // the list has some. Elsewhere the proxy answers for them but their names.
    bool ownsItems() const {
        ControlCore* c = core();
        if (!c) return false;
        if (c->def().kind == ControlKind::Canvas) return true;
        if (c->def().kind != ControlKind::ListBox || c->accessibleItemCount() <= 0) return false;
        long counted = 0;
        return FAILED(proxy_->get_accChildCount(&counted)) || counted == 0;
    }
    // The row a child id names, from 0; -1 for none.
    int item(const VARIANT& child) const {
        ControlCore* c = core();
        if (!c || child.vt != VT_I4 || child.lVal < 1 || child.lVal > c->accessibleItemCount()) return -1;
        return static_cast<int>(child.lVal - 1);
    }
    bool ownItem(const VARIANT& child) const { return ownsItems() && item(child) >= 0; }
    static HRESULT none(BSTR* out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        return S_FALSE;
    }

    LONG refs_ = 1;
    HWND hwnd_;
    IAccessible* proxy_;
};

}  // namespace

LRESULT answerGetObject(ControlCore& control, WPARAM wp, LPARAM lp) {
    if (static_cast<DWORD>(lp) != static_cast<DWORD>(OBJID_CLIENT)) return 0;
    const OleAcc& acc = oleAcc();
    if (!acc.ready()) return 0;
    // LresultFromObject marshals the object through COM.
    enterComApartment();
    HWND hwnd = control.hwnd();
    const ControlKind kind = control.def().kind;
    IAccessible* proxy = nullptr;
    // The program's own label class stands for the system's static control.
    HRESULT hr =
        (kind == ControlKind::Label || kind == ControlKind::Image) && acc.createProxy
            ? acc.createProxy(hwnd, L"Static", OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&proxy))
            : acc.createObject(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&proxy));
    if (FAILED(hr) || !proxy) return 0;
    auto* object = new (std::nothrow) Accessible(hwnd, proxy);
    if (!object) {
        proxy->Release();
        return 0;
    }
    LRESULT r = acc.lresult(__uuidof(IAccessible), wp, static_cast<IAccessible*>(object));
    object->Release();
    return r < 0 ? 0 : r;
}

}  // namespace platform::win32
