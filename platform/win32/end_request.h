#pragma once
// How one of our programs asks a running launcher to end. Shared by the
// windows (which answer) and the process functions (which ask); the setup's
// script spells the same names.
//
// Every top-level window of ours carries the property kEndRequestName: the
// hub window with kEndRequestHub, the others with kEndRequestOther, so that
// a window without it belongs to a launcher too old to be asked. The
// request is the registered message of the same name, sent to the hub; the
// hub replies kEndRequestAccepted at once (before it saves, which may show
// a message) and then ends, or stays when the user's work cannot be kept.

#include <windows.h>

namespace platform::win32 {

inline constexpr wchar_t kEndRequestName[] = L"Startivella.Fin";
inline constexpr UINT_PTR kEndRequestOther = 1, kEndRequestHub = 2;
inline constexpr LRESULT kEndRequestAccepted = 1;

inline UINT endRequestMessage() {
    static const UINT message = RegisterWindowMessageW(kEndRequestName);
    return message;
}

}  // namespace platform::win32
