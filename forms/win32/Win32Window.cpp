// Windows and controls on the Windows API: a window class of the form
// library's own, and the system's EDIT, BUTTON and STATIC controls.
#include <memory>
#include <string>

#include "win32/Win32Native.h"

namespace forms::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"FormsForm";
constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL

int SystemColorOf(TColor color) {
    switch (color) {
        case TColor::clBtnFace:
            return COLOR_BTNFACE;
        case TColor::clWindowText:
            return COLOR_WINDOWTEXT;
    }
    return COLOR_BTNFACE;
}

BYTE CharsetOf(TFontCharset charset) {
    switch (charset) {
        case TFontCharset::DEFAULT_CHARSET:
            return kWindowsDefaultCharset;
    }
    return kWindowsDefaultCharset;
}

DWORD StyleOf(TBorderStyle border) {
    const DWORD titled = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    return border == TBorderStyle::bsSingle ? titled : titled | WS_THICKFRAME;
}
constexpr DWORD kFormExStyle = WS_EX_CONTROLPARENT;

// A call of Windows 10 (1607) and later, where there is one.
template <class Function>
Function FromUser32(const char* name) {
    FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
    return reinterpret_cast<Function>(reinterpret_cast<void*>(found));
}
using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
const auto kGetDpiForWindow = FromUser32<GetDpiForWindowCall>("GetDpiForWindow");

BOOL CALLBACK GiveFont(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

class Window;

class Control final : public native::Control {
public:
    Control(Window& window, TControlKind kind, native::ControlEvents& events);
    ~Control() override {
        if (IsWindow(handle_)) DestroyWindow(handle_);
    }

    HWND Handle() const { return handle_; }
    TControlKind Kind() const { return kind_; }
    native::ControlEvents& Events() const { return events_; }

    // The names tools see are the component's; Windows has none of its own.
    void SetName(std::string_view) override {}

    void SetText(std::string_view text) override { SetWindowTextW(handle_, ToWide(text).c_str()); }
    std::string Text() const override { return ToUtf8(WindowText(handle_)); }

    void SetBounds(const native::Rect& r) override {
        SetWindowPos(handle_, nullptr, r.left, r.top, r.width, r.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }

    native::Rect Bounds() const override {
        RECT r{};
        GetWindowRect(handle_, &r);
        MapWindowPoints(HWND_DESKTOP, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

    void Focus() override { ::SetFocus(handle_); }
    bool HasFocus() const override { return GetFocus() == handle_; }

    void SelectAll() override {
        if (kind_ == TControlKind::Edit) SendMessageW(handle_, EM_SETSEL, 0, -1);
    }

    void Press() override {
        if (kind_ == TControlKind::Button) SendMessageW(handle_, BM_CLICK, 0, 0);
    }

    // Windows' screen readers name a control after the static text just
    // before it in z-order; the order the form sets puts each label there.
    void SetLabelFor(native::Control*) override {}

private:
    TControlKind kind_;
    native::ControlEvents& events_;
    HWND handle_;
};

// The user data of every window this backend makes: its native object.
template <class T>
T* ObjectOf(HWND handle) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(handle, GWLP_USERDATA));
}

LRESULT CALLBACK FormProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterFormClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = FormProc;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The background is the form's colour, painted on WM_ERASEBKGND.
        windowClass.hbrBackground = nullptr;
        windowClass.lpszClassName = kFormClass;
        // The program's icon resource, as large and small icons.
        windowClass.hIcon = LoadIconW(Instance(), L"MAINICON");
        windowClass.hIconSm = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON,
                                                            GetSystemMetrics(SM_CXSMICON),
                                                            GetSystemMetrics(SM_CYSMICON), 0));
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    if (!registered) ThrowLastError("registering the form's window class");
}

class Window final : public native::Window {
public:
    explicit Window(native::WindowEvents& events) : events_(events) {
        RegisterFormClass();
        // Of some size already, so that its frame can be measured (Place).
        handle_ = CreateWindowExW(kFormExStyle, kFormClass, L"", StyleOf(TBorderStyle::bsSingle),
                                  CW_USEDEFAULT, CW_USEDEFAULT, 320, 240, nullptr, nullptr,
                                  Instance(), nullptr);
        if (handle_ == nullptr) ThrowLastError("creating the form's window");
        SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }

