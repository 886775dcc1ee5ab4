/* Writes shell links (.lnk files) through the system's own shell-link object:
   IShellLinkW for the target, arguments and icon, IPersistFile::Save for the
   file. Under Wine this gives shortcuts as Wine's shell writes them.

     mklnk OUT.lnk TARGET [ARGUMENTS [ICONPATH ICONINDEX]]
         one link; an empty ARGUMENTS or ICONPATH sets nothing
     mklnk --set FOLDER
         the fixed set of test shortcuts, written into FOLDER

   Exit code 0 when every link was saved, 1 on a failure (told on stderr),
   2 on a bad command line. */
#define COBJMACROS
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

static int make_link(const wchar_t* out, const wchar_t* target, const wchar_t* args, const wchar_t* icon,
                     int icon_index) {
    IShellLinkW* link = NULL;
    HRESULT hr = CoCreateInstance(&CLSID_ShellLink, NULL, CLSCTX_INPROC_SERVER, &IID_IShellLinkW, (void**)&link);
    if (FAILED(hr)) {
        fwprintf(stderr, L"CoCreateInstance(ShellLink): 0x%08lx\n", (unsigned long)hr);
        return 1;
    }
    int rc = 0;
    /* SetPath answers S_FALSE for a target that does not exist: the link is
       still written, with the path alone. Anything else is a failure. */
    hr = IShellLinkW_SetPath(link, target);
    if (FAILED(hr)) {
        fwprintf(stderr, L"SetPath(%ls): 0x%08lx\n", target, (unsigned long)hr);
        rc = 1;
    }
    if (!rc && args && *args) {
        hr = IShellLinkW_SetArguments(link, args);
        if (FAILED(hr)) {
            fwprintf(stderr, L"SetArguments: 0x%08lx\n", (unsigned long)hr);
            rc = 1;
        }
    }
    if (!rc && icon && *icon) {
        hr = IShellLinkW_SetIconLocation(link, icon, icon_index);
        if (FAILED(hr)) {
            fwprintf(stderr, L"SetIconLocation: 0x%08lx\n", (unsigned long)hr);
            rc = 1;
        }
    }
    if (!rc) {
        IPersistFile* file = NULL;
        hr = IShellLinkW_QueryInterface(link, &IID_IPersistFile, (void**)&file);
        if (SUCCEEDED(hr)) {
            hr = IPersistFile_Save(file, out, TRUE);
            IPersistFile_Release(file);
        }
        if (FAILED(hr)) {
            fwprintf(stderr, L"Save(%ls): 0x%08lx\n", out, (unsigned long)hr);
            rc = 1;
        }
    }
    IShellLinkW_Release(link);
    return rc;
}

/* FOLDER\NAME into buf; 0 when it does not fit. */
static int join(wchar_t* buf, size_t size, const wchar_t* folder, const wchar_t* name) {
    size_t n = wcslen(folder);
    int slash = n > 0 && folder[n - 1] != L'\\' && folder[n - 1] != L'/';
    int w = _snwprintf(buf, size, slash ? L"%ls\\%ls" : L"%ls%ls", folder, name);
    return w > 0 && (size_t)w < size;
}

static int make_set(const wchar_t* folder) {
    static const struct {
        const wchar_t* name;
        const wchar_t* target;
        const wchar_t* args;
        const wchar_t* icon;
        int icon_index;
    } set[] = {
        {L"programme.lnk", L"C:\\Program Files\\Outils\\agenda.exe", NULL, NULL, 0},
        {L"arguments.lnk", L"C:\\Outils\\sync.exe", L"/minimized /profile=Maison", NULL, 0},
        {L"document-icone.lnk", L"D:\\Documents\\devis.xls", NULL, L"C:\\Outils\\agenda.exe", 0},
        /* C:\Programmes\Éditeur été\café.exe */
        {L"accents.lnk", L"C:\\Programmes\\\u00c9diteur \u00e9t\u00e9\\caf\u00e9.exe", NULL, NULL, 0},
    };
    int rc = 0;
    for (size_t i = 0; i < sizeof set / sizeof set[0]; ++i) {
        wchar_t out[MAX_PATH * 2];
        if (!join(out, sizeof out / sizeof out[0], folder, set[i].name)) {
            fwprintf(stderr, L"path too long: %ls\n", folder);
            return 1;
        }
        rc |= make_link(out, set[i].target, set[i].args, set[i].icon, set[i].icon_index);
    }
    return rc;
}

int wmain(int argc, wchar_t** argv) {
    int rc;
    if (argc == 3 && wcscmp(argv[1], L"--set") == 0) {
        rc = -1;
    } else if (argc == 3 || argc == 4 || argc == 6) {
        rc = -2;
    } else {
        fwprintf(stderr,
                 L"usage: mklnk OUT.lnk TARGET [ARGUMENTS [ICONPATH ICONINDEX]]\n"
                 L"       mklnk --set FOLDER\n");
        return 2;
    }
    HRESULT hr = CoInitializeEx(NULL, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (FAILED(hr)) {
        fwprintf(stderr, L"CoInitializeEx: 0x%08lx\n", (unsigned long)hr);
        return 1;
    }
    if (rc == -1) {
        rc = make_set(argv[2]);
    } else {
        const wchar_t* args = argc >= 4 ? argv[3] : NULL;
        const wchar_t* icon = argc == 6 ? argv[4] : NULL;
        int index = argc == 6 ? _wtoi(argv[5]) : 0;
        rc = make_link(argv[1], argv[2], args, icon, index);
    }
    CoUninitialize();
    return rc;
}
