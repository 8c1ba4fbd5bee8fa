// The controls' rules, the same on every backend.
#include "forms/StdCtrls.h"

#include "native/Native.h"
#include "shared/Shared.h"

namespace forms {

TLabel::TLabel(TWinContainer* Owner) : TControl(Owner, TControlKind::Label) {}

std::string TLabel::Caption() const {
    return Native().Text();
}

void TLabel::SetCaption(std::string_view Caption) {
    Native().SetText(Caption);
    // Sized to its caption in its window's font, as the text is drawn.
    const native::Size size = Container().Native().MeasureText(Caption);
    SetBounds(Left(), Top(), size.width, size.height);
}

TEdit::TEdit(TWinContainer* Owner) : TWinControl(Owner, TControlKind::Edit) {}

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

// Reached by the keyboard or by the program, an edit selects its whole text
// so that typing replaces it; a mouse click only places the caret, and
// coming back to an active window keeps the selection it had.
void TEdit::Entered(native::FocusCause Cause) {
    if (Cause == native::FocusCause::Keyboard || Cause == native::FocusCause::Program) {
        Native().SelectAll();
    }
}

TButton::TButton(TWinContainer* Owner) : TWinControl(Owner, TControlKind::Button) {}

std::string TButton::Caption() const {
    return Native().Text();
}

void TButton::SetCaption(std::string_view Caption) {
    Native().SetText(Caption);
}

void TButton::Click() {
    Native().Press();
}

void TButton::Pressed() {
    if (OnClick) OnClick(this);
}

}  // namespace forms