    ~Window() override {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
        DestroyWindow(handle_);
        if (font_ != nullptr) DeleteObject(font_);
    }

    HWND Handle() const { return handle_; }
    HFONT Font() const { return font_; }
    native::WindowEvents& Events() const { return events_; }
    int NextControlId() { return nextId_++; }

    std::unique_ptr<native::Control> CreateControl(TControlKind kind,
                                                   native::ControlEvents& events) override {
        return std::make_unique<Control>(*this, kind, events);
    }

    // The density of the monitor the window is on (the program is aware of
    // each monitor's, by its manifest), or the system's before Windows 10.
    int PixelsPerInch() const override {
        if (dpi_ > 0) return dpi_;
        if (kGetDpiForWindow != nullptr) {
            if (const UINT dpi = kGetDpiForWindow(handle_); dpi > 0) return static_cast<int>(dpi);
        }
        HDC screen = GetDC(nullptr);
        const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
        return dpi > 0 ? dpi : 96;
    }

    // Told by WM_DPICHANGED, before the window's own density says so.
    void SetPixelsPerInch(int dpi) { dpi_ = dpi; }

    void SetFont(const native::Font& font) override {
        HFONT made =
            CreateFontW(font.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                        CharsetOf(font.charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                        DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, ToWide(font.name).c_str());
        if (made == nullptr) ThrowLastError("creating the form's font");
        // Every control takes the new font before the old one goes.
        SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
        EnumChildWindows(handle_, GiveFont, reinterpret_cast<LPARAM>(made));
        if (font_ != nullptr) DeleteObject(font_);
        font_ = made;
        textColor_ = font.color;
    }

    native::Size MeasureText(std::string_view text) const override {
        const std::wstring wide = ToWide(text);
        HDC dc = GetDC(handle_);
        HGDIOBJ previous = SelectObject(dc, font_ != nullptr ? font_ : GetStockObject(SYSTEM_FONT));
        SIZE extent{};
        GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, previous);
        ReleaseDC(handle_, dc);
        return {static_cast<int>(extent.cx), static_cast<int>(metrics.tmHeight)};
    }

    void SetColor(TColor background) override {
        background_ = background;
        InvalidateRect(handle_, nullptr, TRUE);
    }

    void SetCaption(std::string_view caption) override {
        SetWindowTextW(handle_, ToWide(caption).c_str());
    }
    std::string Caption() const override { return ToUtf8(WindowText(handle_)); }

