// The controls' rules, the same on every backend.
#include "forms/StdCtrls.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "native/Native.h"
#include "shared/Shared.h"

namespace forms {

namespace {

// Reached by the keyboard or by the program, an edit selects its whole text
// so that typing replaces it; a mouse click only places the caret, and
// coming back to an active window keeps the selection it had.
void SelectOnFocus(TControl& control, native::FocusCause cause) {
    if (dynamic_cast<TEdit*>(&control) == nullptr) return;
    if (cause == native::FocusCause::Keyboard || cause == native::FocusCause::Program) {
        control.Native().SelectAll();
    }
}

}  // namespace

class TControl::Events final : public native::ControlEvents {
public:
    explicit Events(TControl& control) : control_(control) {}

    void Clicked() override {
        if (auto* button = dynamic_cast<TButton*>(&control_)) {
            Dispatch(button, [button] {
                if (button->OnClick) button->OnClick(button);
            });
        }
    }

    void FocusEntered(native::FocusCause cause) override {
        Dispatch(&control_, [this, cause] { SelectOnFocus(control_, cause); });
    }

private:
    TControl& control_;
};

TControl::TControl(TForm* Owner, TControlKind Kind)
    : TComponent(Owner),
      events_(std::make_unique<Events>(*this)),
      native_(Owner->Native().CreateControl(Kind, *events_)) {}

TControl::~TControl() = default;

int TControl::Left() const {
    return native_->Bounds().left;
}
int TControl::Top() const {
    return native_->Bounds().top;
}
int TControl::Width() const {
    return native_->Bounds().width;
}
int TControl::Height() const {
    return native_->Bounds().height;
}

void TControl::SetBounds(int Left, int Top, int Width, int Height) {
    native_->SetBounds({Left, Top, Width, Height});
}

void TControl::SetName(std::string Name) {
    native_->SetName(Name);
    TComponent::SetName(std::move(Name));
}

TWinControl::~TWinControl() {
    Form().ControlGone(this);
}

int TWinControl::TabOrder() const {
    const auto& list = Form().TabList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int TabOrder) {
    Form().MoveInTabOrder(this, TabOrder);
}

bool TWinControl::Focused() const {
    return Native().HasFocus();
}

void TWinControl::SetFocus() {
    Native().Focus();
    // Toolkits tell of the focus only once the window is active; the
    // selection must be there from now on.
    SelectOnFocus(*this, native::FocusCause::Program);
}

TLabel::TLabel(TForm* Owner) : TControl(Owner, TControlKind::Label) {}

std::string TLabel::Caption() const {
    return Native().Text();
}

void TLabel::SetCaption(std::string_view Caption) {
    Native().SetText(Caption);
    // Sized to its caption in its form's font, as the text is drawn.
    const native::Size size = Form().Native().MeasureText(Caption);
    SetBounds(Left(), Top(), size.width, size.height);
}

void TLabel::SetFocusControl(TWinControl* Control) {
    focusControl_ = Control;
    Native().SetLabelFor(Control == nullptr ? nullptr : &Control->Native());
    Form().UpdateTabOrder();
}

TEdit::TEdit(TForm* Owner) : TWinControl(Owner, TControlKind::Edit) {}

TEdit::~TEdit() {
    EditGone(*this);
}

std::string TEdit::Text() const {
    return Native().Text();
}

void TEdit::SetText(std::string_view Text) {
    Native().SetText(Text);
    TextSetByProgram(*this);
}

TButton::TButton(TForm* Owner) : TWinControl(Owner, TControlKind::Button) {}

std::string TButton::Caption() const {
    return Native().Text();
}

void TButton::SetCaption(std::string_view Caption) {
    Native().SetText(Caption);
}

void TButton::Click() {
    Native().Press();
}

}  // namespace forms
