// What screen readers are told after a click, the two ways Windows has.
//
// From Windows 10 (1709) on, UI Automation carries a notification: one text,
// spoken as given, after what is being said (Narrator; NVDA speaks those of
// the foreground window). Before that, the changed controls become polite
// live regions (their LiveSetting, through oleacc's annotations) and tell of
// their change, which Narrator reads from Windows 8 on. UI Automation's
// calls are looked for at run time, so that the program still starts on
// Windows 7, where neither is heard.
#include <oleacc.h>

#include <span>

#include "win32/Win32Native.h"

namespace forms::win32 {

namespace {

// Not in every SDK's headers, whose values Windows has fixed.
constexpr DWORD kEventObjectLiveRegionChanged = 0x8019;
constexpr GUID kLiveSettingProperty = {
    0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG kLiveSettingPolite = 1;
constexpr int kNotificationKindActionCompleted = 2;
// Let what is being said end; of several waiting, only the latest.
constexpr int kNotificationProcessingCurrentThenMostRecent = 4;

// A provider is an IRawElementProviderSimple, a COM interface: only passed
// on and released here.
using HostProviderFromHwnd = HRESULT(WINAPI*)(HWND, IUnknown**);
using RaiseNotification = HRESULT(WINAPI*)(IUnknown*, int kind, int processing, BSTR text,
                                           BSTR activityId);

struct UiAutomation {
    HostProviderFromHwnd hostProvider = nullptr;
    RaiseNotification raiseNotification = nullptr;
};

const UiAutomation& TheUiAutomation() {
    static const UiAutomation calls = [] {
        UiAutomation found;
        // From the system folder only; loaded for the program's life.
        HMODULE module =
            LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module == nullptr) return found;
        found.hostProvider = reinterpret_cast<HostProviderFromHwnd>(
            reinterpret_cast<void*>(GetProcAddress(module, "UiaHostProviderFromHwnd")));
        found.raiseNotification = reinterpret_cast<RaiseNotification>(
            reinterpret_cast<void*>(GetProcAddress(module, "UiaRaiseNotificationEvent")));
        return found;
    }();
    return calls;
}

// Sent from the window that has the focus, which screen readers follow.
bool Notify(HWND window, std::wstring_view text) {
    const UiAutomation& uia = TheUiAutomation();
    if (uia.hostProvider == nullptr || uia.raiseNotification == nullptr) return false;
    IUnknown* provider = nullptr;
    if (FAILED(uia.hostProvider(window, &provider)) || provider == nullptr) return false;
    BSTR spoken = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    BSTR activity = SysAllocString(L"RefValResult");
    const bool raised = spoken != nullptr && activity != nullptr &&
                        SUCCEEDED(uia.raiseNotification(
                            provider, kNotificationKindActionCompleted,
                            kNotificationProcessingCurrentThenMostRecent, spoken, activity));
    SysFreeString(activity);
    SysFreeString(spoken);
    provider->Release();
    return raised;
}

// Makes the changed controls polite live regions: their LiveSetting, set
// through oleacc's annotations, for as long as the controls live.
void MarkPolite(std::span<const HWND> changed) {
    // COM on this, the window's thread, for as long as the program runs.
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!com) return;
    IAccPropServices* services = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&services))))
        return;
    VARIANT polite;
    VariantInit(&polite);
    polite.vt = VT_I4;
    polite.lVal = kLiveSettingPolite;
    for (HWND control : changed) {
        services->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                              kLiveSettingProperty, polite);
    }
    services->Release();
}

}  // namespace

void Announce(HWND window, std::wstring_view text, std::span<const HWND> changed) {
    HWND focused = GetFocus();
    if (focused == nullptr || (focused != window && !IsChild(window, focused))) focused = window;
    if (Notify(focused, text)) return;
    MarkPolite(changed);
    // Told even where the annotation could not be set (Wine has none).
    for (HWND control : changed)
        NotifyWinEvent(kEventObjectLiveRegionChanged, control, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace forms::win32
