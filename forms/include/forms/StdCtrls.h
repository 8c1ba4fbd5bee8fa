// The standard controls: static text, single-line edit, push button.
#pragma once

#include <string>
#include <string_view>

#include "forms/Controls.h"

namespace forms {

// Static text that takes no focus and sizes itself to its caption.
class TLabel : public TControl {
public:
    explicit TLabel(TWinContainer* Owner);

    std::string Caption() const;
    void SetCaption(std::string_view Caption);

    // The control this label names: screen readers announce the control by
    // the label's caption.
    TWinControl* FocusControl() const { return Named(); }
    void SetFocusControl(TWinControl* Control) { SetNamed(Control); }
};

// A single-line, bordered, editable text field without a length limit. It
// selects its whole text when it gets the focus other than by a mouse click.
class TEdit : public TWinControl {
public:
    explicit TEdit(TWinContainer* Owner);
    ~TEdit() override;

    std::string Text() const;
    // A text the program sets while one of its handlers runs is told to
    // screen readers, with its label's caption, once the handler returns.
    void SetText(std::string_view Text);

protected:
    void Entered(native::FocusCause Cause) override;
};

// A push button: pressed by a mouse click, or by Space or Enter while it has
// the focus. It is no form's default or cancel button.
class TButton : public TWinControl {
public:
    explicit TButton(TWinContainer* Owner);

    std::string Caption() const;
    void SetCaption(std::string_view Caption);

    // Presses the button, as a click would.
    void Click();

    TNotifyEvent OnClick;

protected:
    void Pressed() override;
};

}  // namespace forms
