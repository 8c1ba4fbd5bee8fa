// The form library on a web page: windows, controls and the error box as
// the browser's own elements (forms/web/forms.js makes them), compiled to
// WebAssembly with Emscripten.
//
// Where a page differs by nature: a CSS pixel is already the same at every
// density, so a form's density is the browser's default font size (the
// user's text size) over the usual 16 pixels, times 96; a form is a box on
// the page, its caption the page's title, with no position and no border of
// its own; the page's event loop goes on after main returns.
//
// What this backend does of its own, in the page (forms.js):
//   - takes over the form's elements where the page already shows them,
//     keeping what the user typed before the program ran;
//   - lays a form out in a unit of its own (forms.css), which a page makes
//     smaller than a CSS pixel to scale the whole form down as one;
//   - turns a lone surrogate in a field into U+FFFD, in the field too;
//   - the error box: a modal dialog, its keys, the focus given back;
//   - the clipboard, through the page's own.
// What it never tells the library: a window's CloseRequested (a page has
// nothing to close a form), Deactivated and FocusArrived (the page keeps
// its focused element across activations, and tells a field's focus by
// FocusCause::Activation), DensityChanged (a change of the default font
// size reloads no page); and FocusCause::Program, which the library knows.
#include <emscripten.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "native/Native.h"

extern "C" {
void forms_web_start(int keyboard, int mouse, int activation);
char* forms_web_script_name(std::size_t* length);
int forms_web_pixels_per_inch();
int forms_web_create_form();
int forms_web_create_control(int form, const char* tag, std::size_t length);
void forms_web_destroy(int id);
void forms_web_set_name(int id, const char* name, std::size_t length);
void forms_web_set_text(int id, const char* text, std::size_t length);
char* forms_web_text(int id, std::size_t* length);
void forms_web_set_bounds(int id, int left, int top, int width, int height);
void forms_web_focus(int id);
int forms_web_has_focus(int id);
void forms_web_select_all(int id);
void forms_web_press(int id);
void forms_web_label_for(int label, int named);
void forms_web_set_font(int form, const char* name, std::size_t length, int pixels);
void forms_web_measure(int form, const char* text, std::size_t length, int* size);
void forms_web_set_caption(int form, const char* text, std::size_t length);
char* forms_web_caption(std::size_t* length);
void forms_web_set_size(int form, int width, int height);
void forms_web_set_order(int form, const int* ids, int count);
void forms_web_set_visible(int form, int visible);
void forms_web_announce(int form, const char* text, std::size_t length);
int forms_web_visible(int form);
void forms_web_show_box(int box, const char* caption, std::size_t captionLength, const char* text,
                        std::size_t textLength);
void forms_web_copy(const char* text, std::size_t length);
void forms_web_quit_later();
}

namespace forms::web {

namespace {

// A string the page makes for C++, of the length it tells (a NUL
// included), taken and freed.
template <class... Arguments>
std::string Taken(char* (*make)(Arguments..., std::size_t*), Arguments... arguments) {
    std::size_t length = 0;
    char* text = make(arguments..., &length);
    std::string taken(text, length);
    std::free(text);
    return taken;
}

// The element that shows a control of each kind.
std::string_view TagOf(TControlKind kind) {
    switch (kind) {
        case TControlKind::Label:
            return "label";
        case TControlKind::Edit:
            return "input";
        case TControlKind::Button:
            return "button";
    }
    return "span";
}

class Control;
std::map<int, Control*> gControls;  // by element, for the page's events

class Control final : public native::Control {
public:
    Control(int form, TControlKind kind, native::ControlEvents& events)
        : id_(forms_web_create_control(form, TagOf(kind).data(), TagOf(kind).size())),
          events_(events) {
        gControls[id_] = this;
    }
    ~Control() override {
        gControls.erase(id_);
        forms_web_destroy(id_);
    }

    int Id() const { return id_; }
    native::ControlEvents& Events() const { return events_; }

    void SetName(std::string_view name) override {
        forms_web_set_name(id_, name.data(), name.size());
    }
    void SetText(std::string_view text) override {
        forms_web_set_text(id_, text.data(), text.size());
    }
    std::string Text() const override { return Taken(forms_web_text, id_); }
    void SetBounds(const native::Rect& r) override {
        bounds_ = r;
        forms_web_set_bounds(id_, r.left, r.top, r.width, r.height);
    }
    // Placed absolutely: where it was put is where it is.
    native::Rect Bounds() const override { return bounds_; }
    void Focus() override { forms_web_focus(id_); }
    bool HasFocus() const override { return forms_web_has_focus(id_) != 0; }
    void SelectAll() override { forms_web_select_all(id_); }
    void Press() override { forms_web_press(id_); }
    void SetLabelFor(native::Control* named) override {
        forms_web_label_for(id_, named == nullptr ? 0 : static_cast<Control*>(named)->id_);
    }

private:
    int id_;
    native::ControlEvents& events_;
    native::Rect bounds_;
};

class Window final : public native::Window {
public:
    // A page has nothing to close a form, move it or take its activation:
    // the window tells the library of nothing.
    explicit Window(native::WindowEvents&) : id_(forms_web_create_form()) {}
    ~Window() override { forms_web_destroy(id_); }

