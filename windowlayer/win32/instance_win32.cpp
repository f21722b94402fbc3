// Win32 window layer: one running copy per user session. A named mutex in
// the session's namespace is the claim; the holder marks its main window
// with a window property of the same name, so a second start can find it and
// bring it to the front instead of opening a second dialog.
#include "windowlayer/win32/layer_win32.h"

namespace {

struct InstanceSearch {
    std::wstring name;
    HWND found;
};

BOOL CALLBACK find_marked_window(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<InstanceSearch*>(data);
    if (GetPropW(window, search->name.c_str()) == nullptr) {
        return TRUE;
    }
    search->found = window;
    return FALSE;
}

std::wstring session_name(const char* name)
{
    return L"Local\\" + widen(name, CP_ACP);
}

}  // namespace

int os_ClaimInstance(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    // Held until the process ends: the system releases it then, whatever way
    // the program ends.
    HANDLE claim = CreateMutexW(nullptr, TRUE, session_name(name).c_str());
    if (claim == nullptr) {
        return 1;   // no mutex to be had: do not refuse the user's start for that
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(claim);
        return 0;
    }
    return 1;
}

int os_MarkInstanceWindow(OsWindow window, const char* name)
{
    if (name == nullptr || !IsWindow(to_window(window))) {
        return 0;
    }
    return SetPropW(to_window(window), widen(name, CP_ACP).c_str(), reinterpret_cast<HANDLE>(1)) ? 1 : 0;
}

int os_ActivateInstanceWindow(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    InstanceSearch search{widen(name, CP_ACP), nullptr};
    EnumWindows(find_marked_window, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        return 0;
    }
    if (IsIconic(search.found)) {
        ShowWindow(search.found, SW_RESTORE);
    }
    // A message box or a document window in front of it takes the activation.
    HWND front = GetLastActivePopup(search.found);
    SetForegroundWindow(front != nullptr ? front : search.found);
    return 1;
}
