// What a backend of the form library implements, and all it implements: the
// native operations on one toolkit's windows, controls, event loop, message
// box and clipboard. The rules of the form library (forms/shared) are built
// on these alone; a backend defines nothing of the public classes.
//
// Internal to the form library: a backend and the tests of a backend include
// it, a program never does. Texts cross it as UTF-8, sizes as the toolkit's
// own pixels.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "forms/FormLayout.h"

namespace forms::native {

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// How the main window is first shown, as whoever started the program asked.
enum class ShowState : int { Normal, Maximized, MinimizedNoActivate };

// How a control came to have the keyboard focus.
enum class FocusCause {
    Keyboard,    // Tab, Shift+Tab, a mnemonic
    Mouse,       // a click into it
    Program,     // the program gave it the focus (Control::Focus)
    Activation,  // its window became active again and gave it back
};

// What a control tells the form library. The library outlives every
// control it is given to, and lets no exception out of these calls.
class ControlEvents {
public:
    // A button was pressed: by the mouse, the keyboard or a screen reader.
    virtual void Clicked() = 0;
    virtual void FocusEntered(FocusCause cause) = 0;

protected:
    ~ControlEvents() = default;
};

// What a window tells the form library, which lets no exception out of
// these calls.
class WindowEvents {
public:
    // The user asked to close it: its close button, system menu, Alt+F4.
    virtual void CloseRequested() = 0;
    // The window lost its activation or got the keyboard focus itself (not
    // a control in it): toolkits that do not remember the focused control
    // across activations tell these, so that the library can give it back.
    virtual void Deactivated() = 0;
    virtual void FocusArrived() = 0;
    // The window moved to a screen of another density: the library lays the
    // form out again for it, and places the window's frame at `position`.
    virtual void DensityChanged(int pixelsPerInch, Point position) = 0;

protected:
    ~WindowEvents() = default;
};

// One native control. Destroying it destroys what it made, at once.
class Control {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    virtual void SetName(std::string_view name) = 0;  // for tools that look for it
    virtual void SetText(std::string_view text) = 0;
    virtual std::string Text() const = 0;
    // Position on the window's client area, and size.
    virtual void SetBounds(const Rect& bounds) = 0;
    virtual Rect Bounds() const = 0;
    // Takes the keyboard focus, or gets it when its window is next active.
    // The library knows it gave it: it need not be told as FocusEntered.
    virtual void Focus() = 0;
    virtual bool HasFocus() const = 0;
    // An edit selects its whole text; other kinds do nothing.
    virtual void SelectAll() = 0;
    // A button is pressed as by the user; other kinds do nothing.
    virtual void Press() = 0;
    // A label names `named` to screen readers; other kinds ignore it.
    virtual void SetLabelFor(Control* named) = 0;
};

struct Font {
    std::string_view name;
    int height;  // negative: the character height in pixels, without internal leading
    TFontCharset charset;
    TColor color;
};

// One top-level window. Its controls are destroyed before it.
class Window {
public:
    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    virtual ~Window() = default;

    virtual std::unique_ptr<Control> CreateControl(TControlKind kind, ControlEvents& events) = 0;

    // The density of the screen the window is on, in pixels per inch, as
    // the window's own pixels count it.
    virtual int PixelsPerInch() const = 0;
    // The window's font, which every control takes.
    virtual void SetFont(const Font& font) = 0;
    // The width of a text in the window's font, and the font's text height.
    virtual Size MeasureText(std::string_view text) const = 0;
    virtual void SetColor(TColor background) = 0;

    virtual void SetCaption(std::string_view caption) = 0;
    virtual std::string Caption() const = 0;
    // The window's place on the screen (its frame's top left), the size of
    // its client area, and its border.
    virtual void Place(Point position, Size client, TBorderStyle border) = 0;
    // The window's frame on the screen: as it stands, or where it is not
    // shown yet, as it will stand as far as the window system tells before
    // (a frame it does not tell of counts as none). And the area of the
    // screen it is on that windows may take: without task bars and docks.
    virtual Rect Frame() const = 0;
    virtual Rect AvailableArea() const = 0;

    // The order in which the keyboard (Tab) and screen readers go through
    // the controls: each label comes just before the control it names.
    virtual void SetOrder(std::span<Control* const> order) = 0;

    virtual void Show(ShowState state) = 0;
    virtual void Hide() = 0;
    virtual bool Visible() const = 0;

    // Has screen readers say `text` once, politely (after what they are
    // saying), without moving the focus or changing anything the window
    // shows. `changed`: the controls whose new texts it tells of, for
    // toolkits that announce a control's change rather than a text.
    virtual void Announce(std::string_view text, std::span<Control* const> changed) = 0;
};

// The text of a message box and what it reports.
struct Box {
    std::string caption;
    std::string text;  // as it is to be shown, lines broken with '\n'
    // The same with long runs kept whole, for a box that breaks its lines
    // at its own width (a page's).
    std::string wrapped;
    // Ctrl+C in the box, given the text of its button as the box shows it.
    // Lets no exception out.
    std::function<void(std::string_view buttonText)> copyRequested;
};

// The toolkit as a whole. There is one while the program runs.
class Platform {
public:
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    virtual ~Platform() = default;

    // The path of the program's file as the system gives it: what it was
    // started as, with or without directories. Bytes as the system gave
    // them, which need not be valid UTF-8. The library takes the file name
    // from it, after the last of PathSeparators.
    virtual std::string ProgramPath() const = 0;
    virtual std::string_view PathSeparators() const = 0;
    virtual ShowState StartState() const = 0;

    virtual std::unique_ptr<Window> CreateTopLevel(WindowEvents& events) = 0;

    // Runs the event loop until QuitLoop, and answers true. Where the loop
    // cannot be waited for (a page's goes on after the program's main
    // returns), answers false at once, and calls `ended` when QuitLoop ends
    // it later.
    virtual bool RunLoop(std::function<void()> ended) = 0;
    virtual void QuitLoop() = 0;

    virtual void ReleaseMouseCapture() = 0;
    // Shows a modal error box (one OK button, the stop sign) owned by
    // `owner`, or by no window. Returns once it is closed where the toolkit
    // waits for it, else at once, keeping its own copy of `box` while the
    // box is open (a page).
    virtual void ShowErrorBox(const Box& box, Window* owner) = 0;
    virtual void SetClipboardText(std::string_view text) = 0;
};

// Made by the backend that the program is linked with. `argv[0]` is the
// program's name; nothing else of the command line is taken. Where the
// toolkit cannot start (no display), says so on one line and ends the
// program with exit code 1.
std::unique_ptr<Platform> CreatePlatform(int argc, char* argv[]);

}  // namespace forms::native