    std::unique_ptr<native::Control> CreateControl(TControlKind kind,
                                                   native::ControlEvents& events) override {
        return std::make_unique<Control>(id_, kind, events);
    }

    int PixelsPerInch() const override { return forms_web_pixels_per_inch(); }

    // The stored face where the page has it, else the page's sans-serif.
    // Any character set: a page's fonts are Unicode's.
    void SetFont(const native::Font& font) override {
        forms_web_set_font(id_, font.name.data(), font.name.size(),
                           font.height < 0 ? -font.height : font.height);
    }

    native::Size MeasureText(std::string_view text) const override {
        int size[2] = {0, 0};
        forms_web_measure(id_, text.data(), text.size(), size);
        return {size[0], size[1]};
    }

    // The page's system colours: ButtonFace behind, CanvasText in front.
    void SetColor(TColor) override {}

    void SetCaption(std::string_view caption) override {
        forms_web_set_caption(id_, caption.data(), caption.size());
    }
    std::string Caption() const override { return Taken(forms_web_caption); }

    // A box on the page: its size; a page has no place or border for it.
    void Place(native::Point, native::Size client, TBorderStyle) override {
        forms_web_set_size(id_, client.width, client.height);
    }

    // A box on the page, which scrolls to it: it stands wherever it is.
    native::Rect Frame() const override { return {}; }
    native::Rect AvailableArea() const override { return {}; }

    void SetOrder(std::span<native::Control* const> order) override {
        std::vector<int> ids;
        for (native::Control* control : order) ids.push_back(static_cast<Control*>(control)->Id());
        forms_web_set_order(id_, ids.data(), static_cast<int>(ids.size()));
    }

    void Show(native::ShowState) override { forms_web_set_visible(id_, 1); }
    void Hide() override { forms_web_set_visible(id_, 0); }
    bool Visible() const override { return forms_web_visible(id_) != 0; }
    // The page's live region speaks a text of its own.
    void Announce(std::string_view text, std::span<native::Control* const>) override {
        forms_web_announce(id_, text.data(), text.size());
    }

private:
    int id_;
};

std::map<int, native::Box> gBoxes;  // while they are open
int gNextBox = 1;
std::function<void()> gLoopEnded;

class Platform final : public native::Platform {
public:
    // The page tells how a field got the focus in the library's own numbers.
    Platform() {
        forms_web_start(static_cast<int>(native::FocusCause::Keyboard),
                        static_cast<int>(native::FocusCause::Mouse),
                        static_cast<int>(native::FocusCause::Activation));
    }

    // The program's script as the page loaded it ("RefVal.js").
    std::string ProgramPath() const override { return Taken(forms_web_script_name); }
    std::string_view PathSeparators() const override { return "/"; }
    native::ShowState StartState() const override { return native::ShowState::Normal; }

    std::unique_ptr<native::Window> CreateTopLevel(native::WindowEvents& events) override {
        return std::make_unique<Window>(events);
    }

    // The page's loop is the browser's, and goes on.
    bool RunLoop(std::function<void()> ended) override {
        gLoopEnded = std::move(ended);
        return false;
    }
    void QuitLoop() override { forms_web_quit_later(); }

    // A page holds no capture across a click.
    void ReleaseMouseCapture() override {}

    // The dialog is modal, but the page does not wait for it.
    void ShowErrorBox(const native::Box& box, native::Window*) override {
        const int id = gNextBox++;
        gBoxes[id] = box;
        forms_web_show_box(id, box.caption.data(), box.caption.size(), box.wrapped.data(),
                           box.wrapped.size());
    }

    void SetClipboardText(std::string_view text) override {
        forms_web_copy(text.data(), text.size());
    }
};

}  // namespace

}  // namespace forms::web

// What the page calls.
extern "C" {

EMSCRIPTEN_KEEPALIVE void forms_web_clicked(int id) {
    const auto found = forms::web::gControls.find(id);
    if (found != forms::web::gControls.end()) found->second->Events().Clicked();
}

EMSCRIPTEN_KEEPALIVE void forms_web_focused(int id, int cause) {
    const auto found = forms::web::gControls.find(id);
    if (found == forms::web::gControls.end()) return;
    found->second->Events().FocusEntered(static_cast<forms::native::FocusCause>(cause));
}

EMSCRIPTEN_KEEPALIVE void forms_web_box_copy(int box, const char* buttonText) {
    const auto found = forms::web::gBoxes.find(box);
    if (found != forms::web::gBoxes.end() && found->second.copyRequested) {
        found->second.copyRequested(buttonText);
    }
}

EMSCRIPTEN_KEEPALIVE void forms_web_box_closed(int box) {
    forms::web::gBoxes.erase(box);
}

EMSCRIPTEN_KEEPALIVE void forms_web_loop_ended() {
    const std::function<void()> ended = std::exchange(forms::web::gLoopEnded, {});
    if (ended) ended();
}
}

namespace forms::native {

std::unique_ptr<Platform> CreatePlatform(int, char*[]) {
    return std::make_unique<web::Platform>();
}

}  // namespace forms::native
