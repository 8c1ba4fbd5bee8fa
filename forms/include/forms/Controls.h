// What every form and control is built on: the owner chain, a control on a
// window, and the window that holds controls and owns the focus between
// them. Forms.h and StdCtrls.h build on this; a program includes those.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/FormLayout.h"

namespace forms {

namespace native {
class Control;
class Window;
enum class FocusCause;
}  // namespace native

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

// A handler of an event, given the object the event happened to.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component belongs to its owner, which destroys it when it is destroyed
// itself: the application owns its forms, a form its controls.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* Owner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    virtual void SetName(std::string Name) { name_ = std::move(Name); }

    // The owned component of that name, or nullptr.
    TComponent* FindComponent(std::string_view Name) const;
    // What this component owns, oldest first.
    const std::vector<TComponent*>& Components() const { return components_; }

protected:
    // Destroys what this component owns, newest first. Called by owners
    // whose native window must outlive the components inside it.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::string name_;
    std::vector<TComponent*> components_;
};

class TWinControl;

// A window that holds controls: their native controls live in its native
// window, and it owns the focus between them: the tab order, the first
// focus, and the control given the focus back when the window is active
// again. A form is one.
class TWinContainer : public TComponent {
public:
    // The controls that take the focus with Tab, in tab order.
    const std::vector<TWinControl*>& TabList() const { return tabList_; }
    // Re-applies the tab order after a control's TabOrder has changed.
    void UpdateTabOrder();

    // The toolkit's window, for the backend's own tests and tools.
    native::Window& Native() const { return *native_; }

    // Has screen readers say Text of the Changed controls, even where it is
    // what they were told of this window last.
    void Announce(std::string Text, std::span<native::Control* const> Changed);

protected:
    explicit TWinContainer(TComponent* Owner) : TComponent(Owner) {}

    // The window its controls are made in, given before any is made; the
    // one who gives it keeps it until the controls have gone.
    void SetNative(native::Window& Window) { native_ = &Window; }
    // Adds a control at the end of the tab order.
    void AppendToTabOrder(TWinControl* Control) { tabList_.push_back(Control); }
    // The first control in tab order takes the focus, unless one has it.
    void FocusFirst();
    // Remembers the focused control, as the window stops being active.
    void RememberFocus();
    // Gives the focus back to the control remembered, or to the first.
    void GiveFocusBack();

private:
    friend class TWinControl;  // tells of its moves in the tab order, and of its end

    void MoveInTabOrder(TWinControl* Control, int TabOrder);
    void ControlGone(const TWinControl* Control);

    native::Window* native_ = nullptr;
    std::vector<TWinControl*> tabList_;
    TWinControl* lastFocused_ = nullptr;  // given back when the window comes back
    std::string told_;                    // what screen readers were last told of it
};

// A control placed on a window's client area. Its window is its owner.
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

    // The control that this one names to screen readers (a label's): its
    // window puts this one just before it in the native order, and its
    // text is what the named control is called.
    TWinControl* Named() const { return named_; }

protected:
    TControl(TWinContainer* Owner, TControlKind Kind);

    TWinContainer& Container() const { return *static_cast<TWinContainer*>(Owner()); }

    // What a kind of control does when it is pressed, and when the focus
    // reaches it; nothing unless it says otherwise.
    virtual void Pressed() {}
    virtual void Entered(native::FocusCause /*Cause*/) {}

    void SetNamed(TWinControl* Control);

private:
    friend class TWinContainer;  // forgets what a gone control was named by
    class Events;

    std::unique_ptr<Events> events_;
    std::unique_ptr<native::Control> native_;
    TWinControl* named_ = nullptr;
};

// A control that can hold the keyboard focus, and takes it with Tab.
class TWinControl : public TControl {
public:
    ~TWinControl() override;

    // The place in its window's tab order, from 0.
    int TabOrder() const;
    void SetTabOrder(int TabOrder);

    bool Focused() const;
    // Gives it the keyboard focus; an edit then selects its whole text.
    void SetFocus();

protected:
    using TControl::TControl;
};

// Runs what an event does, the way every event from the toolkit reaches the
// library and the program's handlers: an exception leaving it goes to
// Application->HandleException and no further, so none ever crosses the
// toolkit's frames.
void Dispatch(TObject* Sender, const std::function<void()>& Handler);

}  // namespace forms