    void Place(native::Point position, native::Size client, TBorderStyle border) override {
        const auto style = static_cast<LONG_PTR>(StyleOf(border));
        if (GetWindowLongPtrW(handle_, GWL_STYLE) != style) {
            SetWindowLongPtrW(handle_, GWL_STYLE, style);
            SetWindowPos(
                handle_, nullptr, 0, 0, 0, 0,
                SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
        // The frame around the client area as the window has it now: as
        // thick as its monitor's density makes it.
        RECT outer{}, inner{};
        GetWindowRect(handle_, &outer);
        GetClientRect(handle_, &inner);
        const int frameWidth = (outer.right - outer.left) - inner.right;
        const int frameHeight = (outer.bottom - outer.top) - inner.bottom;
        SetWindowPos(handle_, nullptr, position.x, position.y, client.width + frameWidth,
                     client.height + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    native::Rect Frame() const override {
        RECT r{};
        GetWindowRect(handle_, &r);
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

    // The work area of the monitor the window is on: without the task bar.
    native::Rect AvailableArea() const override {
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& r = monitor.rcWork;
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }

    // The dialog manager goes through the controls in their z-order.
    void SetOrder(std::span<native::Control* const> order) override {
        HWND after = HWND_TOP;
        for (native::Control* control : order) {
            HWND handle = static_cast<Control*>(control)->Handle();
            SetWindowPos(handle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            after = handle;
        }
    }

    void Show(native::ShowState state) override {
        int show = SW_SHOWNORMAL;
        if (state == native::ShowState::Maximized) show = SW_SHOWMAXIMIZED;
        if (state == native::ShowState::MinimizedNoActivate) show = SW_SHOWMINNOACTIVE;
        ShowWindow(handle_, show);
        UpdateWindow(handle_);
    }

    void Hide() override { ShowWindow(handle_, SW_HIDE); }
    bool Visible() const override { return IsWindowVisible(handle_) != FALSE; }

    void Announce(std::string_view text, std::span<native::Control* const> changed) override {
        std::vector<HWND> handles;
        for (native::Control* control : changed)
            handles.push_back(static_cast<Control*>(control)->Handle());
        win32::Announce(handle_, ToWide(text), handles);
    }

    // The form's colours: its background, and the text of what the system
    // draws on it. A push button draws its own face and text in the
    // system's button colours, which no form colour changes.
    HBRUSH Background() const { return GetSysColorBrush(SystemColorOf(background_)); }
    COLORREF BackgroundColor() const { return GetSysColor(SystemColorOf(background_)); }
    COLORREF TextColor() const { return GetSysColor(SystemColorOf(textColor_)); }

private:
    native::WindowEvents& events_;
    HWND handle_ = nullptr;
    HFONT font_ = nullptr;  // the form's font, which every control takes
    TColor background_ = TColor::clBtnFace;
    TColor textColor_ = TColor::clWindowText;
    int nextId_ = kFirstControlId;
    int dpi_ = 0;  // 0 until WM_DPICHANGED tells one
};

Control::Control(Window& window, TControlKind kind, native::ControlEvents& events)
    : kind_(kind), events_(events) {
    const wchar_t* windowClass = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (kind) {
        case TControlKind::Label:
            style |= SS_LEFT;
            break;
        case TControlKind::Edit:
            windowClass = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case TControlKind::Button:
            windowClass = L"BUTTON";
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
    }
    handle_ = CreateWindowExW(exStyle, windowClass, L"", style, 0, 0, 0, 0, window.Handle(),
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(window.NextControlId())),
                              Instance(), nullptr);
    if (handle_ == nullptr) ThrowLastError("creating a control");
    SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(window.Font()), FALSE);
    // No length limit beyond the control's own largest.
    if (kind == TControlKind::Edit) SendMessageW(handle_, EM_SETLIMITTEXT, 0, 0);
}

LRESULT CALLBACK FormProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* window = ObjectOf<Window>(handle);
    if (window == nullptr) return DefWindowProcW(handle, message, wParam, lParam);
    switch (message) {
        case WM_COMMAND:
            // A button's click comes here as BN_CLICKED. IDOK and IDCANCEL,
            // which Enter and Escape in an edit send, do nothing: the form
            // has no default or cancel button.
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
                if (auto* control = ObjectOf<Control>(reinterpret_cast<HWND>(lParam))) {
                    control->Events().Clicked();
                }
            }
            return 0;
        case WM_ERASEBKGND: {
            RECT client{};
            GetClientRect(handle, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, window->Background());
            return 1;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT: {
            // Labels stand on the form's colour; edits keep the window
            // colour of their kind. Both write in the form's font colour.
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, window->TextColor());
            if (message == WM_CTLCOLOREDIT) {
                SetBkColor(dc, GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
            }
            SetBkColor(dc, window->BackgroundColor());
            return reinterpret_cast<LRESULT>(window->Background());
        }
        // A plain window forgets which control had the focus when it is left;
        // the form library remembers and gives it back.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) window->Events().Deactivated();
            return DefWindowProcW(handle, message, wParam, lParam);
        case WM_SETFOCUS:
            window->Events().FocusArrived();
            return 0;
        case WM_CLOSE:
            window->Events().CloseRequested();
            return 0;
        // Moved to a monitor of another density: laid out again for it, in
        // the place Windows suggests.
        case WM_DPICHANGED: {
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            window->SetPixelsPerInch(HIWORD(wParam));
            window->Events().DensityChanged(HIWORD(wParam), {suggested->left, suggested->top});
            return 0;
        }
        default:
            return DefWindowProcW(handle, message, wParam, lParam);
    }
}

}  // namespace

std::unique_ptr<native::Window> CreateTopLevel(native::WindowEvents& events) {
    return std::make_unique<Window>(events);
}

HWND HandleOf(const native::Window& window) {
    return static_cast<const Window&>(window).Handle();
}

}  // namespace forms::win32
