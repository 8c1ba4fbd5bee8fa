// The owner chain, controls on a window and the focus between them, and the
// one dispatch of every event: the ground the form and its controls stand
// on, the same on every backend.
#include "forms/Controls.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "native/Native.h"
#include "shared/Shared.h"

namespace forms {

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ != nullptr) std::erase(owner_->components_, this);
}

void TComponent::DestroyComponents() {
    // Each component takes itself off the list as it goes.
    while (!components_.empty()) delete components_.back();
}

TComponent* TComponent::FindComponent(std::string_view Name) const {
    for (TComponent* component : components_) {
        if (component->Name() == Name) return component;
    }
    return nullptr;
}

// The native order: each control in tab order, a label that names it just
// before it, so that the toolkit reads the two together.
void TWinContainer::UpdateTabOrder() {
    std::vector<native::Control*> order;
    for (TWinControl* control : tabList_) {
        for (TComponent* component : Components()) {
            auto* naming = dynamic_cast<TControl*>(component);
            if (naming != nullptr && naming->Named() == control) {
                order.push_back(&naming->Native());
            }
        }
        order.push_back(&control->Native());
    }
    native_->SetOrder(order);
}

void TWinContainer::FocusFirst() {
    for (TWinControl* control : tabList_) {
        if (control->Focused()) return;
    }
    if (!tabList_.empty()) tabList_.front()->SetFocus();
}

void TWinContainer::RememberFocus() {
    for (TWinControl* control : tabList_) {
        if (control->Focused()) lastFocused_ = control;
    }
}

void TWinContainer::GiveFocusBack() {
    for (TWinControl* control : tabList_) {
        if (control == lastFocused_) {
            control->Native().Focus();
            return;
        }
    }
    if (!tabList_.empty()) tabList_.front()->SetFocus();
}

void TWinContainer::MoveInTabOrder(TWinControl* Control, int TabOrder) {
    std::erase(tabList_, Control);
    // Out of range is the nearest end of the list.
    const auto at =
        std::clamp<std::ptrdiff_t>(TabOrder, 0, static_cast<std::ptrdiff_t>(tabList_.size()));
    tabList_.insert(tabList_.begin() + at, Control);
    UpdateTabOrder();
}

// It leaves the tab order, and nothing names it any more.
void TWinContainer::ControlGone(const TWinControl* Control) {
    std::erase(tabList_, Control);
    if (lastFocused_ == Control) lastFocused_ = nullptr;
    for (TComponent* component : Components()) {
        auto* naming = dynamic_cast<TControl*>(component);
        if (naming != nullptr && naming->Named() == Control) naming->SetNamed(nullptr);
    }
}

class TControl::Events final : public native::ControlEvents {
public:
    explicit Events(TControl& control) : control_(control) {}

    void Clicked() override {
        Dispatch(&control_, [this] { control_.Pressed(); });
    }

    void FocusEntered(native::FocusCause cause) override {
        Dispatch(&control_, [this, cause] { control_.Entered(cause); });
    }

private:
    TControl& control_;
};

TControl::TControl(TWinContainer* Owner, TControlKind Kind)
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

void TControl::SetNamed(TWinControl* Control) {
    named_ = Control;
    native_->SetLabelFor(Control == nullptr ? nullptr : &Control->Native());
    Container().UpdateTabOrder();
}

TWinControl::~TWinControl() {
    Container().ControlGone(this);
}

int TWinControl::TabOrder() const {
    const auto& list = Container().TabList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int TabOrder) {
    Container().MoveInTabOrder(this, TabOrder);
}

bool TWinControl::Focused() const {
    return Native().HasFocus();
}

void TWinControl::SetFocus() {
    Native().Focus();
    // Toolkits tell of the focus only once the window is active; what the
    // control does on it (an edit's select-all) must be there from now on.
    Entered(native::FocusCause::Program);
}

namespace {

void (*gExceptionHandler)(TObject* Sender) = nullptr;

// The controls whose texts the running handler set, in the order first set;
// none while no handler runs.
std::vector<TControl*>* gSetByHandler = nullptr;

// What a screen reader says of a changed control: the text of the control
// that names it (its label), then its own, as the window shows them side by
// side.
std::string SpokenAs(const TControl& Control) {
    std::string spoken;
    for (const TComponent* component : Control.Owner()->Components()) {
        const auto* naming = dynamic_cast<const TControl*>(component);
        if (naming != nullptr && naming->Named() == &Control) spoken = naming->Native().Text();
    }
    const std::string text = Control.Native().Text();
    if (!spoken.empty() && !text.empty()) spoken += ' ';
    return spoken + text;
}

// Each window tells its own changed controls, together, in the order they
// were set: "RefA 35, ValB 9".
void AnnounceChanges(const std::vector<TControl*>& Changed) {
    std::vector<TComponent*> owners;
    for (const TControl* control : Changed) {
        if (std::find(owners.begin(), owners.end(), control->Owner()) == owners.end())
            owners.push_back(control->Owner());
    }
    for (TComponent* window : owners) {
        std::string text;
        std::vector<native::Control*> controls;
        for (TControl* control : Changed) {
            if (control->Owner() != window) continue;
            if (!text.empty()) text += ", ";
            text += SpokenAs(*control);
            controls.push_back(&control->Native());
        }
        static_cast<TWinContainer*>(window)->Announce(std::move(text), controls);
    }
}

// Collects what the outermost running handler sets; a handler run from
// another's (a button's Click in a click) tells its changes with it.
class SetByHandler {
public:
    SetByHandler() : outermost_(gSetByHandler == nullptr) {
        if (outermost_) gSetByHandler = &changed_;
    }
    ~SetByHandler() {
        if (outermost_) gSetByHandler = nullptr;
    }
    SetByHandler(const SetByHandler&) = delete;
    SetByHandler& operator=(const SetByHandler&) = delete;

    void Announce() {
        if (!outermost_) return;
        gSetByHandler = nullptr;
        AnnounceChanges(changed_);
    }

private:
    bool outermost_;
    std::vector<TControl*> changed_;
};

}  // namespace

// Screen readers drop a text equal to the one they were told last (Orca
// does, as a duplicate): the same result again, a press that checks the
// first, ends in a zero-width space that no voice speaks and that makes it
// a new text. Every other time it is the text alone.
void TWinContainer::Announce(std::string Text, std::span<native::Control* const> Changed) {
    if (Text == told_) Text += "\u200B";
    Native().Announce(Text, Changed);
    told_ = std::move(Text);
}

void SetExceptionHandler(void (*Handler)(TObject* Sender)) {
    gExceptionHandler = Handler;
}

void TextSetByProgram(TControl& Control) {
    if (gSetByHandler == nullptr) return;
    if (std::find(gSetByHandler->begin(), gSetByHandler->end(), &Control) == gSetByHandler->end())
        gSetByHandler->push_back(&Control);
}

void EditGone(const TControl& Control) {
    if (gSetByHandler != nullptr) std::erase(*gSetByHandler, &Control);
}

void Dispatch(TObject* Sender, const std::function<void()>& Handler) {
    // The results of a handler that failed are not told: its error box is.
    SetByHandler changes;
    try {
        Handler();
        changes.Announce();
    } catch (...) {
        try {
            if (gExceptionHandler != nullptr) gExceptionHandler(Sender);
        } catch (...) {
            // Not even the error box could be shown; the event loop still
            // must not see the exception.
            std::fputs("error: an error occurred and could not be shown\n", stderr);
        }
    }
}

}  // namespace forms
