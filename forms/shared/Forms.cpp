// The application, the form and the platform: every rule of the form library
// that is not a control's, the same on every backend.
#include "forms/Forms.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <utility>

#include "forms/StdCtrls.h"
#include "native/Native.h"
#include "shared/Placement.h"
#include "shared/Shared.h"
#include "shared/Text.h"

namespace forms {

TApplication* Application = nullptr;

namespace {

native::Platform* gPlatform = nullptr;
// A page's event loop goes on after main returns: the application and the
// toolkit then live as long as it does, and go when it ends.
bool gLoopGoesOn = false;
bool gOwnedByLoop = false;

void EndWithTheLoop() {
    gLoopGoesOn = false;
    if (!gOwnedByLoop) return;
    gOwnedByLoop = false;
    delete Application;
    Application = nullptr;
    delete std::exchange(gPlatform, nullptr);
}

}  // namespace

native::Platform& ThePlatform() {
    if (gPlatform == nullptr)
        throw std::logic_error("the form library is used before its Platform");
    return *gPlatform;
}

Platform::Platform(int argc, char* argv[]) : native_(native::CreatePlatform(argc, argv)) {
    gPlatform = native_.get();
    Application = new TApplication();
}

Platform::~Platform() {
    if (gLoopGoesOn) {
        native_.release();
        gOwnedByLoop = true;
        return;
    }
    // The forms go before the toolkit does.
    delete Application;
    Application = nullptr;
    gPlatform = nullptr;
}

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

// Each event goes through the dispatch, as a handler's would: whatever the
// library does for it may fail in the toolkit.
class TForm::Events final : public native::WindowEvents {
public:
    explicit Events(TForm& form) : form_(form) {}

    void CloseRequested() override {
        Dispatch(&form_, [this] { form_.Close(); });
    }

    void Deactivated() override {
        Dispatch(&form_, [this] {
            for (TWinControl* control : form_.TabList()) {
                if (control->Focused()) form_.lastFocused_ = control;
            }
        });
    }

    void FocusArrived() override {
        Dispatch(&form_, [this] { form_.GiveFocusBack(); });
    }

