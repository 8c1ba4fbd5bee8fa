// A backend with no toolkit and no screen: it keeps what it was asked to do,
// and lets a test act as the user would (Tab, a click, closing the window,
// answering the error box). The form library's rules are tested on it, fast
// and anywhere.
//
// What it does itself, not asked by the library: Tab and Shift+Tab through
// the order last set, past labels; a window shown other than minimised made
// active; a window owning an open error box inactive while it is open; the
// focus kept across activations, where asked to (keepsFocus). It
// fails on request: a creation (creationsBeforeFailure) or another native
// operation (failNext).
// Events it never sends: FocusEntered by the program (the library knows);
// with keepsFocus, Deactivated and FocusArrived.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "native/Native.h"

namespace forms::headless {

class Platform;
class Window;

class Control final : public native::Control {
public:
    Control(Window& window, TControlKind kind, native::ControlEvents& events);
    ~Control() override;

    void SetName(std::string_view name) override;
    void SetText(std::string_view text) override;
    std::string Text() const override { return text; }
    void SetBounds(const native::Rect& bounds) override { this->bounds = bounds; }
    native::Rect Bounds() const override { return bounds; }
    void Focus() override;
    bool HasFocus() const override;
    void SelectAll() override;
    void Press() override;
    void SetLabelFor(native::Control* named) override;

    // The user: a mouse click into it (focusing it; pressing a button).
    void ClickedByMouse();
    bool TakesFocus() const { return kind != TControlKind::Label; }

    Window& window;
    const TControlKind kind;
    native::ControlEvents& events;
    std::string name;
    std::string text;
    native::Rect bounds;
    bool selectedAll = false;  // reset by a new text
    const Control* labelFor = nullptr;
};

class Window final : public native::Window {
public:
    Window(Platform& platform, native::WindowEvents& events);
    ~Window() override;

    std::unique_ptr<native::Control> CreateControl(TControlKind kind,
                                                   native::ControlEvents& events) override;
    int PixelsPerInch() const override;
    void SetFont(const native::Font& font) override;
    native::Size MeasureText(std::string_view text) const override;
    void SetColor(TColor background) override { color = background; }
    void SetCaption(std::string_view caption) override;
    std::string Caption() const override { return caption; }
    void Place(native::Point position, native::Size client, TBorderStyle border) override;
    native::Rect Frame() const override;
    native::Rect AvailableArea() const override;
    void SetOrder(std::span<native::Control* const> order) override;
    void Show(native::ShowState state) override;
    void Hide() override;
    bool Visible() const override { return visible; }
    void Announce(std::string_view text, std::span<native::Control* const> changed) override;

    // The user: Tab or Shift+Tab in the window, its close button, and the
    // window losing and getting back its activation.
    void Tab(bool backwards = false);
    void CloseByUser() { events.CloseRequested(); }
    void Deactivate();
    void Activate();
    // Moved to a screen of another density.
    void MoveToDensity(int dpi, native::Point position);

    Platform& platform;
    native::WindowEvents& events;
    std::string caption;
    std::string fontName;
    int fontHeight = 0;
    TFontCharset charset{};
    TColor fontColor{};
    TColor color{};
    native::Point position;
    native::Size client;
    TBorderStyle border{};
    int dpi = 0;  // the platform's until moved
    bool visible = false;
    bool active = false;
    Control* keptFocus = nullptr;    // while inactive, where the toolkit keeps the focus
    std::vector<Control*> controls;  // as created
    std::vector<Control*> order;     // as last set
};

class Platform final : public native::Platform {
public:
    explicit Platform(std::string programPath);
    ~Platform() override;

    std::string ProgramPath() const override { return programPath; }
    std::string_view PathSeparators() const override { return "/"; }
    native::ShowState StartState() const override { return startState; }
    std::unique_ptr<native::Window> CreateTopLevel(native::WindowEvents& events) override;
    bool RunLoop(std::function<void()> ended) override;
    void QuitLoop() override;
    void ReleaseMouseCapture() override;
    void ShowErrorBox(const native::Box& box, native::Window* owner) override;
    void SetClipboardText(std::string_view text) override;

    // Before a form is created: the screen, and the font's text height for a
    // character height in pixels (by default 13 for 11, in proportion).
    int pixelsPerInch = 96;
    std::function<int(int characterHeight)> textHeight;
    int characterWidth = 6;  // every character as wide
    // The screen's area for windows, and what a window's frame adds to its
    // client area.
    native::Rect availableArea{0, 0, 1280, 1024};
    native::Size frameExtra{8, 30};
    native::ShowState startState = native::ShowState::Normal;
    // As Qt and a page do: the toolkit keeps the focused control across
    // activations and gives it back itself, telling it as FocusEntered by
    // Activation; its windows then tell neither Deactivated nor FocusArrived.
    bool keepsFocus = false;
    // How many more natives may be created before one fails; -1: all may.
    int creationsBeforeFailure = -1;
    // The next call of the native operation of this name throws, once:
    // "Focus", "HasFocus", "SelectAll", "SetFont", "Hide" or
    // "SetClipboardText", what the library does for the events of windows,
    // controls and the error box.
    std::string failNext;

    // While the loop runs, the user does this, then the loop ends unless
    // QuitLoop already ended it.
    std::function<void()> user;
    // What the user does with an open error box before pressing OK.
    std::function<void(const native::Box&)> answerBox;

    struct Announcement {
        const native::Window* window;
        std::string text;
        std::vector<std::string> changed;  // the controls' names
    };
    std::vector<Announcement> announcements;  // also in the log, "announce <text>"
    struct ShownBox {
        std::string caption, text;
        const native::Window* owner;
    };
    std::string programPath;
    std::vector<std::string> log;  // every creation, destruction and showing, in order
    std::vector<ShownBox> boxes;
    std::string clipboard;
    bool mouseCaptured = false;
    int quits = 0;
    int liveWindows = 0;
    int liveControls = 0;
    Control* focused = nullptr;

    void CountCreation(const char* what);
    void MayFail(std::string_view operation);
};

// The platform the program runs on, while there is one.
Platform& Current();

}  // namespace forms::headless
