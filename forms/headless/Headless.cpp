/*
 * Plays a windowing system in memory: calls from the form library change plain fields and mostly
 * leave a line in the platform's log, while calls standing for the user change the same fields and
 * report back through the events interfaces. CreatePlatform makes the platform, which makes
 * windows, which make controls. All windows share one focused pointer on the platform, so a window
 * finds out whether the focus is its own through the control's reference back to it. Destructors
 * write to the parent object, so controls must go before their window and windows before the
 * platform.
 */
#include "headless/Headless.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace forms::headless {

namespace {

// Not owned: the newest Platform puts itself here, and its destructor clears the pointer only if
// it still points to that one.
Platform* gCurrent = nullptr;

const char* KindName(TControlKind kind) {
    switch (kind) {
        case TControlKind::Label:
            return "label";
        case TControlKind::Edit:
            return "edit";
        case TControlKind::Button:
            return "button";
    }
    return "?";
}

const char* StateName(native::ShowState state) {
    switch (state) {
        case native::ShowState::Normal:
            return "normal";
        case native::ShowState::Maximized:
            return "maximized";
        case native::ShowState::MinimizedNoActivate:
            return "minimized";
    }
    return "?";
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. "Вы" is four
// bytes, D0 92 D1 8B, and counts as 2.
std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

Platform& Current() {
    if (gCurrent == nullptr) throw std::logic_error("no headless platform is there");
    return *gCurrent;
}

// CountCreation comes first because it may throw: a control that fails has then not been listed,
// counted or logged, and its destructor will not run to undo any of that.
Control::Control(Window& window, TControlKind kind, native::ControlEvents& events)
    : window(window), kind(kind), events(events) {
    window.platform.CountCreation("control");
    window.controls.push_back(this);
    ++window.platform.liveControls;
    window.platform.log.push_back(std::string("create ") + KindName(kind));
}

// Clears each pointer to this control that the platform, its window and the window's labels may
// hold, so none is left dangling. A new field that points to a control needs the same here.
Control::~Control() {
    Platform& platform = window.platform;
    if (platform.focused == this) platform.focused = nullptr;
    if (window.keptFocus == this) window.keptFocus = nullptr;
    std::erase(window.controls, this);
    std::erase(window.order, this);
    for (Control* other : window.controls) {
        if (other->labelFor == this) other->labelFor = nullptr;
    }
    --platform.liveControls;
    platform.log.push_back("destroy " + name);
}

void Control::SetName(std::string_view name) {
    this->name = name;
}

void Control::SetText(std::string_view text) {
    this->text = text;
    selectedAll = false;
}

// A requested failure throws before anything changes, so the focus stays where it was. A label is
// passed over silently.
void Control::Focus() {
    window.platform.MayFail("Focus");
    if (!TakesFocus()) return;
    // What the program does, the library knows; only the user's moves are
    // told.
    window.platform.focused = this;
}

bool Control::HasFocus() const {
    window.platform.MayFail("HasFocus");
    return window.platform.focused == this;
}

void Control::SelectAll() {
    window.platform.MayFail("SelectAll");
    selectedAll = true;
}

void Control::Press() {
    if (kind == TControlKind::Button) events.Clicked();
}

// The cast is unchecked, so the control must come from this backend; null removes the link.
void Control::SetLabelFor(native::Control* named) {
    labelFor = static_cast<const Control*>(named);
}

// Moves the focus and reports it before pressing, so a button's click handler already finds the
// button focused. A click on a label does nothing.
void Control::ClickedByMouse() {
    if (TakesFocus()) {
        window.platform.focused = this;
        events.FocusEntered(native::FocusCause::Mouse);
    }
    Press();
}

Window::Window(Platform& platform, native::WindowEvents& events)
    : platform(platform), events(events) {
    platform.CountCreation("window");
    ++platform.liveWindows;
    platform.log.push_back("create window");
}

Window::~Window() {
    if (!controls.empty()) platform.log.push_back("window destroyed before its controls");
    --platform.liveWindows;
    platform.log.push_back("destroy window " + caption);
}

std::unique_ptr<native::Control> Window::CreateControl(TControlKind kind,
                                                       native::ControlEvents& events) {
    return std::make_unique<Control>(*this, kind, events);
}

int Window::PixelsPerInch() const {
    return dpi != 0 ? dpi : platform.pixelsPerInch;
}

// The density is stored before the event, so a handler that asks PixelsPerInch gets the new value.
// The position is only passed on; the window's own changes when Place is called.
void Window::MoveToDensity(int dpi, native::Point position) {
    this->dpi = dpi;
    events.DensityChanged(dpi, position);
}

void Window::SetFont(const native::Font& font) {
    platform.MayFail("SetFont");
    fontName = font.name;
    fontHeight = font.height;
    charset = font.charset;
    fontColor = font.color;
}

// The sign of the font height is ignored, and the width does not depend on it. With the defaults,
// "abc" at height -11 measures 3 * 6 = 18 by 13, and at -16 the height is 18.9, rounded to 19. An
// empty text has no width but full height.
native::Size Window::MeasureText(std::string_view text) const {
    const int characterHeight = std::abs(fontHeight);
    const int height = platform.textHeight
                           ? platform.textHeight(characterHeight)
                           : static_cast<int>(std::lround(characterHeight * 13.0 / 11.0));
    return {static_cast<int>(Characters(text)) * platform.characterWidth, height};
}

void Window::SetCaption(std::string_view caption) {
    this->caption = caption;
}

void Window::Place(native::Point position, native::Size client, TBorderStyle border) {
    this->position = position;
    this->client = client;
    this->border = border;
}

// The position is taken as the frame's corner and only the size grows: with the default extras, a
// client area of 300 by 200 has a frame of 308 by 230.
native::Rect Window::Frame() const {
    return {position.x, position.y, client.width + platform.frameExtra.width,
            client.height + platform.frameExtra.height};
}

native::Rect Window::AvailableArea() const {
    return platform.availableArea;
}

void Window::SetOrder(std::span<native::Control* const> order) {
    this->order.clear();
    for (native::Control* control : order) this->order.push_back(static_cast<Control*>(control));
}

void Window::Show(native::ShowState state) {
    visible = true;
    platform.log.push_back(std::string("show ") + StateName(state) + " " + caption);
    if (state != native::ShowState::MinimizedNoActivate) Activate();
}

// Keeps the names, not pointers, so the record stays readable after the controls are destroyed.
void Window::Announce(std::string_view text, std::span<native::Control* const> changed) {
    Platform::Announcement announcement{this, std::string(text), {}};
    for (const native::Control* control : changed)
        announcement.changed.push_back(static_cast<const Control*>(control)->name);
    platform.announcements.push_back(std::move(announcement));
    platform.log.push_back("announce " + std::string(text));
}

// A window already hidden is left alone, without a second log line or deactivation.
void Window::Hide() {
    platform.MayFail("Hide");
    if (!visible) return;
    visible = false;
    platform.log.push_back("hide " + caption);
    Deactivate();
}

// Wraps at both ends. Adding the size before subtracting keeps the unsigned index from going below
// zero: with three stops, back from 0 is (0 + 3 - 1) % 3 = 2. If the focus is on none of the
// stops, it goes to the first, in either direction.
void Window::Tab(bool backwards) {
    std::vector<Control*> stops;
    for (Control* control : order) {
        if (control->TakesFocus()) stops.push_back(control);
    }
    if (stops.empty()) return;
    const auto at = std::find(stops.begin(), stops.end(), platform.focused);
    std::size_t next = 0;
    if (at != stops.end()) {
        const std::size_t here = static_cast<std::size_t>(at - stops.begin());
        next = backwards ? (here + stops.size() - 1) % stops.size() : (here + 1) % stops.size();
    }
    platform.focused = stops[next];
    stops[next]->events.FocusEntered(native::FocusCause::Keyboard);
}

// As a plain Windows window does: the focus goes with the activation, and
// the window is told; it is the form library's to give the focus back.
// Unless the toolkit keeps the focus itself.
void Window::Deactivate() {
    if (!active) return;
    const bool focusedHere = platform.focused != nullptr && &platform.focused->window == this;
    if (platform.keepsFocus) {
        keptFocus = focusedHere ? platform.focused : nullptr;
    } else {
        // Sent before the focus is cleared below, so the handler can still ask HasFocus to learn
        // which control had it.
        events.Deactivated();
    }
    active = false;
    if (focusedHere) platform.focused = nullptr;
}

// Sets active before any event, so a nested call from a handler returns at once. With keepsFocus
// and nothing kept, no event is sent.
void Window::Activate() {
    if (active) return;
    active = true;
    if (!platform.keepsFocus) {
        events.FocusArrived();
    } else if (keptFocus != nullptr) {
        platform.focused = std::exchange(keptFocus, nullptr);
        platform.focused->events.FocusEntered(native::FocusCause::Activation);
    }
}

Platform::Platform(std::string programPath) : programPath(std::move(programPath)) {
    gCurrent = this;
}

Platform::~Platform() {
    if (gCurrent == this) gCurrent = nullptr;
}

// At 2, two creations succeed and the third throws. The count then stays at 0, so later ones fail
// too until it is set again; a negative count is never touched.
void Platform::CountCreation(const char* what) {
    if (creationsBeforeFailure == 0) {
        throw std::runtime_error(std::string("the ") + what + " could not be created");
    }
    if (creationsBeforeFailure > 0) --creationsBeforeFailure;
}

// Clears the request before throwing, so that a repeated call, or one made while handling the
// error, succeeds.
void Platform::MayFail(std::string_view operation) {
    if (failNext != operation) return;
    failNext.clear();
    throw std::runtime_error(std::string(operation) + " failed");
}

std::unique_ptr<native::Window> Platform::CreateTopLevel(native::WindowEvents& events) {
    return std::make_unique<Window>(*this, events);
}

// The whole loop is one call of user. QuitLoop only counts and logs, so it does not cut that call
// short.
bool Platform::RunLoop(std::function<void()> /*ended*/) {
    log.push_back("run loop");
    if (user) user();
    return true;
}

void Platform::QuitLoop() {
    ++quits;
    log.push_back("quit loop");
}

void Platform::SetClipboardText(std::string_view text) {
    MayFail("SetClipboardText");
    clipboard = text;
}

void Platform::ReleaseMouseCapture() {
    mouseCaptured = false;
    log.push_back("release mouse capture");
}

// The box is recorded before answerBox runs, so the answer can already look it up in boxes.
void Platform::ShowErrorBox(const native::Box& box, native::Window* owner) {
    log.push_back("box " + box.caption + ": " + box.text);
    boxes.push_back({box.caption, box.text, owner});
    // Modal to its owner, which loses the activation while it is open.
    auto* window = static_cast<Window*>(owner);
    if (window != nullptr) window->Deactivate();
    if (answerBox) answerBox(box);
    // The answer may have hidden the owner, and a hidden window must not become active again.
    if (window != nullptr && window->visible) window->Activate();
}

}  // namespace forms::headless

namespace forms::native {

// The argument list may be empty or begin with null; the program path is then empty.
std::unique_ptr<Platform> CreatePlatform(int argc, char* argv[]) {
    return std::make_unique<headless::Platform>(argc > 0 && argv[0] != nullptr ? argv[0] : "");
}

}  // namespace forms::native