    void DensityChanged(int pixelsPerInch, native::Point position) override {
        Dispatch(&form_, [this, pixelsPerInch, position] {
            form_.LayOut(pixelsPerInch, position.x, position.y);
        });
    }

private:
    TForm& form_;
};

TForm::TForm(TComponent* Owner, const TFormLayout& Layout)
    : TComponent(Owner),
      layout_(Layout),
      events_(std::make_unique<Events>(*this)),
      native_(ThePlatform().CreateTopLevel(*events_)) {
    try {
        native_->SetColor(Layout.Color);
        native_->SetCaption(Layout.Caption);
        // The font before the controls, which take it and measure in it.
        const TextHeightScale scale = SetFontFor(native_->PixelsPerInch());
        CreateControls(Layout);
        Arrange(scale, Layout.Left, Layout.Top);
    } catch (...) {
        // The controls live inside the window: they go before it.
        DestroyComponents();
        throw;
    }
}

// The font first, scaled from the density the layout was made for to the
// screen's; then the client area and every control by the text height that
// font measures, against the one stored with the layout.
void TForm::LayOut(int PixelsPerInch, int Left, int Top) {
    Arrange(SetFontFor(PixelsPerInch), Left, Top);
}

TextHeightScale TForm::SetFontFor(int PixelsPerInch) {
    const TFormLayout& layout = layout_;
    const int fontHeight =
        ScaledFontHeight(layout.Font.Height, layout.PixelsPerInch, PixelsPerInch);
    native_->SetFont({layout.Font.Name, fontHeight, layout.Font.Charset, layout.Font.Color});
    return {native_->MeasureText({}).height, layout.TextHeight};
}

void TForm::Arrange(const TextHeightScale& Scale, int Left, int Top) {
    const TFormLayout& layout = layout_;
    const native::Size client{Scale(layout.ClientWidth), Scale(layout.ClientHeight)};
    native_->Place({Left, Top}, client, layout.BorderStyle);
    // At its place where it fits the screen; moved the least where it does
    // not, so that no control is out of reach.
    const native::Rect frame = native_->Frame();
    const native::Point fitted = PlaceOnScreen(frame, native_->AvailableArea());
    if (fitted != native::Point{frame.left, frame.top}) {
        native_->Place(fitted, client, layout.BorderStyle);
    }
    for (const TControlLayout& c : layout.Controls) {
        auto* control = dynamic_cast<TControl*>(FindComponent(c.Name));
        if (control == nullptr) continue;  // the program has destroyed it
        control->SetBounds(Scale(c.Left), Scale(c.Top), Scale(c.Width), Scale(c.Height));
        // After the bounds: a label then sizes itself to its caption.
        if (auto* label = dynamic_cast<TLabel*>(control)) label->SetCaption(label->Caption());
    }
}

TForm::~TForm() {
    if (Application != nullptr) Application->FormDestroyed(this);
    DestroyComponents();
}

void TForm::MissingComponent(std::string_view Name) {
    throw std::logic_error("the form's layout has no component " + std::string(Name) +
                           " of the expected kind");
}

void TForm::CreateControls(const TFormLayout& Layout) {
    std::vector<std::pair<int, TWinControl*>> tabbed;
    std::vector<std::pair<TLabel*, std::string_view>> naming;
    for (const TControlLayout& c : Layout.Controls) {
        TControl* control = nullptr;
        switch (c.Kind) {
            case TControlKind::Label: {
                auto* label = new TLabel(this);
                control = label;
                label->SetCaption(c.Text);
                if (!c.FocusControl.empty()) naming.emplace_back(label, c.FocusControl);
                break;
            }
            case TControlKind::Edit: {
                auto* edit = new TEdit(this);
                control = edit;
                // The stored text is no change of the program's to tell of.
                edit->Native().SetText(c.Text);
                tabbed.emplace_back(c.TabOrder, edit);
                break;
            }
            case TControlKind::Button: {
                auto* button = new TButton(this);
                control = button;
                button->SetCaption(c.Text);
                tabbed.emplace_back(c.TabOrder, button);
                break;
            }
        }
        if (control == nullptr) {
            throw std::logic_error("the form's layout gives " + std::string(c.Name) +
                                   " a kind of control this library does not know");
        }
        control->SetName(std::string(c.Name));
    }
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

std::string TForm::Caption() const {
    return native_->Caption();
}

void TForm::SetCaption(std::string_view Caption) {
    native_->SetCaption(Caption);
}

void TForm::Show() {
    ShowIn(native::ShowState::Normal);
}

void TForm::ShowIn(native::ShowState State) {
    native_->Show(State);
    // A window that was not activated gets its first focus when it is.
    if (State == native::ShowState::MinimizedNoActivate) return;
    for (TWinControl* control : tabList_) {
        if (control->Focused()) return;
    }
    if (!tabList_.empty()) tabList_.front()->SetFocus();
}

void TForm::GiveFocusBack() {
    for (TWinControl* control : tabList_) {
        if (control == lastFocused_) {
            control->Native().Focus();
            return;
        }
    }
    if (!tabList_.empty()) tabList_.front()->SetFocus();
}

void TForm::MoveInTabOrder(TWinControl* Control, int TabOrder) {
    std::erase(tabList_, Control);
    // Out of range is the nearest end of the list.
    const auto at =
        std::clamp<std::ptrdiff_t>(TabOrder, 0, static_cast<std::ptrdiff_t>(tabList_.size()));
    tabList_.insert(tabList_.begin() + at, Control);
    UpdateTabOrder();
}

// It leaves the tab order, and no label names it any more.
void TForm::ControlGone(const TWinControl* Control) {
    std::erase(tabList_, Control);
    if (lastFocused_ == Control) lastFocused_ = nullptr;
    for (TComponent* component : Components()) {
        auto* label = dynamic_cast<TLabel*>(component);
        if (label != nullptr && label->FocusControl() == Control) label->SetFocusControl(nullptr);
    }
}

void TForm::Close() {
    native_->Hide();
    if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}

bool TForm::Visible() const {
    return native_->Visible();
}

void TForm::UpdateTabOrder() {
    std::vector<native::Control*> order;
    for (TWinControl* control : tabList_) {
        for (TComponent* component : Components()) {
            auto* label = dynamic_cast<TLabel*>(component);
            if (label != nullptr && label->FocusControl() == control) {
                order.push_back(&label->Native());
            }
        }
        order.push_back(&control->Native());
    }
    native_->SetOrder(order);
}

TApplication::TApplication() : TComponent(nullptr) {
    const native::Platform& platform = ThePlatform();
    title_ = text::TitleFromFileName(
        text::FileNameOf(platform.ProgramPath(), platform.PathSeparators()));
}

TApplication::~TApplication() {
    DestroyComponents();
}

void TApplication::Initialize() {
    if (OnInitialize) OnInitialize();
}

void TApplication::Run() {
    if (mainForm_ != nullptr) mainForm_->ShowIn(ThePlatform().StartState());
    gLoopGoesOn = !ThePlatform().RunLoop(EndWithTheLoop);
}

void TApplication::Terminate() {
    ThePlatform().QuitLoop();
}

void TApplication::HandleException(TObject* /*Sender*/) {
    const std::exception_ptr error = std::current_exception();
    if (!error) return;
    ThePlatform().ReleaseMouseCapture();
    try {
        std::rethrow_exception(error);
    } catch (const sysutils::Exception& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        ShowException(sysutils::Exception(e.what()));
    } catch (...) {
        ShowException(sysutils::Exception("Unknown exception"));
    }
}

void TApplication::ShowException(const sysutils::Exception& E) {
    native::Box box;
    box.caption = Title();
    const std::string text = ErrorBoxText(E.Message());
    box.text = text::ShownInErrorBox(text, E.Quoted().offset, E.Quoted().length);
    // Copied whole, however much of it the box shows.
    box.copyRequested = [caption = box.caption, text](std::string_view buttonText) {
        Dispatch(Application, [&] {
            ThePlatform().SetClipboardText(text::CopiedFromErrorBox(caption, text, buttonText));
        });
    };
    native::Window* owner = mainForm_ != nullptr ? &mainForm_->Native() : nullptr;
    ThePlatform().ShowErrorBox(box, owner);
}

std::string ErrorBoxText(std::string_view Message) {
    std::string text(Message);
    // Compared as unsigned bytes: every byte of a non-ASCII character in
    // UTF-8 sorts after ".", as the character itself does.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

namespace {

// The edits whose texts the running handler set, in the order first set;
// none while no handler runs.
std::vector<TEdit*>* gSetByHandler = nullptr;

// What a screen reader says of a changed edit: the caption of the label
// that names it, then its text, as the window shows them side by side.
std::string SpokenAs(const TEdit& Edit) {
    std::string spoken;
    for (const TComponent* component : Edit.Owner()->Components()) {
        const auto* label = dynamic_cast<const TLabel*>(component);
        if (label != nullptr && label->FocusControl() == &Edit) spoken = label->Caption();
    }
    const std::string text = Edit.Text();
    if (!spoken.empty() && !text.empty()) spoken += ' ';
    return spoken + text;
}

// Each form tells its own changed edits, together, in the order they were
// set: "RefA 35, ValB 9".
void AnnounceChanges(const std::vector<TEdit*>& Changed) {
    std::vector<const TComponent*> owners;
    for (const TEdit* edit : Changed) {
        if (std::find(owners.begin(), owners.end(), edit->Owner()) == owners.end())
            owners.push_back(edit->Owner());
    }
    for (const TComponent* form : owners) {
        std::string text;
        std::vector<native::Control*> controls;
        for (TEdit* edit : Changed) {
            if (edit->Owner() != form) continue;
            if (!text.empty()) text += ", ";
            text += SpokenAs(*edit);
            controls.push_back(&edit->Native());
        }
        static_cast<const TForm*>(form)->Native().Announce(text, controls);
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
    std::vector<TEdit*> changed_;
};

}  // namespace

void TextSetByProgram(TEdit& Edit) {
    if (gSetByHandler == nullptr) return;
    if (std::find(gSetByHandler->begin(), gSetByHandler->end(), &Edit) == gSetByHandler->end())
        gSetByHandler->push_back(&Edit);
}

void EditGone(const TEdit& Edit) {
    if (gSetByHandler != nullptr) std::erase(*gSetByHandler, &Edit);
}

void Dispatch(TObject* Sender, const std::function<void()>& Handler) {
    // The results of a handler that failed are not told: its error box is.
    SetByHandler changes;
    try {
        Handler();
        changes.Announce();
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
