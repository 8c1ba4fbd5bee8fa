// The standard controls: static text, single-line edit, push button.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "forms/FormLayout.h"
#include "forms/Forms.h"

namespace forms {

namespace native {
class Control;
}

// A control placed on a form's client area. Its form is its owner.
class TControl : public TComponent {
public:
    ~TControl() override;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int Left, int Top, int Width, int Height);

    // Names the native control too, so that tools can find it.
    void SetName(std::string Name) override;

    // The toolkit's control, for the backend's own tests and tools.
    native::Control& Native() const { return *native_; }

protected:
    TControl(TForm* Owner, TControlKind Kind);

    TForm& Form() const { return *static_cast<TForm*>(Owner()); }

private:
    class Events;

    std::unique_ptr<Events> events_;
    std::unique_ptr<native::Control> native_;
};

// A control that can hold the keyboard focus, and takes it with Tab.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    // The place in its form's tab order, from 0.
    int TabOrder() const;
    void SetTabOrder(int TabOrder);

    bool Focused() const;
    // Gives it the keyboard focus; an edit then selects its whole text.
    void SetFocus();

protected:
    using TControl::TControl;
};

// Static text that takes no focus and sizes itself to its caption.
class TLabel : public TControl {
public:
    explicit TLabel(TForm* Owner);

    std::string Caption() const;
    void SetCaption(std::string_view Caption);

    // The control this label names: screen readers announce the control by
    // the label's caption.
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* Control);

private:
    TWinControl* focusControl_ = nullptr;
};

// A single-line, bordered, editable text field without a length limit. It
// selects its whole text when it gets the focus other than by a mouse click.
class TEdit : public TWinControl {
public:
    explicit TEdit(TForm* Owner);
    ~TEdit() override;

    std::string Text() const;
    // A text the program sets while one of its handlers runs is told to
    // screen readers, with its label's caption, once the handler returns.
    void SetText(std::string_view Text);
};

// A push button: pressed by a mouse click, or by Space or Enter while it has
// the focus. It is no form's default or cancel button.
class TButton : public TWinControl {
public:
    explicit TButton(TForm* Owner);

    std::string Caption() const;
    void SetCaption(std::string_view Caption);

    // Presses the button, as a click would.
    void Click();

    TNotifyEvent OnClick;
};

}  // namespace forms
