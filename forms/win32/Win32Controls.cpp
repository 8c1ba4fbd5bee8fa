/*
 * Puts labels, edits and buttons on the system's STATIC, EDIT and BUTTON window classes. A
 * constructor creates the child window first, then hands its handle to TControl, which stores the
 * component in the window's user data. From then on the window itself holds text, position and
 * focus, and the getters ask it. Text is UTF-8 for callers and UTF-16 in the window.
 */
#include "Win32Native.h"

namespace forms {

namespace {

// Creates a standard control on the form, in the form's font, with the
// component as its user data so that the form can find it from its window.
HWND CreateControl(TForm* owner, const wchar_t* windowClass, DWORD style, DWORD exStyle = 0) {
    // The form's window and font must exist by now. The control starts with no size at 0,0 and
    // shows nothing until SetBounds, or a label's SetCaption, sizes it.
    TForm::Native& form = owner->native();
    HWND window =
        CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                        form.window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(form.nextId++)),
                        GetModuleHandleW(nullptr), nullptr);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(form.font), FALSE);
    return window;
}

std::unique_ptr<TControl::Native> NativeOf(HWND window) {
    auto native = std::make_unique<TControl::Native>();
    native->window = window;
    return native;
}

// Takes a TComponent pointer because FormProc casts the user data back to exactly that type before
// its dynamic_cast.
void Bind(TComponent* component, HWND window) {
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(component));
}

// Maps the rectangle's two corners from screen to parent coordinates. With the parent's client
// area at 100,200 on the screen, a control from 110,230 to 190,255 gives 10,30 to 90,55, so Width
// is 80 and Height 25.
RECT BoundsInParent(HWND window) {
    RECT bounds{};
    GetWindowRect(window, &bounds);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

}  // namespace

TControl::TControl(TForm* Owner, std::unique_ptr<Native> native)
    : TComponent(Owner), native_(std::move(native)) {
    Bind(this, native_->window);
}

// Must run while the form's window still exists, since destroying a parent window destroys its
// children too.
TControl::~TControl() {
    DestroyWindow(native_->window);
}

int TControl::Left() const {
    return BoundsInParent(native_->window).left;
}
int TControl::Top() const {
    return BoundsInParent(native_->window).top;
}
int TControl::Width() const {
    const RECT r = BoundsInParent(native_->window);
    return r.right - r.left;
}
int TControl::Height() const {
    const RECT r = BoundsInParent(native_->window);
    return r.bottom - r.top;
}

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
    // SWP_NOZORDER matters here: the z-order is the tab order that UpdateTabOrder set.
    SetWindowPos(native_->window, nullptr, Left, Top, Width, Height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TControl::SetName(std::string Name) {
    TComponent::SetName(std::move(Name));
}

bool TWinControl::Focused() const {
    return GetFocus() == native().window;
}

void TWinControl::SetFocus() {
    ::SetFocus(native().window);
    // Reached by the program, not by a click: an edit selects its text.
    wchar_t windowClass[16] = {};
    GetClassNameW(native().window, windowClass, 16);
    if (lstrcmpiW(windowClass, L"EDIT") == 0) SendMessageW(native().window, EM_SETSEL, 0, -1);
}

TLabel::TLabel(TForm* Owner)
    : TControl(Owner, NativeOf(CreateControl(Owner, L"STATIC", SS_LEFT))) {}

std::string TLabel::Caption() const {
    return ToUtf8(WindowText(native().window));
}

void TLabel::SetCaption(std::string_view Caption) {
    const std::wstring text = ToWide(Caption);
    SetWindowTextW(native().window, text.c_str());
    // Sized to its caption in its font.
    HDC dc = GetDC(native().window);
    // A fresh device context has the system's default font, so the label's own is selected for
    // measuring and the previous one put back before release.
    HGDIOBJ previous = SelectObject(
        dc, reinterpret_cast<HGDIOBJ>(SendMessageW(native().window, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(native().window, dc);
    SetWindowPos(native().window, nullptr, 0, 0, extent.cx, metrics.tmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabel::SetFocusControl(TWinControl* Control) {
    native().focusControl = Control;
    // The label's place in the z-order depends on the control it names, so the order is rebuilt.
    static_cast<TForm*>(Owner())->UpdateTabOrder();
}

TEdit::TEdit(TForm* Owner)
    : TWinControl(Owner, NativeOf(CreateControl(Owner, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL,
                                                WS_EX_CLIENTEDGE))) {
    // No length limit beyond the control's own largest.
    SendMessageW(native().window, EM_SETLIMITTEXT, 0, 0);
}

std::string TEdit::Text() const {
    return ToUtf8(WindowText(native().window));
}

void TEdit::SetText(std::string_view Text) {
    SetWindowTextW(native().window, ToWide(Text).c_str());
}

TButton::TButton(TForm* Owner)
    : TWinControl(Owner, NativeOf(CreateControl(Owner, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON))) {}

std::string TButton::Caption() const {
    return ToUtf8(WindowText(native().window));
}

void TButton::SetCaption(std::string_view Caption) {
    SetWindowTextW(native().window, ToWide(Caption).c_str());
}

void TButton::Click() {
    // The button sends BN_CLICKED to the form, so OnClick is reached through FormProc as with a
    // mouse click.
    SendMessageW(native().window, BM_CLICK, 0, 0);
}

}  // namespace forms
