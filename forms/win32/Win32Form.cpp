/*
 * Runs a form as a top-level window whose procedure, FormProc, finds the TForm through the
 * window's user data. The constructor builds font, window and controls in that order, since each
 * step needs the one before. Afterwards FormProc passes button clicks to their handlers, keeps
 * track of the focused control and turns closing into hiding. The window and its font live until
 * the destructor, and UpdateTabOrder arranges the child windows for the dialog manager.
 */
#include <algorithm>

#include "Win32Native.h"

namespace forms {

namespace {

constexpr wchar_t kFormClass[] = L"FormsForm";

// Null until the constructor has stored the form, so FormProc must check the result:
// CreateWindowExW already sends messages before it returns.
TForm* FormOf(HWND window) {
    return reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TForm* form = FormOf(window);
    switch (message) {
        case WM_COMMAND:
            // A button's click comes here as BN_CLICKED; the button itself
            // knows its handler.
            if (HIWORD(wParam) == BN_CLICKED && lParam != 0) {
                // BN_CLICKED is 0, which is also the high word of a menu command; the non-zero
                // lParam shows that a control sent this. The dynamic_cast then lets only buttons
                // through.
                auto* control = reinterpret_cast<TComponent*>(
                    GetWindowLongPtrW(reinterpret_cast<HWND>(lParam), GWLP_USERDATA));
                if (auto* button = dynamic_cast<TButton*>(control)) {
                    Dispatch(button, [button] {
                        if (button->OnClick) button->OnClick(button);
                    });
                }
            }
            // IDOK and IDCANCEL, which Enter and Escape in an edit send,
            // do nothing: the form has no default or cancel button.
            return 0;
        // Leaving the window remembers which control had the focus, and
        // coming back (after the error box, say) gives it back to it.
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE && form != nullptr) {
                // The focus is still on the control at this point. IsChild keeps the form's own
                // handle out of lastFocus, which would otherwise make WM_SETFOCUS give the focus
                // back to the form itself.
                HWND focused = GetFocus();
                if (focused != nullptr && IsChild(window, focused)) {
                    form->native().lastFocus = focused;
                }
            }
            // The default handling is needed on activation: it sets the focus to the form, which
            // brings the WM_SETFOCUS below.
            return DefWindowProcW(window, message, wParam, lParam);
        case WM_SETFOCUS:
            if (form != nullptr) {
                // The remembered control may have been destroyed since, hence IsWindow. Without a
                // usable handle the first control in the tab list gets the focus, and if that is
                // an edit its text is selected.
                HWND last = form->native().lastFocus;
                if (last != nullptr && IsWindow(last)) {
                    SetFocus(last);
                } else if (!form->TabList().empty()) {
                    form->TabList().front()->SetFocus();
                }
            }
            return 0;
        case WM_CLOSE:
            // Only hides the window. DefWindowProcW would destroy it, while the TForm still holds
            // the handle and can be shown again. Closing the main form also ends the message loop.
            ShowWindow(window, SW_HIDE);
            if (form != nullptr && Application != nullptr && Application->MainForm() == form) {
                Application->Terminate();
            }
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

void RegisterFormClass() {
    // The static local makes this run once, for the first form; a second registration under the
    // same name would fail.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = FormProc;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // A system colour used as a class brush is given as its index plus one.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kFormClass;
        // The program's icon resource, as large and small icons.
        windowClass.hIcon = LoadIconW(Instance(), L"MAINICON");
        windowClass.hIconSm = static_cast<HICON>(LoadImageW(Instance(), L"MAINICON", IMAGE_ICON,
                                                            GetSystemMetrics(SM_CXSMICON),
                                                            GetSystemMetrics(SM_CYSMICON), 0));
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

int ScreenPixelsPerInch() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// Measures the font that Windows really chose, which can differ from the one the layout asked for.
int TextHeightOf(HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, previous);
    ReleaseDC(nullptr, screen);
    return metrics.tmHeight;
}

// bsSingle leaves out only the sizing border: such a form can't be dragged to another size but
// keeps its maximize button.
DWORD StyleOf(TBorderStyle style) {
    const DWORD titled = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    return style == TBorderStyle::bsSingle ? titled : titled | WS_THICKFRAME;
}

}  // namespace

TForm::TForm(TComponent* Owner, const TFormLayout& Layout)
    : TComponent(Owner), native_(std::make_unique<Native>()) {
    RegisterFormClass();
    const int fontHeight =
        ScaledFontHeight(Layout.Font.Height, Layout.PixelsPerInch, ScreenPixelsPerInch());
    native_->font =
        CreateFontW(fontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, kWindowsDefaultCharset,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    DEFAULT_PITCH | FF_SWISS, ToWide(Layout.Font.Name).c_str());
    // Needs the finished font: the layout's sizes are scaled by comparing its text height here
    // with the one the layout was designed with.
    const TextHeightScale scale(TextHeightOf(native_->font), Layout.TextHeight);

    const DWORD style = StyleOf(Layout.BorderStyle);
    const DWORD exStyle = WS_EX_CONTROLPARENT;
    RECT outer{0, 0, scale(Layout.ClientWidth), scale(Layout.ClientHeight)};
    // Grows the client area to the whole window, with negative left and top. If the frame takes 8
    // pixels at the sides and bottom and 31 at the top, 300 by 200 becomes -8,-31 to 308,208, so
    // the window is made 316 by 239.
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    native_->window = CreateWindowExW(
        exStyle, kFormClass, ToWide(Layout.Caption).c_str(), style, Layout.Left, Layout.Top,
        outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, Instance(), nullptr);
    SetWindowLongPtrW(native_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SendMessageW(native_->window, WM_SETFONT, reinterpret_cast<WPARAM>(native_->font), FALSE);

    // Comes last because CreateControl takes the parent window and the font from native_.
    CreateControls(Layout, scale);
}

TForm::~TForm() {
    if (Application != nullptr) Application->FormDestroyed(this);
    // The controls go before the window, as their destructors destroy their own child windows, and
    // the font goes last because those windows use it.
    DestroyComponents();
    DestroyWindow(native_->window);
    DeleteObject(native_->font);
}

std::string TForm::Caption() const {
    return ToUtf8(WindowText(native_->window));
}

void TForm::SetCaption(std::string_view Caption) {
    SetWindowTextW(native_->window, ToWide(Caption).c_str());
}

// Activated, the form takes the focus, and hands it on (WM_SETFOCUS) to the
// first control in tab order.
void TForm::Show() {
    ShowWindow(native_->window, SW_SHOWNORMAL);
}

void ShowMainForm(TForm& form) {
    // How the program was asked to start, as whoever started it said.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    // Only maximized and minimized-without-activation are honoured; any other request, even a
    // hidden start, shows the form normally.
    int show = SW_SHOWNORMAL;
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        if (startup.wShowWindow == SW_SHOWMAXIMIZED) show = SW_SHOWMAXIMIZED;
        if (startup.wShowWindow == SW_SHOWMINNOACTIVE) show = SW_SHOWMINNOACTIVE;
    }
    ShowWindow(form.native().window, show);
    // Paints at once instead of waiting for the message loop.
    UpdateWindow(form.native().window);
}

void TForm::Close() {
    // Takes the same path as the user's close button, and the form is hidden when this returns.
    SendMessageW(native_->window, WM_CLOSE, 0, 0);
}

bool TForm::Visible() const {
    return IsWindowVisible(native_->window) != FALSE;
}

void TForm::UpdateTabOrder() {
    // The dialog manager goes through the controls in their z-order. Each
    // label goes just before the control it names, so that screen readers
    // find the name where they look for it.
    std::vector<HWND> order;
    // Labels that name no control in the tab list are left out of the order and not moved.
    for (TWinControl* control : tabList_) {
        for (TComponent* component : Components()) {
            auto* label = dynamic_cast<TLabel*>(component);
            if (label != nullptr && label->native().focusControl == control) {
                order.push_back(label->native().window);
            }
        }
        order.push_back(control->native().window);
    }
    // SetWindowPos puts a window behind the one given, so each becomes the anchor for the next.
    // For an edit with a label, then a button, the label goes to the top, the edit behind it and
    // the button behind the edit.
    HWND after = HWND_TOP;
    for (HWND window : order) {
        SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = window;
    }
}

}  // namespace forms
