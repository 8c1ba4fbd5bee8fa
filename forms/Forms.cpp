// The part of the form library that every backend shares.
#include "Forms.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "Backend.h"
#include "StdCtrls.h"

namespace forms {

// Dispatch tests this for null, so handlers may run while there is no application object; an
// exception caught then is dropped without a box.
TApplication* Application = nullptr;

TComponent::TComponent(TComponent* Owner) : owner_(Owner) {
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

// What this component owns goes first, then it leaves its owner's list. That last step is what
// lets the owner's DestroyComponents loop come to an end.
TComponent::~TComponent() {
    DestroyComponents();
    if (owner_ != nullptr) std::erase(owner_->components_, this);
}

// Deletes the last created first, and reads the list afresh on each pass because every deletion
// shortens it.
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

// CreateControls ends here when a label's FocusControl names nothing, or names something that
// cannot take the focus.
void TForm::MissingComponent(std::string_view Name) {
    throw std::logic_error("the form's layout has no component " + std::string(Name) +
                           " of the expected kind");
}

// Works in passes: it creates all controls, then sorts the tab order, then links the labels. A
// label may name a control that stands later in the layout, so links wait in naming until every
// control can be found.
void TForm::CreateControls(const TFormLayout& Layout, const TextHeightScale& scale) {
    std::vector<std::pair<int, TWinControl*>> tabbed;
    std::vector<std::pair<TLabel*, std::string_view>> naming;
    for (const TControlLayout& c : Layout.Controls) {
        TControl* control = nullptr;
        switch (c.Kind) {
            case TControlKind::Label: {
                auto* label = new TLabel(this);
                control = label;
                if (!c.FocusControl.empty()) naming.emplace_back(label, c.FocusControl);
                break;
            }
            case TControlKind::Edit:
                control = new TEdit(this);
                break;
            case TControlKind::Button:
                control = new TButton(this);
                break;
        }
        control->SetName(std::string(c.Name));
        control->SetBounds(scale(c.Left), scale(c.Top), scale(c.Width), scale(c.Height));
        // After the bounds: a label then sizes itself to its caption.
        if (auto* label = dynamic_cast<TLabel*>(control)) label->SetCaption(c.Text);
        if (auto* edit = dynamic_cast<TEdit*>(control)) edit->SetText(c.Text);
        if (auto* button = dynamic_cast<TButton*>(control)) button->SetCaption(c.Text);
        if (auto* focusable = dynamic_cast<TWinControl*>(control)) {
            tabbed.emplace_back(c.TabOrder, focusable);
        }
    }
    // Stable, so controls with equal TabOrder keep their order in the layout.
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, control] : tabbed) tabList_.push_back(control);
    for (const auto& [label, name] : naming) {
        auto* named = dynamic_cast<TWinControl*>(FindComponent(name));
        if (named == nullptr) MissingComponent(name);
        label->SetFocusControl(named);
    }
    UpdateTabOrder();
}

// The place is looked up in the form's list, not stored, so it shifts when another control moves.
// The owner must be a TForm, as the cast is unchecked.
int TWinControl::TabOrder() const {
    const auto& list = static_cast<const TForm*>(Owner())->TabList();
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// Takes the control out before clamping, so the limit is the length of the list without it. In a
// list a, b, c, giving a the order 9 leaves b, c, clamps 9 to 2 and yields b, c, a; -1 becomes 0.
void TWinControl::SetTabOrder(int TabOrder) {
    auto* form = static_cast<TForm*>(Owner());
    auto& list = form->tabList_;
    std::erase(list, this);
    const auto at =
        std::clamp<std::ptrdiff_t>(TabOrder, 0, static_cast<std::ptrdiff_t>(list.size()));
    list.insert(list.begin() + at, this);
    form->UpdateTabOrder();
}

void TApplication::Initialize() {
    if (OnInitialize) OnInitialize();
}

// Has to be called from within a catch block, as Dispatch does: it takes the exception being
// handled, and returns without a box if there is none.
void TApplication::HandleException(TObject* /*Sender*/) {
    const std::exception_ptr error = std::current_exception();
    if (!error) return;
    backend::ReleaseMouseCapture();
    try {
        // Thrown again only to sort it by type; every kind ends in ShowException, whatever was
        // thrown.
        std::rethrow_exception(error);
    } catch (const core::Exception& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        ShowException(core::Exception(e.what()));
    } catch (...) {
        ShowException(core::Exception("Unknown exception"));
    }
}

void TApplication::ShowException(const core::Exception& E) {
    backend::ShowErrorBox(Title(), ErrorBoxText(E.Message()));
}

// Adds a full stop when the last byte sorts after one: "Error" becomes "Error." and "Why?" becomes
// "Why?.", while "Stop!", "Done." and an empty text stay as they are.
std::string ErrorBoxText(std::string_view Message) {
    std::string text(Message);
    // Compared as unsigned bytes: every byte of a non-ASCII character in
    // UTF-8 sorts after ".", as the character itself does.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

// Runs a handler so that no exception gets out to the caller. The inner try covers the error box
// itself, which may throw too.
void Dispatch(TObject* Sender, const std::function<void()>& Handler) {
    try {
        Handler();
    } catch (...) {
        try {
            if (Application != nullptr) Application->HandleException(Sender);
        } catch (...) {
            // Not even the error box could be shown; the event loop still
            // must not see the exception.
            std::fputs("error: an error occurred and could not be shown\n", stderr);
        }
    }
}

}  // namespace forms
